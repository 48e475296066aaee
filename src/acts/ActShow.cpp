// Opening the act dialog for a new act or for the act selected in the main window.
#include "acts/ActDialog.h"

#include "DBAct.h"
#include "cuts/CutSelect.h"

#include <QApplication>
#include <QScopeGuard>

bool ActPropertyShow(bool ANew, int CutID)
{
    // However the dialog ends, the act's lists close; an act not stored with OK is dropped.
    bool stored = false;
    const auto session = qScopeGuard([&stored] {
        if (!stored)
            DMAct->CancelAct();
        DMAct->CloseAct();
    });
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
    stored = form.exec() == QDialog::Accepted;
    return stored;
}
