/*
 * Runs one function on its own thread and hands the answer over at most once. The worker stores
 * its result under the mutex and queues deliver to the job's thread, while wait joins the worker
 * and calls deliver directly. Whichever comes first emits finished, and the delivered flag makes
 * the other do nothing.
 */
#include "BackupJob.h"

#include "foundation/Errors.h"

#include <QMutex>
#include <QMutexLocker>

#include <thread>

struct TBackupJob::State {
    Work work;
    std::thread worker;
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    QMutex mutex; // guards the answer between the threads
    QStringList result;
    QString error;
    bool done = false;
    bool delivered = false;
};

TBackupJob::TBackupJob(Work work, QObject *parent) : QObject(parent), FState(std::make_unique<State>())
{
    FState->work = std::move(work);
}

TBackupJob::~TBackupJob()
{
    // The flag only asks, so destruction lasts until the work returns. The join is needed because
    // destroying a joinable std::thread ends the program.
    FState->stop = true;
    if (FState->worker.joinable())
        FState->worker.join();
}

void TBackupJob::start()
{
    // A job runs once: the thread is joinable after the first start, and done stays set after the
    // join.
    if (FState->worker.joinable() || FState->done)
        return;
    FState->running = true;
    FState->worker = std::thread([this] {
        QStringList result;
        QString error;
        try {
            result = FState->work(FState->stop);
        } catch (const std::exception &e) {
            error = ErrorText(e);
        }
        {
            const QMutexLocker lock(&FState->mutex);
            FState->result = result;
            FState->error = error;
            FState->done = true;
        }
        FState->running = false;
        QMetaObject::invokeMethod(this, &TBackupJob::deliver, Qt::QueuedConnection);
    });
}

bool TBackupJob::isRunning() const
{
    return FState->running;
}

void TBackupJob::wait()
{
    if (FState->worker.joinable())
        FState->worker.join();
    deliver();
}

void TBackupJob::deliver()
{
    QStringList result;
    QString error;
    {
        const QMutexLocker lock(&FState->mutex);
        if (!FState->done || FState->delivered)
            return;
        FState->delivered = true;
        result = FState->result;
        error = FState->error;
    }
    if (FState->worker.joinable())
        FState->worker.join();
    // Emitted outside the lock, which is not recursive, because a slot that calls wait comes back
    // into deliver.
    Q_EMIT finished(result, error);
}
