#include "widgets/NumberEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include <cmath>

NumberEdit::NumberEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::editingFinished, this, &NumberEdit::commit);
    setDecimals(0);
}

void NumberEdit::setRange(double minimum, double maximum)
{
    FMin = qMin(minimum, maximum);
    FMax = qMax(minimum, maximum);
    setDecimals(FDecimals); // the sign may now be allowed or not
    setValue(FValue);
}

void NumberEdit::setDecimals(int decimals)
{
    FDecimals = qBound(0, decimals, 3);
    const QLocale loc;
    // Digits with group separators (any blank kind), one decimal separator of
    // either kind, at most FDecimals digits after it; a sign only when negatives are allowed.
    QString pattern = FMin < 0 ? QStringLiteral("-?") : QString();
    pattern += QStringLiteral("[0-9 \u00A0\u202F%1]*").arg(QRegularExpression::escape(loc.groupSeparator()));
    // The class starts with an escaped point: an unescaped "[." opens a POSIX
    // collating element in PCRE, which a locale whose point is '.' closed
    // (".]"), so the expression did not compile and the field took no typing.
    if (FDecimals > 0)
        pattern += QStringLiteral("([\\.,%1][0-9]{0,%2})?")
                       .arg(QRegularExpression::escape(loc.decimalPoint()))
                       .arg(FDecimals);
    const QRegularExpression expression(QStringLiteral("^") + pattern + QStringLiteral("$"));
    // One validator for the field's life: every change of bounds or decimals
    // made a new one that stayed as the field's child.
    if (FValidator)
        FValidator->setRegularExpression(expression);
    else
        setValidator(FValidator = new QRegularExpressionValidator(expression, this));
    setText(format(FValue));
}

double NumberEdit::clamp(double value) const
{
    if (std::isnan(value))
        return FMin;
    return qBound(FMin, value, FMax);
}

QString NumberEdit::format(double value) const
{
    return QLocale().toString(value, 'f', FDecimals);
}

bool NumberEdit::parse(const QString &text, double *value) const
{
    const QLocale loc;
    QString plain;
    for (const QChar ch : text) {
        if (ch.isDigit() || ch == '-')
            plain += ch;
        else if (ch == '.' || ch == ',' || QString(ch) == loc.decimalPoint())
            plain += '.';
        else if (ch.isSpace() || ch == QChar(0x00A0) || ch == QChar(0x202F) || QString(ch) == loc.groupSeparator())
            continue;
        else
            return false;
    }
    if (plain.isEmpty() || plain == QStringLiteral("-")) {
        *value = 0;
        return true;
    }
    bool ok = false;
    const double v = plain.toDouble(&ok); // C-locale parse of the normalised text
    if (ok)
        *value = v;
    return ok;
}

double NumberEdit::normalised(double value) const
{
    const double factor = std::pow(10.0, FDecimals);
    return clamp(std::round(clamp(value) * factor) / factor);
}

void NumberEdit::setValue(double value)
{
    const double v = normalised(value);
    const bool changed = v != FValue;
    FValue = v;
    setText(format(FValue));
    if (changed)
        Q_EMIT valueChanged(FValue);
}

void NumberEdit::commit()
{
    double v = FValue;
    if (!parse(text(), &v))
        v = FValue;
    setValue(v);
}

void NumberEdit::keyPressEvent(QKeyEvent *event)
{
    const QString t = event->text();
    if (FDecimals > 0 && (t == QStringLiteral(".") || t == QStringLiteral(","))) {
        const QString point = QLocale().decimalPoint();
        if (!text().contains(point) || selectedText().contains(point))
            insert(point);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumberEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event); // emits editingFinished when the text is acceptable
    commit();
}
