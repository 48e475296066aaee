// Add, edit, delete and print commands of the acts and felling-sites views.
// The act and felling-site dialogs and the report come with their own work;
// until then these commands are present in the menus and do nothing.
#include "ui/Main.h"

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

void TFormMain::AddCut() {}
void TFormMain::EditCut() {}
void TFormMain::DeleteCut() {}
