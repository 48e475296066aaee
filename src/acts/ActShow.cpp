// Opening the act dialog for a new act or for the act selected in the main window.
#include "ActGlademark.h"

#include "DBAct.h"
#include "cuts/CutSelect.h"

#include <QApplication>

namespace {

// Closes the act's lists however the dialog ends; an act not stored with OK is dropped.
struct ActSession {
    bool stored = false;
    ~ActSession()
    {
        if (!stored)
            DMAct->CancelAct();
        DMAct->CloseAct();
    }
};

} // namespace

bool ActPropertyShow(bool ANew, int CutID)
{
    ActSession session;
    DMAct->OpenAct();
    if (DMAct->IsCutsEmpty())
        return false;
    if (ANew) {
        if (CutID < 0) {
            CutID = CutSelectShow(-1);
            if (CutID < 0)
                return false;
        }
        DMAct->InsertAct(CutID);
    } else {
        CutID = DMAct->ActCutID();
    }
    TFormAct form(QApplication::activeWindow());
    form.SetValue(CutID);
    session.stored = form.exec() == QDialog::Accepted;
    return session.stored;
}
