#pragma once

#include "db/DataList.h"

#include <QObject>

// The representatives list of the power-of-attorney dialog, alive while the
// dialog is open.
class TDMPower : public QObject
{
    Q_OBJECT

public:
    explicit TDMPower(QObject *parent = nullptr);

    // Opens the list if it is closed.
    void Open();
    void Close();

    TDataList *UserPersons = nullptr;

    // Display widths of the drop-down's two columns, in characters.
    static constexpr int FullNameWidth = 31;
    static constexpr int PostNameWidth = 20;

private:
    void DataModuleCreate();
};
