// Add, edit, delete and print commands of the acts and felling-sites views.
// The act and felling-site dialogs and the report come with their own work;
// until then these commands are present in the menus and do nothing.
#include "ui/Main.h"

void TFormMain::AddAct() {}
void TFormMain::EditAct() {}
void TFormMain::DeleteAct() {}
void TFormMain::PrintAct() {}

void TFormMain::AddCut() {}
void TFormMain::EditCut() {}
void TFormMain::DeleteCut() {}
