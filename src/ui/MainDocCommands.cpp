// Add, edit, delete and print commands of the acts and felling-sites views.
// The act and felling-site dialogs and the report come with their own work;
// until then these commands are present in the menus and do nothing.
#include "ui/Main.h"

#include "cuts/CutProperty.h"
#include "cuts/DBCut.h"
#include "db/DBMain.h"
#include "foundation/Errors.h"
#include "foundation/FileUtils.h"
#include "foundation/Messages.h"
#include "printing/Inspection.h"

void TFormMain::AddAct() {}
void TFormMain::EditAct() {}
void TFormMain::DeleteAct() {}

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
    if (!DBModule->IsTableEmpty(CutsId))
        CutPropertyShow(false);
}

void TFormMain::DeleteCut()
{
    if (DBModule->IsTableEmpty(CutsId))
        return;
    if (DMCut->IsCutUsed()) {
        ShowMessage(QStringLiteral("Нельзя удалить лесосеку - составлен акт освидетельствования."),
                    QStringLiteral("Информация"), MsgKind::Information);
        return;
    }
    if (ShowMessage(QStringLiteral("Удалить лесосеку?"), QStringLiteral("Подтверждение"), MsgKind::Question,
                    MsgButton::Yes | MsgButton::No | MsgButton::Cancel, MsgButton::Cancel)
        != MsgButton::Yes)
        return;
    if (!DMCut->DeleteCut())
        ShowMessage(QStringLiteral("Нельзя удалить лесосеку."), QStringLiteral("Предупреждение"), MsgKind::Warning);
}
