// The period summary from the main window.
#include "ui/Main.h"

#include "ui/SummaryWindow.h"

void TFormMain::SummaryCommand()
{
    SummaryShow(this);
}
