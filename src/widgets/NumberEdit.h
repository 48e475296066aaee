#pragma once

#include <QLineEdit>
#include <QLocale>

class QRegularExpressionValidator;

// A number field: the locale's decimal comma and thousands separators, a
// fixed number of decimals (0 to 3), and bounds. A value outside the bounds
// is replaced by the nearer bound when the field is left. A typed '.' is
// taken as the decimal separator too (the numeric keypad gives one).
class NumberEdit : public QLineEdit
{
    Q_OBJECT
    // The bound value of a data link.
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged USER true)

public:
    explicit NumberEdit(QWidget *parent = nullptr);

    void setRange(double minimum, double maximum);
    double minimum() const { return FMin; }
    double maximum() const { return FMax; }
    void setDecimals(int decimals); // clamped to 0..3
    int decimals() const { return FDecimals; }

    double value() const { return FValue; }
    void setValue(double value); // clamped to the bounds

    // The value of a text as typed (group separators, '.' or the locale's
    // comma); false when it is no number.
    bool parse(const QString &text, double *value) const;
    QString format(double value) const;

Q_SIGNALS:
    void valueChanged(double value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

public Q_SLOTS:
    // Takes the typed text as the value (as leaving the field does); text
    // that is no number gives way to the value shown before.
    void commit();

private:
    double clamp(double value) const;
    double normalised(double value) const;

    double FMin = 0;
    double FMax = 1e12;
    int FDecimals = 0;
    double FValue = 0;
    QRegularExpressionValidator *FValidator = nullptr; // a child of the field
};
