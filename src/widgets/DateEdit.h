#pragma once

#include "foundation/DateTime.h"

#include <QDateEdit>

// A date field with a calendar drop-down, shown as dd.MM.yyyy, that reads and
// writes TDateTime. The time of day of the value set is kept, not shown.
class DateEdit : public QDateEdit
{
    Q_OBJECT
    // The bound value of a data link, with its time of day.
    Q_PROPERTY(TDateTime value READ value WRITE setValue NOTIFY valueChanged USER true)

public:
    explicit DateEdit(QWidget *parent = nullptr);

    TDateTime value() const;
    void setValue(const TDateTime &value);

Q_SIGNALS:
    void valueChanged(const TDateTime &value);

private:
    QTime FTime;
};
