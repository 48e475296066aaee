#pragma once

#include <QObject>

class TDataList;

// The five lookup lists of the settings dialog, on the main connection;
// districts, forest enterprises and forestry districts follow their master's row.
class TDMOptions : public QObject
{
    Q_OBJECT

public:
    explicit TDMOptions(QObject *parent = nullptr);

    void Open();
    void Close();

    TDataList *Regions = nullptr;
    TDataList *Districts = nullptr;
    TDataList *PLHO = nullptr;
    TDataList *Forestry = nullptr;
    TDataList *SubForestry = nullptr;
};

// The settings dialog's module while the dialog exists, else nullptr.
extern TDMOptions *DMOptions;
