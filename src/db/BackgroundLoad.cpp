/*
 * Reads a queue of lists one after another on a worker thread and hands the rows over on the
 * thread the loader lives in. start launches run, which opens a SQLite or a server connection and
 * passes a matching read function to readItems; each item read queues a call to deliver, which
 * gives the list its rows. Rows and read position change together under the mutex, so a stopped
 * worker can be joined and a new one started where it left off. Write gates use this through
 * pauseAll and resumeAll.
 */
#include "BackgroundLoad.h"

#include "db/DataList.h"
#include "db/Engine.h"
#include "db/RowStore.h"
#include "db/SqlError.h"
#include "foundation/Errors.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

#include <atomic>
#include <optional>
#include <thread>

#include <sqlite3.h>

namespace {
// Loaders alive on the user-interface thread, and how many write gates are open.
QSet<TBackgroundLoad *> &loaders()
{
    static QSet<TBackgroundLoad *> all;
    return all;
}
// Gates may nest: only the step from 0 to 1 pauses the loaders, and only the step back to 0
// resumes them.
int gateDepth = 0;
} // namespace

// What the worker and the loader's own thread share. The worker writes rows, error and next under
// the mutex; it reads sql and params without it, as they are fixed at construction and items never
// changes size while a worker runs. It leaves list, delivered and failedShown alone.
struct TBackgroundLoad::State {
    struct Item {
        QPointer<TDataList> list;
        QString sql;
        QVariantMap params;
        std::optional<TRowStore> rows; // read, not yet handed over
        bool delivered = false;
    };
    QString file;
    Purpose purpose = Purpose::Open;
    std::vector<Item> items;
    std::thread worker;
    std::atomic<sqlite3 *> db{nullptr};
    std::atomic<bool> stop{false};
    QMutex mutex;  // guards rows and error between the threads
    QString error; // the first failure; ends the loading
    bool failedShown = false;
    int next = 0; // the first item not read yet (worker)
};

TBackgroundLoad::TBackgroundLoad(const QString &databaseFile, const QList<TDataList *> &lists, QObject *parent,
                                 Purpose purpose)
    : QObject(parent), FState(std::make_unique<State>())
{
    FState->file = databaseFile;
    FState->purpose = purpose;
    for (TDataList *l : lists) {
        QVariantMap params;
        // Statement and parameters are copied here, so the worker never has to touch the list,
        // which may change or be deleted meanwhile.
        for (const QString &name : TDataList::parameterNames(l->sql()))
            params.insert(name.toUpper(), l->param(name));
        FState->items.push_back({l, l->sql(), params, std::nullopt, false});
        if (purpose == Purpose::Open)
            l->setLoader(this);
    }
    loaders().insert(this);
}

TBackgroundLoad::~TBackgroundLoad()
{
    loaders().remove(this);
    // The worker uses this object and its State, so it must be joined before either goes;
    // destroying a std::thread that is still joinable ends the program.
    stopWorker();
    if (FState->purpose == Purpose::Open)
        for (auto &item : FState->items)
            if (item.list)
                item.list->setLoader(nullptr);
}

void TBackgroundLoad::start()
{
    // A worker that has run to its end but was not joined still counts as joinable, so a new one
    // starts only after stopWorker, finish or release has joined it. Under an open gate nothing
    // starts; resumeAll does it later.
    if (FState->worker.joinable() || gateDepth > 0)
        return;
    {
        const QMutexLocker lock(&FState->mutex);
        if (!FState->error.isEmpty() || FState->next >= int(FState->items.size()))
            return;
    }
    FState->stop = false;
    FState->worker = std::thread([this] { run(); });
}

