#pragma once

#include "foundation/BasicTypes.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFormUser;
}

// The dialog in which a forest user's name is entered.
class TFormUser : public QDialog
{
    Q_OBJECT

public:
    explicit TFormUser(QWidget *parent = nullptr);
    ~TFormUser() override;

    void SetValue(const TUser &Value);
    void GetValue(TUser &Value) const;

    // OK closes the dialog only with a valid name.
    void accept() override;

private:
    qint64 FHistoryKey = 0; // the stored record shown, 0 for a new one
    bool Validate();

    std::unique_ptr<Ui::TFormUser> ui;
};

// Shows the forest-user dialog for Value; true, and Value.Name set from the
// dialog, when it is closed with OK.
bool UserPropertyShow(TUser &Value);
