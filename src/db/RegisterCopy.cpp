/*
 * Moves the rows of a register between SQLite and server databases and compares the result before
 * committing. copy() opens a connection to each side, makes the tables where the target has none,
 * insists that the receiving tables are empty, then fills and verifies them one by one inside a
 * single transaction on the target. Table names travel in upper case from tablesOf(), while
 * checksum() reads both sides back in key order. Server triggers are dropped before the rows and
 * installed after them, and a failure rolls the target back and deletes a file made on the way.
 */
#include "db/RegisterCopy.h"

#include "db/DatabaseCreator.h"
#include "db/Engine.h"
#include "db/History.h"
#include "db/SqlError.h"
#include "foundation/Errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {

// A connection that goes with its scope.
class Connection
{
public:
    // Qt registers connections by name for the whole process, so a fresh UUID keeps two copies
    // running at once from replacing each other's connection.
    explicit Connection(const QString &location)
        : FName(QStringLiteral("glademark-copy-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        FDb = AddRegisterConnection(location, FName);
        if (!FDb.open())
            throw AppError(QStringLiteral("Нет соединения с базой данных %1: %2")
                               .arg(IsServerLocation(location) ? location : QDir::toNativeSeparators(location),
                                    SqlErrorText(FDb.lastError())));
    }
    ~Connection()
    {
        FDb.close();
        // removeDatabase() expects no QSqlDatabase object to hold the connection any more, so the
        // member is emptied first; queries on it must be gone by then too.
        FDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(FName);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    QSqlDatabase &db() { return FDb; }

private:
    QString FName;
    QSqlDatabase FDb;
};

// The first primary key column, or the table's first column where no primary key is reported;
// checksum() sorts by it, so both sides must arrive at the same one.
QString keyOf(const QSqlDatabase &db, const QString &table)
{
    const QSqlIndex primary = db.primaryIndex(CatalogName(db, table));
    return primary.isEmpty() ? db.record(CatalogName(db, table)).fieldName(0) : primary.fieldName(0);
}

void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    RunSql(q, sql);
}

} // namespace

QStringList RegisterCopy::tablesOf(const QSqlDatabase &db)
{
    QStringList tables;
    for (const QString &t : db.tables(QSql::Tables)) {
        // PostgreSQL folds unquoted names to lower case, so upper case makes the lists of both
        // engines comparable.
        const QString name = t.toUpper();
        if (name.startsWith(QLatin1String("SQLITE_")) || name == QLatin1String("GLADEMARK_VERSION"))
            continue;
        tables << name;
    }
    tables.sort();
    return tables;
}

QByteArray RegisterCopy::checksum(const QSqlDatabase &db, const QString &table, qint64 &rows)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Names from the register's own list of tables, never from the user.
    RunSql(q, QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                  .arg(QuotedName(db, table), QuotedName(db, keyOf(db, table))));
    rows = 0;
    while (q.next()) {
        ++rows;
        const int n = q.record().count();
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            QByteArray cell;
            if (v.isNull())
                cell = "N";
            else if (v.typeId() == QMetaType::Double)
                cell = "R" + QByteArray::number(v.toDouble(), 'g', 17);
            else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int
                     || v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::UInt)
                cell = "I" + QByteArray::number(v.toLongLong());
            else
                cell = "T" + v.toString().toUtf8();
            // The length before each cell keeps borders apart: "ab","c" hashes as 3:Tab2:Tc and
            // "a","bc" as 2:Ta3:Tbc. The letter keeps the integer 12 (3:I12) from matching the
            // text 12 (3:T12), and NULL (1:N) from matching an empty text (1:T).
            hash.addData(QByteArray::number(cell.size()) + ':' + cell);
        }
        hash.addData("\n");
    }
    return hash.result();
}

QStringList RegisterCopy::serverStatements(const QString &scriptName)
{
    // On PostgreSQL INTEGER has 32 bits and REAL 4 bytes, while SQLite stores integers of up to 64
    // bits and 8-byte reals. Whole-word matching turns "ID INTEGER" into "ID BIGINT" and leaves
    // longer names containing the word alone.
    static const QRegularExpression integer(QStringLiteral("\\bINTEGER\\b"));
    static const QRegularExpression real(QStringLiteral("\\bREAL\\b"));
    QStringList statements;
    for (QString statement : DatabaseCreator::splitStatements(DatabaseCreator::script(scriptName)))
        statements << statement.replace(integer, QStringLiteral("BIGINT")).replace(real, QStringLiteral("DOUBLE PRECISION"));
    return statements;
}