// The slow read runs outside the lock, and next moves on only together with the stored rows. If
// the read of item 1 is interrupted, next stays 1 and the following worker reads item 1 again from
// its beginning.
void TBackgroundLoad::readItems(const std::function<TRowStore(const QString &, const QVariantMap &)> &read)
{
    while (!FState->stop) {
        int index;
        {
            const QMutexLocker lock(&FState->mutex);
            index = FState->next;
        }
        if (index >= int(FState->items.size()))
            break;
        State::Item &item = FState->items[size_t(index)];
        try {
            TRowStore rows = read(item.sql, item.params);
            const QMutexLocker lock(&FState->mutex);
            item.rows = std::move(rows);
            ++FState->next;
        } catch (const AppError &e) {
            // An interrupted read is not a failure: it runs again after the write.
            if (FState->stop)
                break;
            const QMutexLocker lock(&FState->mutex);
            FState->error = e.message();
            break;
        }
        // Queued, so deliver runs in the event loop of this object's thread and not on the worker.
        QMetaObject::invokeMethod(this, &TBackgroundLoad::deliver, Qt::QueuedConnection);
    }
}

void TBackgroundLoad::runOnServer()
{
    // A connection of this thread's own; the server's readers never hold a
    // writer up, so nothing pauses this read.
    const QString name = QStringLiteral("glademark-reader-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The inner block destroys the QSqlDatabase handle before removeDatabase, which needs the
        // connection to be out of use.
        QSqlDatabase db = AddRegisterConnection(FState->file, name);
        if (!db.open()) {
            const QMutexLocker lock(&FState->mutex);
            FState->error = SqlErrorText(db.lastError());
        }
        if (db.isOpen())
            readItems([&db](const QString &sql, const QVariantMap &params) { return TRowStore::read(db, sql, params); });
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    QMetaObject::invokeMethod(this, &TBackgroundLoad::deliver, Qt::QueuedConnection);
}

void TBackgroundLoad::run()
{
    if (IsServerLocation(FState->file)) {
        runOnServer();
        return;
    }
    sqlite3 *db = nullptr;
    const QByteArray file = FState->file.toUtf8();
    // The connection is this thread's alone, so it needs no mutex of its own.
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const QMutexLocker lock(&FState->mutex);
        // The message is taken before the close, since it belongs to the handle; SQLite usually
        // gives a handle even when opening fails.
        FState->error = SqliteErrorText(db);
        sqlite3_close(db);
        QMetaObject::invokeMethod(this, &TBackgroundLoad::deliver, Qt::QueuedConnection);
        return;
    }
    sqlite3_busy_timeout(db, 5000);
    // Reading the file through a memory map spares a copy of every page read;
    // a map no larger than the file (and a gigabyte at most) keeps the memory in bounds.
    const qint64 mapped = qMin<qint64>(QFileInfo(FState->file).size(), qint64(1) << 30);
    sqlite3_exec(db, QByteArray("PRAGMA mmap_size = " + QByteArray::number(mapped)).constData(), nullptr, nullptr,
                 nullptr);
    // Published so that stopWorker can interrupt a statement running on this thread.
    FState->db = db;
    readItems([db](const QString &sql, const QVariantMap &params) { return TRowStore::read(db, sql, params); });
    FState->db = nullptr;
    sqlite3_close(db);
    QMetaObject::invokeMethod(this, &TBackgroundLoad::deliver, Qt::QueuedConnection);
}

// Hands over rows in queue order and stops at the first item that has none yet, picking up the
// error if there is one. Calling it again does no harm, as delivered items are skipped. The lock
// covers only the taking of the rows, so lists and signal handlers run without it.
void TBackgroundLoad::deliver()
{
    QString error;
    for (auto &item : FState->items) {
        std::optional<TRowStore> rows;
        {
            const QMutexLocker lock(&FState->mutex);
            if (item.delivered)
                continue;
            if (!item.rows) {
                error = FState->error;
                break;
            }
            rows = std::move(item.rows);
            item.rows.reset();
            item.delivered = true;
        }
        if (item.list && FState->purpose == Purpose::Refresh) {
            // If the list has another statement by now, or refuses the rows, they are dropped; the
            // item counts as delivered all the same.
            if (item.list->sql() == item.sql && item.list->takeFreshRows(std::move(*rows)))
                Q_EMIT listLoaded(item.list);
        } else if (item.list) {
            item.list->setLoader(nullptr);
            item.list->adoptRows(std::move(*rows));
            Q_EMIT listLoaded(item.list);
        }
    }
    if (!error.isEmpty() && !FState->failedShown && FState->purpose == Purpose::Refresh) {
        FState->failedShown = true;
        Q_EMIT failed(error); // the lists keep what they show
    } else if (!error.isEmpty() && !FState->failedShown) {
        // Several deliver calls can meet the same error; this flag lets failed go out once.
        FState->failedShown = true;
        // The lists after the failing one stay closed.
        for (auto &item : FState->items)
            if (!item.delivered && item.list) {
                item.list->setLoader(nullptr);
                item.list->dropFirstRows();
            }
        Q_EMIT failed(error);
    }
}

