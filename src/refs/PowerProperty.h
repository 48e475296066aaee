#pragma once

#include "foundation/BasicTypes.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFormPower;
}
class TDMPower;

// The dialog that enters a power of attorney issued to a representative.
class TFormPower : public QDialog
{
    Q_OBJECT

public:
    // The representatives come from dm, which must outlive the dialog.
    explicit TFormPower(TDMPower &dm, QWidget *parent = nullptr);
    ~TFormPower() override;

    void SetValues(const TPower &Value);
    void GetValues(TPower &Value) const;

    // OK closes the dialog only when the power passes the checks.
    void accept() override;
    void done(int r) override;

private:
    qint64 FHistoryKey = 0; // the stored record shown, 0 for a new one
    bool Checked();
    void ArrangeColumns();

    std::unique_ptr<Ui::TFormPower> ui;
};

// Shows the power dialog for Value; true, and Value filled from the dialog,
// when it is closed with OK; Value is unchanged otherwise.
bool PowerPropertyShow(TPower &Value);
