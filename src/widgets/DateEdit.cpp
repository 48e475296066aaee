#include "widgets/DateEdit.h"

DateEdit::DateEdit(QWidget *parent) : QDateEdit(parent), FTime(0, 0)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The empty date value (30.12.1899) must be showable.
    setMinimumDate(QDate(1899, 12, 30));
    setMaximumDate(QDate(2999, 12, 31));
    connect(this, &QDateEdit::dateChanged, this, [this] { Q_EMIT valueChanged(value()); });
}

TDateTime DateEdit::value() const
{
    return TDateTime::fromDateTime(date(), FTime);
}

void DateEdit::setValue(const TDateTime &value)
{
    FTime = value.time();
    setDate(value.date());
}
