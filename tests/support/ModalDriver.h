#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <functional>

// While it lives, runs an action once on every modal dialog that the code
// under test opens, and counts them. A dialog still open a grace period after
// its action ran (a failed check returned early, or OK was refused) is
// rejected, so that the modal loop ends and the test goes on to report it
// instead of hanging.
class ModalDriver
{
public:
    explicit ModalDriver(std::function<void(QDialog *)> action, int graceMs = 1000)
        : FAction(std::move(action)), FGraceMs(graceMs)
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { tick(); });
        FTimer.start();
    }
    int count() const { return int(FTitles.size()); }
    const QStringList &titles() const { return FTitles; }
    // Titles of the dialogs the driver had to close itself.
    const QStringList &leftOpen() const { return FLeftOpen; }

private:
    struct Seen {
        QPointer<QDialog> dialog; // null once deleted, so a new dialog at the same address is new
        QElapsedTimer since;      // started when the action returned
    };

    void tick()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto seen = std::find_if(FSeen.begin(), FSeen.end(), [dialog](const Seen &s) { return s.dialog == dialog; });
        if (seen == FSeen.end()) {
            FSeen.append(Seen{dialog, {}});
            FTitles << dialog->windowTitle();
            const qsizetype at = FSeen.size() - 1;
            FAction(dialog); // may open and close other dialogs, which appends to FSeen
            FSeen[at].since.start();
            return;
        }
        if (seen->since.isValid() && seen->since.hasExpired(FGraceMs)) {
            seen->since.invalidate(); // never acted on again
            FLeftOpen << dialog->windowTitle();
            qWarning("ModalDriver: \"%s\" was still open after its action; rejected",
                     qUtf8Printable(dialog->windowTitle()));
            dialog->reject();
        }
    }

    std::function<void(QDialog *)> FAction;
    int FGraceMs;
    QTimer FTimer;
    QList<Seen> FSeen;
    QStringList FTitles;
    QStringList FLeftOpen;
};

template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}
