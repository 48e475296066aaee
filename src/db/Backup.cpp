#include "Backup.h"

#include "db/SqlError.h"
#include "foundation/Errors.h"

#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <thread>

namespace {

// Small steps keep the source's read lock short: a save waits for one step at most.
constexpr int kPagesPerStep = 128;
// After this many fresh starts (the source kept changing under the copy) the
// rest is copied in one step, holding writers off for its length.
constexpr int kMaxRestarts = 20;
constexpr int kWaitMs = 5000;

// One engine connection, closed with the object.
class Connection
{
public:
    Connection(const QString &file, int flags)
    {
        const QByteArray name = QFile::encodeName(file);
        if (sqlite3_open_v2(name.constData(), &FDb, flags, nullptr) != SQLITE_OK) {
            const QString why = FDb ? SqliteErrorText(FDb) : QStringLiteral("нет памяти");
            sqlite3_close(FDb);
            FDb = nullptr;
            throw AppError(QStringLiteral("Не удалось открыть файл %1: %2").arg(file, why));
        }
        sqlite3_busy_timeout(FDb, kWaitMs);
    }
    ~Connection() { sqlite3_close(FDb); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    sqlite3 *get() const { return FDb; }

private:
    sqlite3 *FDb = nullptr;
};

// Runs a backup from src into dst to its end; raises AppError when it cannot.
void runBackup(sqlite3 *dst, sqlite3 *src, bool inSteps, const std::atomic<bool> *stop)
{
    sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b)
        throw AppError(SqliteErrorText(dst));
    int rc = SQLITE_OK;
    int restarts = 0;
    int lastRemaining = INT_MAX;
    // How long the copy waits, in all, for writers to let it read.
    std::chrono::steady_clock::duration busyFor{};
    bool stopped = false;
    for (;;) {
        if (stop && stop->load()) {
            stopped = true;
            break;
        }
        const int pages = inSteps && restarts < kMaxRestarts ? kPagesPerStep : -1;
        rc = sqlite3_backup_step(b, pages);
        if (rc == SQLITE_DONE)
            break;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // A writer is committing: try again the moment it is done.
            const auto waited = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            busyFor += std::chrono::steady_clock::now() - waited;
            if (busyFor > std::chrono::milliseconds(4 * kWaitMs))
                break;
            continue;
        }
        if (rc != SQLITE_OK)
            break;
        const int remaining = sqlite3_backup_remaining(b);
        if (remaining > lastRemaining)
            ++restarts;
        lastRemaining = remaining;
        if (inSteps)
            std::this_thread::yield();
    }
    const int finish = sqlite3_backup_finish(b);
    if (stopped)
        throw AppError(QStringLiteral("Копирование прервано."));
    if (rc != SQLITE_DONE)
        throw AppError(EngineErrorText(rc, QString::fromUtf8(sqlite3_errstr(rc))));
    if (finish != SQLITE_OK)
        throw AppError(SqliteErrorText(dst));
}

} // namespace

namespace Backup {

void Copy(const QString &source, const QString &target, const std::atomic<bool> *stop, CopyCheck check)
{
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    try {
        {
            const Connection src(source, SQLITE_OPEN_READONLY);
            const Connection dst(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            runBackup(dst.get(), src.get(), true, stop);
        }
        const QString problem = check == CopyCheck::Required ? QuickCheck(part) : QString();
        if (!problem.isEmpty())
            throw AppError(QStringLiteral("Копия базы данных не прошла проверку (%1) и удалена.").arg(problem));
        QFile::remove(target);
        if (!QFile::rename(part, target))
            throw AppError(QStringLiteral("Не удалось переименовать файл %1.").arg(part));
    } catch (...) {
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
        throw;
    }
}

QString QuickCheck(const QString &file)
{
    try {
        const Connection db(file, SQLITE_OPEN_READONLY);
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db.get(), "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(db.get()));
        QStringList lines;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db.get()));
        sqlite3_finalize(st);
        if (!error.isEmpty())
            return error;
        if (lines == QStringList{QStringLiteral("ok")})
            return {};
        if (lines.isEmpty())
            return QStringLiteral("проверка не дала ответа");
        // The first complaints tell enough; a damaged file may list thousands.
        return lines.mid(0, 3).join(QStringLiteral("; "));
    } catch (const AppError &e) {
        return e.message();
    }
}

void Restore(const QString &copy, const QString &target)
{
    const QString problem = QuickCheck(copy);
    if (!problem.isEmpty())
        throw AppError(QStringLiteral("Копия %1 повреждена: %2").arg(copy, problem));
    const Connection src(copy, SQLITE_OPEN_READONLY);
    const Connection dst(target, SQLITE_OPEN_READWRITE);
    runBackup(dst.get(), src.get(), false, nullptr);
}

RowCounts CountRows(const QString &file)
{
    RowCounts counts;
    try {
        const Connection db(file, SQLITE_OPEN_READONLY);
        auto count = [&db](const char *sql) {
            sqlite3_stmt *st = nullptr;
            int n = -1;
            if (sqlite3_prepare_v2(db.get(), sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            return n;
        };
        counts.cuts = count("SELECT COUNT(*) FROM CUTS");
        counts.acts = count("SELECT COUNT(*) FROM INSPECTIONS");
    } catch (const AppError &) {
        // A file that does not open has no counts to show.
    }
    return counts;
}

} // namespace Backup
