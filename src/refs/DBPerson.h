#pragma once

#include "db/DataList.h"

#include <QObject>

// The lookup lists of the staff and representative dialog, alive while the
// dialog is open.
class TDMPerson : public QObject
{
    Q_OBJECT

public:
    explicit TDMPerson(QObject *parent = nullptr);

    // Opens the three lists (one already open is not read again); the forest
    // enterprises are those of the association of the program options.
    void Open();
    void Close();

    TDataList *Posts = nullptr;
    TDataList *Forestres = nullptr;
    TDataList *Users = nullptr;
};
