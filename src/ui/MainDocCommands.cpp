// Add, edit, delete and print commands of the acts and felling-sites views.
#include "ui/Main.h"

#include "acts/ActDialog.h"
#include "cuts/CutProperty.h"
#include "cuts/DBCut.h"
#include "db/DBMain.h"
#include "foundation/Errors.h"
#include "foundation/FileUtils.h"
#include "foundation/Messages.h"
#include "printing/ActPrint.h"

// ---- Inspection acts ------------------------------------------------------

void TFormMain::AddAct()
{
    // The second argument is a felling-site ID: AddDeadlineAct passes the board's current site
    // there, and -1 names none.
    ActPropertyShow(true, -1);
}

void TFormMain::EditAct()
{
    // An empty list has no current row to edit, so the command does nothing, without a message.
    if (!DBModule->IsTableEmpty(ActsId))
        ActPropertyShow(false, -1);
}

void TFormMain::DeleteAct()
{
    if (DBModule->IsTableEmpty(ActsId))
        return;
    // Cancel is the default button, and any answer but Yes leaves the act in place.
    if (ShowMessage(QStringLiteral("Удалить акт освидетельствования?"), QStringLiteral("Подтверждение"),
                    MsgKind::Question, MsgButton::Yes | MsgButton::No | MsgButton::Cancel, MsgButton::Cancel)
        != MsgButton::Yes)
        return;
    try {
        // A refusal comes in two forms: false brings the fixed warning below, while a TRowConflict
        // brings its own text. Other exceptions pass on to the caller.
        if (!DBModule->DeleteAct())
            ShowMessage(QStringLiteral("Нельзя удалить акт освидетельствования."), QStringLiteral("Предупреждение"),
                        MsgKind::Warning);
    } catch (const TRowConflict &e) {
        ShowMessage(e.message(), QStringLiteral("Предупреждение"), MsgKind::Warning);
    }
}

void TFormMain::PrintAct()
{
    // Reached from an action's handler, which an exception must not cross.
    try {
        InspectionPrint(SystemPath->ReportFile(0));
    } catch (const std::exception &e) {
        ShowMessage(ErrorText(e), QStringLiteral("Ошибка"), MsgKind::Error);
    }
}

// ---- Felling sites --------------------------------------------------------

void TFormMain::AddCut()
{
    CutPropertyShow(true);
}

void TFormMain::EditCut()
{
    // The dialog takes the current row of the sites list. EditDeadlineCut relies on this: it first
    // moves that row to the board's site, then calls this method.
    if (!DBModule->IsTableEmpty(CutsId))
        CutPropertyShow(false);
}

void TFormMain::DeleteCut()
{
    if (DBModule->IsTableEmpty(CutsId))
        return;
    // Use in an act is checked before the question, so the user is not asked to confirm a deletion
    // that is then refused.
    if (DMCut->IsCutUsed()) {
        ShowMessage(QStringLiteral("Нельзя удалить лесосеку - составлен акт освидетельствования."),
                    QStringLiteral("Информация"), MsgKind::Information);
        return;
    }
    if (ShowMessage(QStringLiteral("Удалить лесосеку?"), QStringLiteral("Подтверждение"), MsgKind::Question,
                    MsgButton::Yes | MsgButton::No | MsgButton::Cancel, MsgButton::Cancel)
        != MsgButton::Yes)
        return;
    try {
        // The deletion can still return false after the check above; the warning then gives no
        // reason.
        if (!DMCut->DeleteCut())
            ShowMessage(QStringLiteral("Нельзя удалить лесосеку."), QStringLiteral("Предупреждение"),
                        MsgKind::Warning);
    } catch (const TRowConflict &e) {
        ShowMessage(e.message(), QStringLiteral("Предупреждение"), MsgKind::Warning);
    }
}
