/*
 * Turns engine failures into the text a user reads and runs statements so that a failure leaves as
 * an AppError carrying that text. The run functions pass their SQL through ForEngine, execute it
 * and hand the query's last error to SqlErrorText, which takes the server's path or SQLite's by
 * the shape of the code. Waiting on a locked SQLite file is separate: busyWait reads one timeout
 * and one hook, shared by every connection that installs it.
 */
#include "SqlError.h"

#include "db/Engine.h"
#include "foundation/Errors.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>

namespace {

// An empty result means that neither the code nor the text is a known case; EngineErrorText then
// shows the engine's words alone.
QString explanation(int code, const QString &text)
{
    // Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517
    // & 0xff gives 5, SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("база данных занята другой программой");
    case SQLITE_READONLY:
        return QStringLiteral("нет прав на запись в файл базы данных");
    case SQLITE_FULL:
        return QStringLiteral("на диске нет места");
    default:
        break;
    }
    // A code may be lost on the way (a driver's text only): the engine's words tell.
    if (text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("table is locked")))
        return QStringLiteral("база данных занята другой программой");
    if (text.contains(QLatin1String("readonly database")))
        return QStringLiteral("нет прав на запись в файл базы данных");
    if (text.contains(QLatin1String("database or disk is full")))
        return QStringLiteral("на диске нет места");
    // Told by the text only, because the primary code SQLITE_CONSTRAINT also covers NOT NULL,
    // CHECK and foreign key failures.
    if (text.contains(QLatin1String("UNIQUE constraint failed")))
        return QStringLiteral("запись с таким номером уже есть");
    return {};
}

std::function<void()> &waitHook()
{
    static std::function<void()> hook;
    return hook;
}

std::atomic<int> busyTimeoutMs{5000};

// SQLite passes the number of earlier calls for the same lock; returning 0 makes it give up with a
// busy error, anything else makes it try again.
int busyWait(void *, int count)
{
    constexpr int kStepMs = 20;
    if (count == 0 && waitHook())
        waitHook()();
    // Counts nominal sleeps, not the clock: at 5000 ms, counts 0 to 249 sleep and count 250 gives
    // up.
    if (count * kStepMs >= busyTimeoutMs.load())
        return 0;
    sqlite3_sleep(kStepMs);
    return 1;
}

} // namespace

QString EngineErrorText(int code, const QString &engineText)
{
    const QString why = explanation(code, engineText);
    if (why.isEmpty())
        return engineText;
    return engineText.isEmpty() ? why : why + QStringLiteral(" (") + engineText + QLatin1Char(')');
}

namespace {

// libpq reports "ERROR:  message" followed by lines of detail and context
// (the severity in the server's language); the user needs the message alone.
QString ServerPrimaryMessage(const QString &text)
{
    QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    // Needs two spaces after the colon, so "ERROR:  no such row" becomes "no such row", while a
    // message that itself starts with "word: " stays whole.
    static const QRegularExpression severity(QStringLiteral("^\\S+:\\s\\s+"));
    line.remove(severity);
    return line;
}

} // namespace

QString ServerErrorText(const QString &state, const QString &serverText)
{
    const QString text = ServerPrimaryMessage(serverText);
    // The first two characters of an SQLSTATE are its class, so "08" covers every connection
    // failure; the other states are matched whole.
    QString why;
    if (state == QLatin1String("42501"))
        why = QStringLiteral("нет прав на изменение данных на сервере");
    else if (state == QLatin1String("23505"))
        why = QStringLiteral("запись с таким номером уже есть");
    else if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01"))
        why = QStringLiteral("нет связи с сервером базы данных");
    else if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
        why = QStringLiteral("запись занята другим пользователем");
    else if (state == QLatin1String("53100"))
        why = QStringLiteral("на сервере нет места");
    if (why.isEmpty())
        return text;
    return text.isEmpty() ? why : why + QStringLiteral(" (") + text + QLatin1Char(')');
}

QString SqlErrorText(const QSqlError &e)
{
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    // The server's SQLSTATE is five characters; SQLite's codes are numbers of four digits at most.
    const QString code = e.nativeErrorCode();
    if (code.size() == 5)
        return ServerErrorText(code, text);
    // A code that is empty or not a number becomes 0, which leaves the explanation to the text.
    return EngineErrorText(code.toInt(), text);
}

// Call it right after the failure: SQLite keeps only the latest error of a connection.
QString SqliteErrorText(sqlite3 *db)
{
    if (!db)
        return QStringLiteral("out of memory");
    return EngineErrorText(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

void RunSql(QSqlQuery &q, const QString &sql, const QVariantMap &binds)
{
    // Without values the statement runs as it is: the server prepares only
    // queries and changes of rows, never LOCK or CREATE.
    if (binds.isEmpty()) {
        if (!q.exec(ForEngine(q.driver(), sql)))
            throw AppError(SqlErrorText(q.lastError()));
        return;
    }
    if (!q.prepare(ForEngine(q.driver(), sql)))
        throw AppError(SqlErrorText(q.lastError()));
    // Keys come without the colon: "ID_CUT" fills :ID_CUT.
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    ExecSql(q);
}

void RunPositional(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    if (!q.prepare(ForEngine(q.driver(), sql)))
        throw AppError(SqlErrorText(q.lastError()));
    for (const QVariant &v : values)
        q.addBindValue(v);
    ExecSql(q);
}

void ExecSql(QSqlQuery &q)
{
    if (!q.exec())
        throw AppError(SqlErrorText(q.lastError()));
}

void InstallBusyWait(sqlite3 *db, int timeoutMs)
{
    // Also changes the limit for connections installed earlier, since busyWait reads it on each
    // call.
    busyTimeoutMs = timeoutMs;
    sqlite3_busy_handler(db, busyWait, nullptr);
}

void SetDatabaseWaitHook(std::function<void()> hook)
{
    // An empty function turns the notice off, as busyWait tests the hook before calling it.
    waitHook() = std::move(hook);
}
