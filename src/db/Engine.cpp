/*
 * Decides at run time what differs between the two engines: how a connection is opened and how
 * names and comparisons are spelled. AddRegisterConnection picks the Qt driver from the location's
 * prefix, and from then on the other functions ask the connection's driver instead of the
 * location. No state is kept here, so each answer depends on the arguments alone.
 */
#include "Engine.h"

#include <QSqlDriver>
#include <QStringList>
#include <QUrl>

TEngine EngineOf(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    // A connection with no driver, or with a driver other than PostgreSQL's, counts as SQLite.
    return driver && driver->dbmsType() == QSqlDriver::PostgreSQL ? TEngine::Postgres : TEngine::Sqlite;
}

bool IsServerLocation(const QString &location)
{
    return location.startsWith(ServerPrefix);
}

QSqlDatabase AddRegisterConnection(const QString &location, const QString &name)
{
    if (!IsServerLocation(location)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Read-write without create: a missing file is an error, never a new empty database.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        // The full encoding keeps a '?' or '#' in the path from being read as the start of the
        // URI's query, where mode=rw has to stand.
        db.setDatabaseName(QUrl::fromLocalFile(location).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    QStringList options;
    const QStringList words = location.mid(ServerPrefix.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        // A word without '=' or with nothing before it is skipped. For "port=5433", eq is 4, the
        // key is "port" and the value "5433".
        if (eq <= 0)
            continue;
        const QString key = word.left(eq).trimmed().toLower();
        const QString value = word.mid(eq + 1).trimmed();
        if (key == QLatin1String("host"))
            db.setHostName(value);
        else if (key == QLatin1String("port"))
            db.setPort(value.toInt());
        else if (key == QLatin1String("dbname"))
            db.setDatabaseName(value);
        else if (key == QLatin1String("user"))
            db.setUserName(value);
        else if (key != QLatin1String("password")) // never taken from a location that may be stored
            options << key + QLatin1Char('=') + value;
    }
    options << QStringLiteral("application_name=glademark");
    // A write that meets another workstation's lock gives up after five
    // seconds with a message, as a write to a busy file does, instead of
    // leaving the window frozen for as long as the other holds it.
    options << QStringLiteral("options='-c lock_timeout=5000'");
    db.setConnectOptions(options.join(QLatin1Char(';')));
    return db;
}

QString ForEngine(const QSqlDatabase &db, const QString &sql)
{
    return ForEngine(db.driver(), sql);
}

QString ForEngine(const QSqlDriver *driver, const QString &sql)
{
    if (!driver || driver->dbmsType() != QSqlDriver::PostgreSQL)
        return sql;
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (const QChar c : sql) {
        // Inside quotes everything is copied, brackets included: [A] = '[x]' becomes A = '[x]'. A
        // doubled quote, as in 'it''s', closes the text and opens it again at once, so it needs no
        // case of its own.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        if (c == QLatin1Char('[') || c == QLatin1Char(']'))
            continue;
        out += c;
    }
    return out;
}

QString QuotedName(const QSqlDatabase &db, const QString &name)
{
    const QString shown = EngineOf(db) == TEngine::Postgres ? name.toLower() : name;
    return QLatin1Char('"') + QString(shown).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString CatalogName(const QSqlDatabase &db, const QString &name)
{
    return EngineOf(db) == TEngine::Postgres ? name.toLower() : name;
}

QString SameValueOp(const QSqlDatabase &db)
{
    return EngineOf(db) == TEngine::Postgres ? QStringLiteral(" IS NOT DISTINCT FROM ") : QStringLiteral(" IS ");
}
