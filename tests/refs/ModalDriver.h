/*
 * Polls from a 10 ms timer, because a modal dialog keeps its caller waiting in a nested event loop
 * where timers still run. The first tick that finds a new active modal dialog records its title,
 * then hands it to the action, which has to close it or the caller stays blocked. child() fetches
 * a named widget for such actions and aborts the program when there is none.
 */
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

// While it lives, runs an action once on every modal dialog that the code
// under test opens, and counts them.
class ModalDriver
{
public:
    explicit ModalDriver(std::function<void(QDialog *)> action) : FAction(std::move(action))
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || FSeen.contains(dialog))
                return;
            FSeen << dialog;
            FTitles << dialog->windowTitle();
            FAction(dialog);
        });
        FTimer.start();
    }
    int count() const { return int(FTitles.size()); }
    const QStringList &titles() const { return FTitles; }

private:
    std::function<void(QDialog *)> FAction;
    QTimer FTimer;
    // QPointer entries turn null when their dialog is destroyed, so a later dialog at the same
    // address still counts as new.
    QList<QPointer<QDialog>> FSeen;
    QStringList FTitles;
};

template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}
