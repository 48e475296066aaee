#pragma once

#include "foundation/BasicTypes.h"

#include <QDialog>
#include <QVariant>
#include <memory>

namespace Ui {
class TFormPerson;
}
class LookupBox;
class TDMPerson;

// The dialog for both kinds of person: a staff member of a forest enterprise
// of the options' association, or a representative of a forest user.
class TFormPerson : public QDialog
{
    Q_OBJECT

public:
    // The lookups come from dm, which must outlive the dialog. A staff
    // member chooses a forest enterprise, a representative a forest user.
    TFormPerson(TDMPerson &dm, bool representative, QWidget *parent = nullptr);
    ~TFormPerson() override;

    void SetValue(const TCustomPerson &Value);
    void GetValue(TCustomPerson &Value) const;

    // OK closes the dialog only when a post and an organisation are chosen.
    void accept() override;
    void done(int r) override;

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    qint64 FHistoryKey = 0; // the stored record shown, 0 for a new one
    bool Validated();

    std::unique_ptr<Ui::TFormPerson> ui;
    TDMPerson &FDM;
    QString FItemsKeyField;
    // The post key as given, kept even when no post has it.
    QVariant FPostID;
};

// Shows the person dialog for Value (a TPerson or a TUserPerson); true, and
// Value filled from the dialog, when it is closed with OK.
bool PersonPropertyShow(TCustomPerson &Value);

// The staff commands: a new staff member, editing one (-1: the current row of
// the staff list) and deleting one after a question.
void AddPerson();
bool EditPerson(int ID);
void DeletePerson(int ID);