void TBackgroundLoad::abandon()
{
    // With the worker joined, the items can be changed without the lock. Marking them all
    // delivered also makes a deliver call still in the queue find nothing to do.
    stopWorker();
    FState->failedShown = true;
    for (auto &item : FState->items)
        if (!item.delivered) {
            item.delivered = true;
            item.rows.reset();
            if (item.list && FState->purpose == Purpose::Open) {
                item.list->setLoader(nullptr);
                item.list->dropFirstRows();
            }
        }
}

void TBackgroundLoad::stopWorker()
{
    if (!FState->worker.joinable())
        return;
    // The flag is set before the interrupt, so readItems takes the resulting exception for a stop
    // and not for a failure. A server read has no handle here, and the join waits for its current
    // statement.
    FState->stop = true;
    if (sqlite3 *db = FState->db.load())
        sqlite3_interrupt(db);
    FState->worker.join();
}

void TBackgroundLoad::finish()
{
    if (FState->worker.joinable())
        FState->worker.join();
    // Called directly, without waiting for the event loop; the queued calls that arrive later find
    // these items delivered.
    deliver();
}

void TBackgroundLoad::release(TDataList *list)
{
    // Waits for the worker to end by itself, without interrupting it, so the items can then be
    // changed.
    if (FState->worker.joinable())
        FState->worker.join();
    {
        const QMutexLocker lock(&FState->mutex);
        for (size_t i = 0; i < FState->items.size(); ++i) {
            auto &item = FState->items[i];
            if (item.list != list || item.delivered)
                continue;
            item.delivered = true;
            item.rows.reset();
            // If reading had halted just at this item, step over it: with next at 2 and item 2
            // released, reading goes on from 3.
            if (FState->next == int(i))
                ++FState->next;
        }
    }
    start();
}

void TBackgroundLoad::dropUndelivered()
{
    const QMutexLocker lock(&FState->mutex);
    for (size_t i = 0; i < FState->items.size(); ++i) {
        auto &item = FState->items[i];
        if (!item.delivered && item.rows) {
            item.rows.reset();
            // Goes back to the earliest item dropped. With item 0 delivered, 1 and 2 read and next
            // at 3, next becomes 1 and stays 1 when item 2 is dropped.
            FState->next = qMin(FState->next, int(i));
        }
    }
}

bool TBackgroundLoad::isDone() const
{
    if (FState->failedShown)
        return true;
    for (const auto &item : FState->items)
        if (!item.delivered)
            return false;
    return true;
}

bool TBackgroundLoad::isLoading(const TDataList *list) const
{
    // A list that is not in the queue is not loading, nor is one whose loader has failed.
    for (const auto &item : FState->items)
        if (item.list == list)
            return !item.delivered && !FState->failedShown;
    return false;
}

void TBackgroundLoad::pauseAll()
{
    if (gateDepth++ > 0)
        return;
    for (TBackgroundLoad *l : std::as_const(loaders())) {
        if (IsServerLocation(l->FState->file))
            continue; // the server's writes never wait for its readers
        l->stopWorker();
        // Rows read before the write but not handed over yet would show the
        // register without it: they are read again after it, at start-up too.
        l->dropUndelivered();
    }
}

void TBackgroundLoad::resumeAll()
{
    if (--gateDepth > 0)
        return;
    for (TBackgroundLoad *l : std::as_const(loaders())) {
        // Rows or an error still waiting are handed over first, then reading goes on. This also
        // starts a loader whose start was refused while the gate was open.
        l->deliver();
        l->start();
    }
}
