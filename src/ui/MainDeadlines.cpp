// The deadline board's commands and the status bar of the main window.
#include "ui/Main.h"
#include "ui/MainViews.h"

#include "acts/ActDialog.h"
#include "cuts/CutDeadline.h"
#include "cuts/DeadlineBoard.h"
#include "db/DBMain.h"
#include "foundation/DateTime.h"
#include "widgets/DataGrid.h"

#include <QLabel>
#include <QTimer>

void TFormMain::EditDeadlineCut()
{
    if (!FBoard || !DBModule)
        return;
    const int cutID = FBoard->CurrentCutID();
    if (cutID < 0)
        return;
    TDataList *cuts = DBModule->Cuts;
    cuts->waitLoaded();
    // The felling-site dialog edits the current row of the sites view: a
    // filter there that hides the site gives way.
    if (cuts->rowOfKey(cutID) < 0 && CutsGrid->filterRowVisible())
        CutsGrid->setFilterRowVisible(false);
    if (!cuts->locate(QStringLiteral("ID_CUT"), cutID))
        return; // gone meanwhile; the board follows on its next reading
    EditCut();
}

void TFormMain::AddDeadlineAct()
{
    if (!FBoard)
        return;
    const int cutID = FBoard->CurrentCutID();
    if (cutID >= 0)
        ActPropertyShow(true, cutID);
}

void TFormMain::FollowStatus()
{
    if (!DBModule)
        return;
    for (const TMainView &view : MainViews()) {
        TDataList *list = view.list(*this);
        if (!list)
            continue;
        connect(list, &TDataList::reset, this, &TFormMain::UpdateStatus);
        connect(list, &TDataList::rowsInserted, this, &TFormMain::UpdateStatus);
        connect(list, &TDataList::rowsRemoved, this, &TFormMain::UpdateStatus);
    }
    // The counts of due sites change with any site's row, also one hidden by a filter.
    TDataList *cuts = DBModule->Cuts;
    connect(cuts, &TDataList::reset, this, &TFormMain::ScheduleDueStatus);
    connect(cuts, &TDataList::rowsInserted, this, &TFormMain::ScheduleDueStatus);
    connect(cuts, &TDataList::rowsRemoved, this, &TFormMain::ScheduleDueStatus);
    connect(cuts, &TDataList::rowChanged, this, &TFormMain::ScheduleDueStatus);
    UpdateDueStatus();
}

// Counting goes over every site: one write may change hundreds of rows (a
// forest user renamed), so the count runs once, after the write is done.
void TFormMain::ScheduleDueStatus()
{
    if (FDueStatusPending)
        return;
    FDueStatusPending = true;
    QTimer::singleShot(0, this, [this] {
        FDueStatusPending = false;
        UpdateDueStatus();
    });
}

void TFormMain::UpdateDueStatus()
{
    TDataList *cuts = DBModule ? DBModule->Cuts : nullptr;
    // A list still being read is closed: its counts come when it arrives.
    if (!cuts || !cuts->isOpen()) {
        DueStatus->clear();
        return;
    }
    const TDueCounts counts = CountDueCuts(*cuts, TDateTime::today().date());
    DueStatus->setText(QStringLiteral("К освидетельствованию: %1, из них просрочено: %2")
                           .arg(counts.due)
                           .arg(counts.overdue));
}

void TFormMain::UpdateStatus()
{
    const DataGrid *grid = GridOf(CurrentView());
    const TDataList *list = grid ? grid->list() : nullptr;
    if (!list || !list->isOpen()) {
        RowsStatus->clear();
        return;
    }
    const int all = list->rawRowCount();
    const int shown = list->rowCount();
    RowsStatus->setText(shown == all ? QStringLiteral("Записей: %1").arg(all)
                                     : QStringLiteral("показано %1 из %2").arg(shown).arg(all));
}
