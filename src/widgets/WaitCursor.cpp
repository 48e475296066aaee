#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QHash>
#include <QMainWindow>
#include <QStatusBar>

namespace {

// How long each operation took last time, by its text.
QHash<QString, qint64> &lastDurations()
{
    static QHash<QString, qint64> durations;
    return durations;
}

QStatusBar *mainStatusBar()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<QMainWindow *>(w);
        if (!window || !window->isVisible())
            continue;
        if (auto *bar = window->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly))
            return bar;
    }
    return nullptr;
}

} // namespace

TWaitCursor::TWaitCursor(const QString &text) : FText(text)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FClock.start();
    if (lastDurations().value(FText) >= StatusAfterMs) {
        showStatus();
        return;
    }
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire a little early
    FTimer.setInterval(StatusAfterMs);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
        FRanLong = true;
        showStatus();
    });
    FTimer.start();
}

TWaitCursor::~TWaitCursor()
{
    FTimer.stop();
    // Past the timer it counts as long, however early the timer fell.
    lastDurations().insert(FText, FRanLong ? qMax<qint64>(FClock.elapsed(), StatusAfterMs) : FClock.elapsed());
    if (FStatus && FStatus->currentMessage() == FText)
        FStatus->clearMessage();
    QApplication::restoreOverrideCursor();
}

void TWaitCursor::showStatus()
{
    FStatus = mainStatusBar();
    if (!FStatus)
        return;
    FStatus->showMessage(FText);
    FStatus->repaint(); // the operation may hold the loop until it ends
}
