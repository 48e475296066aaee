#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>

class QStatusBar;

// The wait cursor for the length of an operation that can take longer than a
// moment. One that runs past about two seconds also says what it does in the
// main window's status bar: at once when the same operation took that long
// before (a blocking read gives the loop no turn to show it later), otherwise
// as soon as the loop turns after the two seconds.
class TWaitCursor
{
public:
    explicit TWaitCursor(const QString &text);
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;

    static constexpr int StatusAfterMs = 2000;

private:
    void showStatus();

    QString FText;
    QElapsedTimer FClock;
    QTimer FTimer;
    QPointer<QStatusBar> FStatus;
    bool FRanLong = false; // the two seconds passed while it ran
};
