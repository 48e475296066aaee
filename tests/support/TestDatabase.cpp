/*
 * Gives each fixture its own register and runs single statements on it. The constructor copies a
 * template file made once per process, and for the server engine copies that file on into a new
 * database. From then on onServer() picks the branch in run(), failWrites() and allowWrites().
 * exec() and scalar() both end in run(), which checks the binds before it opens a connection, so a
 * misnamed bind fails alike on both engines.
 */
#include "support/TestDatabase.h"

#include "db/DataList.h"
#include "db/DatabaseCreator.h"
#include "db/RegisterCopy.h"
#include "support/PgServer.h"
#include "support/RegisterQuery.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <stdexcept>

namespace {

// DatabaseCreator runs once per kind and process; each fixture gets a copy,
// which spares the disk syncs of a fresh creation.
QString templateDatabase(bool demo)
{
    // Static, so the folder and the templates in it last until the process ends and serve every
    // later fixture.
    static QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("TestDatabase: no temporary folder");
    const QString path = dir.filePath(demo ? QStringLiteral("demo.db") : QStringLiteral("plain.db"));
    if (!QFile::exists(path))
        DatabaseCreator::create(path, demo);
    return path;
}

} // namespace

TestDatabase::TestDatabase(bool demo, TestEngine engine)
{
    if (!FDir.isValid())
        throw std::runtime_error("TestDatabase: no temporary folder");
    FPath = FDir.filePath(QStringLiteral("Glademark.db"));
    if (!QFile::copy(templateDatabase(demo), FPath))
        throw std::runtime_error("TestDatabase: cannot copy the database");
    // QFile::copy carries the permissions of its source over, and run() opens the file for
    // writing.
    QFile::setPermissions(FPath, QFile::ReadOwner | QFile::WriteOwner);
    // Equal paths are what onServer() reads as the file engine; the server branch below makes them
    // differ.
    FLocation = FPath;
    if (engine == TestEngine::Server) {
        FLocation = PgServer::instance().newDatabase();
        RegisterCopy::copy(FPath, FLocation);
    }
}

void TestDatabase::failWrites(const QString &name, const QString &event, const QString &table,
                              const QString &message) const
{
    // Names and texts come from the tests themselves, never from outside.
    if (!onServer()) {
        // Both engines fire the trigger once per row, so a statement that touches no row still
        // succeeds. The message stands inside a quoted literal and must hold no single quote; on
        // the server RAISE reads it as a format, so no percent sign either.
        exec(QStringLiteral("CREATE TRIGGER %1 %2 ON %3 BEGIN SELECT RAISE(ABORT, '%4'); END")
                 .arg(name, event, table, message));
        return;
    }
    // The function comes first, because the trigger names it and the server wants it to exist by
    // then.
    exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN RAISE EXCEPTION '%2'; END $$")
             .arg(name, message));
    exec(QStringLiteral("CREATE TRIGGER %1 %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()").arg(name, event, table));
}

void TestDatabase::allowWrites(const QString &name, const QString &table) const
{
    if (!onServer()) {
        exec(QStringLiteral("DROP TRIGGER %1").arg(name));
        return;
    }
    // The reverse of the order in failWrites(): the server refuses to drop a function that a
    // trigger still depends on. Its trigger names belong to a table, hence the ON that SQLite does
    // without.
    exec(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
    exec(QStringLiteral("DROP FUNCTION %1()").arg(name));
}

void TestDatabase::exec(const QString &sql, const QVariantMap &binds) const
{
    run(sql, binds, false);
}

QVariant TestDatabase::scalar(const QString &sql, const QVariantMap &binds) const
{
    return run(sql, binds, true);
}

QStringList TestDatabase::placeholders(const QString &sql)
{
    QStringList names;
    for (const QString &name : TDataList::parameterNames(sql))
        names << QLatin1Char(':') + name;
    return names;
}

QVariant TestDatabase::run(const QString &sql, const QVariantMap &binds, bool wantValue) const
{
    // Brings both spellings to one form, so "ID" and ":ID" both become ":ID" and compare directly
    // with placeholders().
    QVariantMap named;
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        named.insert(it.key().startsWith(u':') ? it.key() : QLatin1Char(':') + it.key(), it.value());
    const QStringList expected = placeholders(sql);
    // Checked in both directions. For "ID_CUT = :ID" with a bind named CUT, this loop throws over
    // :ID; with ID and CUT both bound it passes, and the next loop throws over :CUT.
    for (const QString &name : expected)
        if (!named.contains(name))
            throw std::runtime_error(("TestDatabase: unbound placeholder " + name + " in: " + sql).toStdString());
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        if (!expected.contains(it.key()))
            throw std::runtime_error(("TestDatabase: no placeholder " + it.key() + " in: " + sql).toStdString());

    if (onServer()) {
        // RunOnRegister() is given the names without the colon.
        QVariantMap bare;
        for (auto it = named.cbegin(); it != named.cend(); ++it)
            bare.insert(it.key().mid(1), it.value());
        try {
            const QVariant value = RunOnRegister(FLocation, sql, bare);
            return wantValue ? value : QVariant();
        } catch (const std::exception &e) {
            throw std::runtime_error(std::string("TestDatabase: ") + e.what() + " in: " + sql.toStdString());
        }
    }

    // QtSql keeps connection names for the whole process, and adding a name already in use
    // replaces that connection; a fresh UUID keeps this one apart.
    const QString connection = QStringLiteral("glademark-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A failure is only noted inside the block and thrown after removeDatabase(), so the
    // connection name is released on that path too.
    bool failed = false;
    QString error;
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // Never create a file: a missing database is a fault of the test.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        // Fully encoded, so a '?' or '#' in the folder's name is not taken for the start of the
        // query or fragment.
        db.setDatabaseName(QUrl::fromLocalFile(FPath).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
        if (!db.open()) {
            failed = true;
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            // A fixture needs no protection against power loss.
            query.exec(QStringLiteral("PRAGMA synchronous = OFF"));
            bool ok = query.prepare(sql);
            if (ok) {
                for (auto it = named.cbegin(); it != named.cend(); ++it)
                    query.bindValue(it.key(), it.value());
                ok = query.exec();
            }
            // The same lastError() serves a failed prepare and a failed exec, since exec is
            // skipped after a failed prepare.
            if (!ok) {
                failed = true;
                error = query.lastError().text();
            }
            else if (wantValue && query.next())
                value = query.value(0);
        }
        db.close();
    }
    // Must follow the block: the QSqlDatabase and the query have to be gone before their
    // connection is removed, or Qt warns that it is still in use.
    QSqlDatabase::removeDatabase(connection);
    if (failed)
        throw std::runtime_error(("TestDatabase: " + error + " in: " + sql).toStdString());
    return value;
}