void RegisterCopy::createServerSchema(QSqlDatabase &db, int version)
{
    for (const QString &statement : serverStatements(QStringLiteral("schema.sql")))
        exec(db, statement);
    // The history's triggers come after the rows (copy()): a copy invents no entries.
    if (version >= History::Version)
        History::CreateServerTable(db);
    exec(db, QStringLiteral("CREATE TABLE GLADEMARK_VERSION (USER_VERSION INTEGER NOT NULL)"));
    QSqlQuery q(db);
    RunSql(q, QStringLiteral("INSERT INTO GLADEMARK_VERSION (USER_VERSION) VALUES (:V)"), {{QStringLiteral("V"), version}});
}

RegisterCopy::Report RegisterCopy::copy(const QString &from, const QString &to)
{
    const bool toFile = !IsServerLocation(to);
    // exists() follows links and is false for a dangling one, so the link itself is tested too.
    if (toFile && (QFileInfo::exists(to) || QFileInfo(to).isSymLink()))
        throw AppError(QStringLiteral("Файл базы данных уже существует: %1").arg(QDir::toNativeSeparators(to)));
    if (!toFile && !IsServerLocation(from) && !QFileInfo::exists(from))
        throw AppError(QStringLiteral("Файл базы данных не найден: %1").arg(QDir::toNativeSeparators(from)));

    Report report;
    // Set after createEmpty() returns, so the cleanup below cannot delete a file that was there
    // before.
    bool madeFile = false;
    try {
        Connection source(from);
        const int version = History::VersionOf(source.db());
        const QStringList tables = tablesOf(source.db());
        if (!tables.contains(QStringLiteral("INSPECTIONS")))
            throw AppError(QStringLiteral("В базе данных %1 нет таблиц программы").arg(from));
        if (toFile) {
            DatabaseCreator::createEmpty(to, version);
            madeFile = true;
        }
        Connection target(to);
        QSqlDatabase &db = target.db();
        if (!db.transaction())
            throw AppError(SqlErrorText(db.lastError()));
        try {
            const QStringList present = tablesOf(db);
            if (present.isEmpty() && !toFile)
                createServerSchema(db, version);
            if (!toFile)
                History::DropServerTriggers(db); // copied rows are no writes of anyone's
            // Every table is checked before the first row is written, so a target that already
            // holds data is refused without a single insert.
            for (const QString &table : tables) {
                if (!tablesOf(db).contains(table))
                    throw AppError(QStringLiteral("В базе данных назначения нет таблицы %1").arg(table));
                QSqlQuery any(db);
                RunSql(any, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(QuotedName(db, table)));
                if (any.next())
                    throw AppError(QStringLiteral("В базе данных назначения уже есть данные (таблица %1)").arg(table));
            }
            for (const QString &table : tables) {
                const QSqlRecord columns = source.db().record(CatalogName(source.db(), table));
                QStringList names;
                QStringList marks;
                // The insert names its columns, but checksum() hashes SELECT * on each side, so
                // the target's columns must stand in the source's order as well for the values to
                // match.
                for (int i = 0; i < columns.count(); ++i) {
                    names << QuotedName(db, columns.fieldName(i));
                    marks << QStringLiteral("?");
                }
                QSqlQuery insert(db);
                if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(QuotedName(db, table), names.join(QLatin1Char(',')),
                                             marks.join(QLatin1Char(',')))))
                    throw AppError(SqlErrorText(insert.lastError()));
                QSqlQuery read(source.db());
                read.setForwardOnly(true);
                RunSql(read, QStringLiteral("SELECT * FROM %1").arg(QuotedName(source.db(), table)));
                while (read.next()) {
                    for (int i = 0; i < columns.count(); ++i)
                        insert.bindValue(i, read.value(i));
                    ExecSql(insert);
                }
                qint64 sourceRows = 0;
                qint64 copiedRows = 0;
                // Both sides are read back from their databases, so the comparison also catches
                // values changed by a driver or a column type during the insert.
                const QByteArray expected = checksum(source.db(), table, sourceRows);
                const QByteArray copied = checksum(db, table, copiedRows);
                if (sourceRows != copiedRows)
                    throw AppError(QStringLiteral("Таблица %1: скопировано строк %2 из %3")
                                       .arg(table).arg(copiedRows).arg(sourceRows));
                if (expected != copied)
                    throw AppError(QStringLiteral("Таблица %1: скопированные значения не совпадают с исходными").arg(table));
                report.tables << table;
                report.rows += copiedRows;
            }
            // These come last: triggers active during the copy would add entries for the copied
            // rows, and the numbering can go on only from keys already there. A target without the
            // table skips both.
            if (!toFile && tablesOf(db).contains(QStringLiteral("HISTORY"))) {
                History::InstallServerTriggers(db);
                History::SyncServerSequence(db);
            }
            if (!db.commit())
                throw AppError(SqlErrorText(db.lastError()));
        } catch (...) {
            db.rollback();
            throw;
        }
    } catch (...) {
        // Unwinding has already closed both connections here, so the file is no longer held open
        // by them when it is removed.
        if (madeFile)
            DatabaseCreator::removeFiles(to);
        throw;
    }
    return report;
}
