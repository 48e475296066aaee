#pragma once

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

// One piece of backup work (a copy, a check) on a worker thread of its own,
// so the window never waits for it; the answer comes back on the thread that
// made the job, through finished(). The work opens its own connections.
class TBackupJob : public QObject
{
    Q_OBJECT

public:
    // The work's answer; it raises AppError to fail. stop asks it to give up.
    using Work = std::function<QStringList(const std::atomic<bool> &stop)>;

    explicit TBackupJob(Work work, QObject *parent = nullptr);
    // Asks the work to stop and waits for it.
    ~TBackupJob() override;

    void start();
    bool isRunning() const;
    // Waits for the worker and delivers its answer now.
    void wait();

Q_SIGNALS:
    void finished(const QStringList &result, const QString &error);

private:
    void deliver();

    struct State;
    std::unique_ptr<State> FState;
};
