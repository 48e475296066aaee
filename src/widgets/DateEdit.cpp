#include "widgets/DateEdit.h"

#include <QEvent>
#include <QLineEdit>

namespace {

// A click places the cursor inside a part of the date, where a typed digit
// finds the part full and is dropped. Selecting the part under the cursor
// makes typing replace it, as it does after Tab.
class SelectSectionOnClick : public QObject
{
public:
    SelectSectionOnClick(QDateTimeEdit *edit, QLineEdit *text) : QObject(edit), FEdit(edit), FText(text)
    {
        text->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && watched == FText
            && !FText->hasSelectedText()) // a dragged selection stays
            FEdit->setSelectedSection(FEdit->currentSection());
        return false;
    }

private:
    QDateTimeEdit *FEdit;
    QLineEdit *FText;
};

} // namespace

DateEdit::DateEdit(QWidget *parent) : QDateEdit(parent), FTime(0, 0)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The empty date value (30.12.1899) must be showable.
    setMinimumDate(QDate(1899, 12, 30));
    setMaximumDate(QDate(2999, 12, 31));
    new SelectSectionOnClick(this, lineEdit());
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
