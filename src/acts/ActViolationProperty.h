#pragma once

#include "foundation/BasicTypes.h"

#include <QDialog>
#include <QVariant>
#include <memory>

namespace Ui {
class TFormActViolationProperty;
}

// The dialog of one violation of an act: its kind, description, size and
// unit. It stores nothing; the act dialog stores what it returns. The act
// editing module must be open while it is shown.
class TFormActViolationProperty : public QDialog
{
    Q_OBJECT

public:
    explicit TFormActViolationProperty(QWidget *parent = nullptr);
    ~TFormActViolationProperty() override;

    void SetValue(const TViolation &Value);
    void GetValue(TViolation &Value) const;

    // The kind selected in the list; a null value when none is.
    QVariant SelectedKind() const;
    void SelectKind(const QVariant &TypeID);

    // OK closes only when the violation passes the checks.
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    qint64 FHistoryKey = 0; // the stored record shown, 0 for a new one
    bool Validated();
    // A wheel step over the dialog moves the focused kind list like an arrow key.
    bool WheelOverKinds(const QWheelEvent *event);

    std::unique_ptr<Ui::TFormActViolationProperty> ui;
    QVariant FViolationID;
    int FNameColumn = -1;
    int FKeyColumn = -1;
};

// Shows the violation dialog for Value; true, and Value filled from the
// dialog, when it is closed with OK; Value is unchanged otherwise.
bool ActViolationPropertyShow(TViolation &Value);
