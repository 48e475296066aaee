/*
 * Keeps a journal of row changes in HISTORY and brings deleted inspections and cuts back from it.
 * The entries are written by database triggers: on a file they are temporary and belong to one
 * connection, so Attach has to run on each connection that records; on the server they are
 * permanent and Upgrade installs them. Upgrade must have made the HISTORY table before the
 * triggers fire. Rows deleted in one transaction share a tag, and Restore uses that tag to find
 * the child rows that went with their parent.
 */
#include "db/History.h"

#include "db/DataList.h"
#include "db/DatabaseCreator.h"
#include "db/Engine.h"
#include "db/RegisterCopy.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "foundation/Errors.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace History {

namespace {

// The one-row table the file's triggers take the writer's names from; the
// transaction tag changes with every outermost transaction (Transaction.cpp).
const QString kWho = QStringLiteral("GLADEMARK_WHO");

struct Writer {
    QString login;
    QString computer;
};

// Connections that record on a file, by connection name.
QHash<QString, Writer> &attached()
{
    // One map for the whole process, built at first use. Attach adds a connection and Detach takes
    // it out; NewTransaction and DropOlderThan look it up.
    static QHash<QString, Writer> names;
    return names;
}

void exec(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds = {})
{
    QSqlQuery q(db);
    RunSql(q, sql, binds);
}

// Statements with no outside values whose text QtSql must not look into for
// placeholders (the server's function body has ':=' and '::').
void execPlain(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw AppError(SqlErrorText(q.lastError()));
}

// Column names are pasted into the trigger text inside both single and double quotes and cannot be
// bound as values. Limiting them to ASCII letters, digits and underscores means no name can end a
// quote early.
bool plainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    RunSql(q, QStringLiteral("SELECT name FROM pragma_table_info(:T)"), {{QStringLiteral("T"), table}});
    QStringList names;
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (!plainName(name))
            throw AppError(QStringLiteral("Недопустимое имя столбца %1 в таблице %2").arg(name, table));
        names << name;
    }
    return names;
}

bool hasHistoryTable(const QSqlDatabase &db)
{
    return RegisterCopy::tablesOf(db).contains(QStringLiteral("HISTORY"));
}

// Local time as text, year first and each part of fixed width, so comparing two stamps as text
// compares them in time. DropOlderThan depends on that, and the server function writes the same
// format.
const QString kStampSqlite = QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')");
const QString kInsertHead = QStringLiteral(
    "INSERT INTO HISTORY (STAMP, LOGIN, COMPUTER, TABLE_NAME, ROW_KEY, KIND, VALUES_JSON, TX) VALUES (");

// The file's triggers for one table, written from its columns: the whole row
// for an insert or delete, the changed columns with old and new values for an
// update (an update that changes nothing leaves no entry).
QStringList sqliteTriggers(const QString &table, const QString &key, const QStringList &columns)
{
    // These fragments follow the column order of kInsertHead: LOGIN, COMPUTER and TABLE_NAME here,
    // TX at the very end. The names are looked up when the trigger fires, so a new tag in the
    // one-row table takes effect without making the triggers again.
    const QString who = QStringLiteral("(SELECT LOGIN FROM %1), (SELECT COMPUTER FROM %1), '%2', ")
                            .arg(kWho, table);
    const QString tx = QStringLiteral(", (SELECT TX FROM %1));").arg(kWho);
    auto wholeRow = [&](const QString &row) {
        QStringList pairs;
        // For columns A and B of NEW this gives json_object('A', NEW."A", 'B', NEW."B").
        for (const QString &c : columns)
            pairs << QStringLiteral("'%1', %2.\"%1\"").arg(c, row);
        return QStringLiteral("json_object(%1)").arg(pairs.join(QStringLiteral(", ")));
    };
    QStringList changed;
    QStringList parts;
    for (const QString &c : columns) {
        // IS NOT treats NULL as a value: NULL to 5 counts as a change and NULL to NULL does not,
        // where <> would give NULL in both cases.
        changed << QStringLiteral("OLD.\"%1\" IS NOT NEW.\"%1\"").arg(c);
        // Each changed column adds a piece with a leading comma, and substr(…, 2) below cuts off
        // the first one. With A going from 1 to 2, B unchanged and C from NULL to 'x', the pieces
        // ,"A":[1,2] and ,"C":[null,"x"] become {"A":[1,2],"C":[null,"x"]}. The WHEN clause makes
        // sure there is at least one piece.
        parts << QStringLiteral("CASE WHEN OLD.\"%1\" IS NOT NEW.\"%1\" THEN ',\"%1\":' || json_array(OLD.\"%1\", "
                                "NEW.\"%1\") ELSE '' END")
                     .arg(c);
    }
    const QString on = QStringLiteral("ON main.\"%1\"").arg(table);
    const QString name = QStringLiteral("GLADEMARK_HISTORY_%1_").arg(table);
    // An insert or update is filed under the NEW key, a delete under the OLD one, as each has only
    // that row or needs its present key. The kinds 1, 2 and 3 are stored in the entries, and
    // deletedWith asks for 3 literally, so they must not be renumbered.
    return {
        QStringLiteral("CREATE TEMP TRIGGER %1I AFTER INSERT %2 BEGIN %3%4, %5NEW.\"%6\", 1, %7%8 END")
            .arg(name, on, kInsertHead, kStampSqlite, who, key, wholeRow(QStringLiteral("NEW")), tx),
        QStringLiteral("CREATE TEMP TRIGGER %1U AFTER UPDATE %2 WHEN %3 BEGIN %4%5, %6NEW.\"%7\", 2, "
                       "'{' || substr(%8, 2) || '}'%9 END")
            .arg(name, on, changed.join(QStringLiteral(" OR ")), kInsertHead, kStampSqlite, who, key,
                 parts.join(QStringLiteral(" || ")), tx),
        QStringLiteral("CREATE TEMP TRIGGER %1D AFTER DELETE %2 BEGIN %3%4, %5OLD.\"%6\", 3, %7%8 END")
            .arg(name, on, kInsertHead, kStampSqlite, who, key, wholeRow(QStringLiteral("OLD")), tx),
    };
}

// One function serves all the tables; TG_ARGV[0] is the key column's name in lower case, as
// to_jsonb spells it. Column names are raised to upper case so that entries read like those of a
// file: area going from 5 to 7 is kept as {"AREA": [5, 7]}. With no changed column
// jsonb_object_agg yields NULL, and no entry is written. The login is the database role, and the
// computer is empty if the session never set it.
const QString kServerFunction = QStringLiteral(R"(
CREATE OR REPLACE FUNCTION glademark_history() RETURNS trigger LANGUAGE plpgsql AS $body$
DECLARE
  o jsonb;
  n jsonb;
  d jsonb;
  k integer;
  rowkey bigint;
BEGIN
  IF TG_OP = 'INSERT' THEN
    n := to_jsonb(NEW);
    k := 1;
    rowkey := (n ->> TG_ARGV[0])::bigint;
    SELECT jsonb_object_agg(upper(e.key), e.value) INTO d FROM jsonb_each(n) e;
  ELSIF TG_OP = 'UPDATE' THEN
    o := to_jsonb(OLD);
    n := to_jsonb(NEW);
    k := 2;
    rowkey := (n ->> TG_ARGV[0])::bigint;
    SELECT jsonb_object_agg(upper(e.key), jsonb_build_array(o -> e.key, e.value)) INTO d
      FROM jsonb_each(n) e WHERE (o -> e.key) IS DISTINCT FROM e.value;
    IF d IS NULL THEN
      RETURN NULL;
    END IF;
  ELSE
    o := to_jsonb(OLD);
    k := 3;
    rowkey := (o ->> TG_ARGV[0])::bigint;
    SELECT jsonb_object_agg(upper(e.key), e.value) INTO d FROM jsonb_each(o) e;
  END IF;
  INSERT INTO history (stamp, login, computer, table_name, row_key, kind, values_json, tx)
  VALUES (to_char(now(), 'YYYY-MM-DD HH24:MI:SS'), current_user,
          coalesce(current_setting('glademark.computer', true), ''), upper(TG_TABLE_NAME), rowkey, k,
          d::text, txid_current());
  RETURN NULL;
END
$body$)");

// Drops the table's history trigger where it has one (quietly: the server
// would tell of every one that is missing).
void dropServerTrigger(const QSqlDatabase &db, const QString &table)
{
    // to_regclass gives NULL for a table that does not exist, so the query finds nothing and no
    // DROP is sent.
    QSqlQuery q(db);
    RunSql(q, QStringLiteral("SELECT 1 FROM pg_trigger WHERE tgname = 'glademark_history' AND tgrelid = to_regclass(:T)"),
           {{QStringLiteral("T"), table.toLower()}});
    if (q.next())
        execPlain(db, QStringLiteral("DROP TRIGGER glademark_history ON %1").arg(table.toLower()));
}

// Turns a kept JSON value back into one the column accepts. A missing or null value becomes a NULL
// of the column's type, and a boolean becomes 1 or 0. Numbers pass through a double, so whole
// numbers are exact up to 2^53; for integer columns they are bound as integers.
QVariant jsonToColumn(const QJsonValue &v, const QSqlField &field)
{
    if (v.isNull() || v.isUndefined())
        return QVariant(field.metaType());
    if (v.isDouble()) {
        const int type = field.metaType().id();
        if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::ULongLong
            || type == QMetaType::UInt)
            return qint64(v.toDouble());
        return v.toDouble();
    }
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    return v.toString();
}


// The column order is a contract: entryOf reads positions 0 to 7 and Restore reads the tag at 8. A
// new column belongs at the end.
const QString kEntryColumns =
    QStringLiteral("SELECT ID_HISTORY, STAMP, LOGIN, COMPUTER, TABLE_NAME, ROW_KEY, KIND, VALUES_JSON, TX FROM HISTORY ");

// Key 0 stands for "refers to nothing", which is also what numberIn returns for an absent value,
// so it is answered without a query.
bool rowExists(const QSqlDatabase &db, const QString &table, qint64 key)
{
    if (key == 0)
        return false;
    QSqlQuery q(db);
    // Table and key names from the program's own list.
    RunSql(q, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :K").arg(QuotedName(db, table), QuotedName(db, KeyOf(table))),
           {{QStringLiteral("K"), key}});
    return q.next();
}

// On an empty table MAX is NULL, which reads as 0 and gives key 1; with keys 3 and 8 the result is
// 9.
qint64 nextKey(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    RunSql(q, QStringLiteral("SELECT MAX(%1) FROM %2").arg(QuotedName(db, KeyOf(table)), QuotedName(db, table)));
    return q.next() ? q.value(0).toLongLong() + 1 : 1;
}

// Inserts a row kept by a delete entry, with `key` as its key.
void insertRow(const QSqlDatabase &db, const QString &table, const QJsonObject &row, qint64 key)
{
    // The table's present columns lead, not the entry's. A kept value whose column is gone is
    // dropped, and a column the entry does not know is left out of the INSERT and takes its
    // default.
    const QSqlRecord fields = db.record(CatalogName(db, table));
    QStringList names;
    QStringList marks;
    QVariantList values;
    const QString keyName = KeyOf(table);
    for (int i = 0; i < fields.count(); ++i) {
        const QSqlField field = fields.field(i);
        const QString upper = field.name().toUpper();
        // The key comes from the argument and not from the kept row, because restoreChildren may
        // have chosen another one. Names are compared in upper case since the server reports them
        // in lower case.
        if (upper == keyName) {
            names << QuotedName(db, keyName);
            marks << QStringLiteral("?");
            values << key;
        } else if (row.contains(upper)) {
            names << QuotedName(db, upper);
            marks << QStringLiteral("?");
            values << jsonToColumn(row.value(upper), field);
        }
    }
    QSqlQuery q(db);
    RunPositional(q,
                  QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QuotedName(db, table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                  values);
}

// Tells other workstations of a changed row with a payload such as "CUTS 42". PostgreSQL delivers
// notifications at commit, so a restore that is rolled back announces nothing. On a file this does
// nothing.
void announce(const QSqlDatabase &db, const QString &table, qint64 key)
{
    if (EngineOf(db) != TEngine::Postgres)
        return;
    exec(db, QStringLiteral("SELECT pg_notify(:CHANNEL, :PAYLOAD)"),
         {{QStringLiteral("CHANNEL"), ChangeChannel}, {QStringLiteral("PAYLOAD"), table + QLatin1Char(' ') + QString::number(key)}});
}

// The rows of `child` deleted in the same transaction as the entry's row and
// pointing at it by `parentColumn`, oldest first.
QList<QJsonObject> deletedWith(const QSqlDatabase &db, const Entry &entry, const QVariant &tx, const QString &child,
                               const QString &parentColumn)
{
    // Without a tag there is no telling which rows went together, so none are returned. Otherwise,
    // if violations were deleted as entries 11 and 12 and their inspection as 13 under one tag,
    // restoring 13 finds 11 and 12. Login and computer are compared too, which narrows a chance
    // match of the file's random tags.
    QList<QJsonObject> rows;
    if (tx.isNull())
        return rows;
    QSqlQuery q(db);
    RunSql(q,
           kEntryColumns
               + QStringLiteral("WHERE TABLE_NAME = :T AND KIND = 3 AND TX = :TX AND LOGIN = :L AND COMPUTER = :C "
                                "AND ID_HISTORY < :ID ORDER BY ID_HISTORY"),
           {{QStringLiteral("T"), child},
            {QStringLiteral("TX"), tx},
            {QStringLiteral("L"), entry.login},
            {QStringLiteral("C"), entry.computer},
            {QStringLiteral("ID"), entry.id}});
    while (q.next()) {
        const Entry e = EntryFrom(q);
        // The parent's key lies inside the JSON text, so it is compared here after reading and not
        // in the query. This keeps out children of another parent deleted in the same transaction.
        if (qint64(e.values.value(parentColumn).toDouble()) == entry.key)
            rows << e.values;
    }
    return rows;
}

// If violation 7 was deleted, its key is in use again and the highest key is 9, the row comes back
// as 10. Each row is inserted before the next is checked, so a second clash gets 11.
void restoreChildren(const QSqlDatabase &db, const QList<QJsonObject> &rows, const QString &table)
{
    const QString key = KeyOf(table);
    for (const QJsonObject &row : rows) {
        qint64 id = qint64(row.value(key).toDouble());
        // Nothing points at these rows: one whose key was given out again comes back under a new one.
        if (rowExists(db, table, id))
            id = nextKey(db, table);
        insertRow(db, table, row, id);
        announce(db, table, id);
    }
}

// An absent, null or non-numeric value gives 0, which the callers take as no reference.
qint64 numberIn(const QJsonObject &row, const QString &column)
{
    return qint64(row.value(column).toDouble());
}

} // namespace

QString KindText(int kind)
{
    switch (kind) {
    case Made:
        return QStringLiteral("создание");
    case Changed:
        return QStringLiteral("изменение");
    case Deleted:
        return QStringLiteral("удаление");
    default:
        return QString::number(kind);
    }
}

// This list decides which tables are recorded on both engines. A table added here is picked up on
// a file at the next Attach, but on the server only when InstallServerTriggers runs again. Names
// are in upper case, and KeyOf compares them exactly.
const QList<Table> &Tables()
{
    static const QList<Table> tables{
        {QStringLiteral("CUTS"), QStringLiteral("ID_CUT")},
        {QStringLiteral("CLEANING"), QStringLiteral("ID_CLEANING")},
        {QStringLiteral("INSPECTIONS"), QStringLiteral("ID_INSPECTION")},
        {QStringLiteral("VIOLATIONS"), QStringLiteral("ID_VIOLATION")},
        {QStringLiteral("USERS"), QStringLiteral("ID_USER")},
        {QStringLiteral("USERPERSONS"), QStringLiteral("ID_USERPERSON")},
        {QStringLiteral("POWERS"), QStringLiteral("ID_POFATTORNEY")},
        {QStringLiteral("PERSONS"), QStringLiteral("ID_PERSON")},
        {QStringLiteral("POSTS"), QStringLiteral("ID_POST")},
    };
    return tables;
}

QString KeyOf(const QString &table)
{
    for (const Table &t : Tables())
        if (t.name == table)
            return t.key;
    throw AppError(QStringLiteral("Таблица %1 не ведет историю изменений").arg(table));
}

int VersionOf(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    RunSql(q, EngineOf(db) == TEngine::Postgres ? QStringLiteral("SELECT USER_VERSION FROM GLADEMARK_VERSION")
                                                : QStringLiteral("PRAGMA user_version"));
    return q.next() ? q.value(0).toInt() : 0;
}

bool NeedsUpgrade(const QSqlDatabase &db)
{
    // A database without the program's tables is no register: it is never changed.
    return VersionOf(db) < Version && RegisterCopy::tablesOf(db).contains(QStringLiteral("INSPECTIONS"));
}

// The table, the server's triggers and the version number are committed together, with the number
// set last. An existing HISTORY table is kept with its entries. A file gets no triggers here,
// since they live only as long as a connection; Attach makes them.
void Upgrade(QSqlDatabase &db)
{
    if (!NeedsUpgrade(db))
        return;
    const bool server = EngineOf(db) == TEngine::Postgres;
    TTransaction tx(db);
    if (!hasHistoryTable(db)) {
        if (server) {
            CreateServerTable(db);
        } else {
            for (const QString &statement : DatabaseCreator::splitStatements(DatabaseCreator::script(QStringLiteral("history.sql"))))
                execPlain(db, statement);
        }
    }
    if (server) {
        InstallServerTriggers(db);
        exec(db, QStringLiteral("UPDATE GLADEMARK_VERSION SET USER_VERSION = :V"), {{QStringLiteral("V"), Version}});
    } else {
        // The pragma takes no bound value; the number is the program's own.
        execPlain(db, QStringLiteral("PRAGMA user_version = %1").arg(Version));
    }
    tx.commit();
}

// BY DEFAULT lets an INSERT bring its own id_history, as a copy of existing entries would need.
// Such inserts do not advance the counter, which is what SyncServerSequence is for.
void CreateServerTable(QSqlDatabase &db)
{
    for (const QString &statement : RegisterCopy::serverStatements(QStringLiteral("history.sql")))
        execPlain(db, statement);
    // Entries are numbered by the server, so workstations writing at once never take one number.
    execPlain(db, QStringLiteral("ALTER TABLE history ALTER COLUMN id_history ADD GENERATED BY DEFAULT AS IDENTITY"));
}

// The function has to exist before a trigger can name it. Dropping each trigger first lets this
// run repeatedly and leaves one per table. The key's name goes in lower case because the function
// looks it up among to_jsonb's names.
void InstallServerTriggers(QSqlDatabase &db)
{
    execPlain(db, kServerFunction);
    for (const Table &t : Tables()) {
        dropServerTrigger(db, t.name);
        execPlain(db, QStringLiteral("CREATE TRIGGER glademark_history AFTER INSERT OR UPDATE OR DELETE ON %1 "
                                     "FOR EACH ROW EXECUTE FUNCTION glademark_history('%2')")
                          .arg(t.name.toLower(), t.key.toLower()));
    }
}

// Only the triggers go; the function stays, and InstallServerTriggers brings recording back.
void DropServerTriggers(QSqlDatabase &db)
{
    const QStringList present = RegisterCopy::tablesOf(db);
    for (const Table &t : Tables())
        if (present.contains(t.name))
            dropServerTrigger(db, t.name);
}

void SyncServerSequence(QSqlDatabase &db)
{
    // The last argument, false, makes the given value itself the next number: with a highest entry
    // of 41 the next is 42, and in an empty table it is 1.
    execPlain(db, QStringLiteral("SELECT setval(pg_get_serial_sequence('history', 'id_history'), "
                                 "COALESCE((SELECT MAX(id_history) FROM history), 0) + 1, false)"));
}

void Attach(QSqlDatabase &db, const QString &login, const QString &computer)
{
    if (EngineOf(db) == TEngine::Postgres) {
        // The false makes the setting last for the session and not just the transaction. The login
        // argument is not used on the server, where the function writes current_user.
        exec(db, QStringLiteral("SELECT set_config('glademark.computer', :C, false)"), {{QStringLiteral("C"), computer}});
        return;
    }
    execPlain(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (LOGIN TEXT, COMPUTER TEXT, TX INTEGER)").arg(kWho));
    // Emptying the table before the insert keeps it at one row when a connection is attached again
    // under other names.
    execPlain(db, QStringLiteral("DELETE FROM temp.%1").arg(kWho));
    exec(db, QStringLiteral("INSERT INTO temp.%1 (LOGIN, COMPUTER, TX) VALUES (:L, :C, random())").arg(kWho),
         {{QStringLiteral("L"), login}, {QStringLiteral("C"), computer}});
    // The triggers are created without IF NOT EXISTS, so those of an earlier Attach have to go
    // first. This also makes them match the table's present columns.
    Detach(db);
    for (const Table &t : Tables()) {
        const QStringList columns = columnsOf(db, t.name);
        if (columns.isEmpty())
            continue; // a damaged file without the table: nothing can be written there anyway
        for (const QString &statement : sqliteTriggers(t.name, t.key, columns))
            execPlain(db, statement);
    }
    // Entered last, because Detach above removes the connection's name and a failure while
    // creating triggers should not leave it listed.
    attached().insert(db.connectionName(), {login, computer});
}

// May be called on a connection that was never attached, as each DROP tolerates a missing trigger.
// The one-row table stays, and a later Attach reuses it.
void Detach(QSqlDatabase &db)
{
    if (EngineOf(db) == TEngine::Postgres)
        return;
    for (const Table &t : Tables())
        for (const QString &suffix : {QStringLiteral("I"), QStringLiteral("U"), QStringLiteral("D")})
            execPlain(db, QStringLiteral("DROP TRIGGER IF EXISTS temp.GLADEMARK_HISTORY_%1_%2").arg(t.name, suffix));
    attached().remove(db.connectionName());
}

// Gives the rows written from here on a new tag, so that deletedWith does not join deletions of
// different transactions. A connection that is not attached may lack the one-row table, hence the
// check; on the server txid_current() changes by itself.
void NewTransaction(const QSqlDatabase &db)
{
    if (EngineOf(db) != TEngine::Sqlite || !attached().contains(db.connectionName()))
        return;
    execPlain(db, QStringLiteral("UPDATE temp.%1 SET TX = random()").arg(kWho));
}

QString CurrentLogin()
{
    // The first variable that is set and not empty wins. If nothing names the user, the result is
    // an empty string and not an error.
    for (const char *name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
#ifdef Q_OS_UNIX
    // A service or a shell started without a login has no such variables.
    if (const passwd *user = getpwuid(geteuid()))
        return QString::fromLocal8Bit(user->pw_name);
#endif
    return QString();
}

QString CurrentComputer()
{
    return QSysInfo::machineHostName();
}

// Deletes the entries stamped strictly before the given text and returns their number. The
// deletion and the entry that tells of it share one transaction. HISTORY is not in Tables(), so no
// trigger sees the deletion and the entry has to be written by hand.
int DropOlderThan(QSqlDatabase &db, const QString &before)
{
    TTransaction tx(db);
    QSqlQuery q(db);
    RunSql(q, QStringLiteral("DELETE FROM HISTORY WHERE STAMP < :BEFORE"), {{QStringLiteral("BEFORE"), before}});
    const int dropped = q.numRowsAffected();
    // With nothing dropped no entry is written. Otherwise it is a delete entry for table HISTORY
    // with key 0, holding the limit and the count, which CanRestore turns down.
    if (dropped > 0) {
        const QString values = QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("BEFORE"), before}, {QStringLiteral("COUNT"), dropped}})
                .toJson(QJsonDocument::Compact));
        if (EngineOf(db) == TEngine::Postgres) {
            exec(db,
                 kInsertHead
                     + QStringLiteral("to_char(now(), 'YYYY-MM-DD HH24:MI:SS'), current_user, "
                                      "coalesce(current_setting('glademark.computer', true), ''), 'HISTORY', 0, 3, "
                                      ":V, txid_current())"),
                 {{QStringLiteral("V"), values}});
        } else {
            // A connection that was not attached has no stored names, so the process's own login
            // and computer stand in.
            const Writer who = attached().value(db.connectionName(), {CurrentLogin(), CurrentComputer()});
            exec(db, kInsertHead + kStampSqlite + QStringLiteral(", :L, :C, 'HISTORY', 0, 3, :V, NULL)"),
                 {{QStringLiteral("L"), who.login}, {QStringLiteral("C"), who.computer}, {QStringLiteral("V"), values}});
        }
    }
    tx.commit();
    return dropped;
}

namespace {

// A query's current row and a model's record read alike.
template <class Row>
Entry entryOf(const Row &r)
{
    // Reads by position, so the row must come from a SELECT with kEntryColumns' order. Text that
    // is not a JSON object leaves the values empty instead of failing.
    Entry e;
    e.id = r.value(0).toLongLong();
    e.stamp = r.value(1).toString();
    e.login = r.value(2).toString();
    e.computer = r.value(3).toString();
    e.table = r.value(4).toString();
    e.key = r.value(5).toLongLong();
    e.kind = r.value(6).toInt();
    e.values = QJsonDocument::fromJson(r.value(7).toString().toUtf8()).object();
    return e;
}

} // namespace

Entry EntryFrom(const QSqlQuery &q)
{
    return entryOf(q);
}

Entry EntryFrom(const QSqlRecord &r)
{
    return entryOf(r);
}

// Newest entry first. The result is read once from start to end, so forward-only spares the driver
// from keeping rows already passed.
QList<Entry> EntriesOf(const QSqlDatabase &db, const QString &table, qint64 key)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    RunSql(q, kEntryColumns + QStringLiteral("WHERE TABLE_NAME = :T AND ROW_KEY = :K ORDER BY ID_HISTORY DESC"),
           {{QStringLiteral("T"), table}, {QStringLiteral("K"), key}});
    QList<Entry> entries;
    while (q.next())
        entries << EntryFrom(q);
    return entries;
}

Entry EntryById(const QSqlDatabase &db, qint64 id)
{
    QSqlQuery q(db);
    RunSql(q, kEntryColumns + QStringLiteral("WHERE ID_HISTORY = :ID"), {{QStringLiteral("ID"), id}});
    if (!q.next())
        throw AppError(QStringLiteral("Запись журнала изменений не найдена."));
    return EntryFrom(q);
}

// Only these two tables qualify because Restore knows the references to check and the children to
// bring back for them alone; another table needs a branch there as well.
bool CanRestore(const Entry &entry)
{
    return entry.kind == Deleted
           && (entry.table == QLatin1String("INSPECTIONS") || entry.table == QLatin1String("CUTS"));
}

// Checks first, then inserts the parent under its old key, then its children. The inserts are
// ordinary ones, so where triggers are active the restore is itself recorded as new entries.
void Restore(QSqlDatabase &db, qint64 entryId)
{
    QSqlQuery read(db);
    RunSql(read, kEntryColumns + QStringLiteral("WHERE ID_HISTORY = :ID"), {{QStringLiteral("ID"), entryId}});
    if (!read.next())
        throw AppError(QStringLiteral("Запись журнала изменений не найдена."));
    const Entry entry = EntryFrom(read);
    // The transaction tag is not part of what EntryFrom fills in, so it is taken from the row
    // before the query is closed.
    const QVariant tag = read.value(8);
    read.finish();
    if (!CanRestore(entry))
        throw AppError(QStringLiteral("Восстановить можно только удаленный акт освидетельствования или удаленную лесосеку."));

    TTransaction tx(db);
    if (entry.table == QLatin1String("INSPECTIONS")) {
        const QString lead = QStringLiteral("Акт освидетельствования не может быть восстановлен: ");
        // The old key must be free, as children and other entries refer to the row by it; unlike a
        // child, the parent is never given a new one.
        if (rowExists(db, QStringLiteral("INSPECTIONS"), entry.key))
            throw AppError(lead + QStringLiteral("в базе данных уже есть акт с тем же ключом записи (%1).").arg(entry.key));
        const qint64 cut = numberIn(entry.values, QStringLiteral("ID_CUT"));
        // An inspection must have its cut: a missing ID_CUT reads as 0, which rowExists denies, so
        // it is refused too. A user of 0 is let through below, as the row then names none.
        if (!rowExists(db, QStringLiteral("CUTS"), cut))
            throw AppError(lead + QStringLiteral("его лесосека удалена."));
        const qint64 user = numberIn(entry.values, QStringLiteral("ID_USER"));
        if (user != 0 && !rowExists(db, QStringLiteral("USERS"), user))
            throw AppError(lead + QStringLiteral("его лесопользователь удален."));
        insertRow(db, QStringLiteral("INSPECTIONS"), entry.values, entry.key);
        restoreChildren(db, deletedWith(db, entry, tag, QStringLiteral("VIOLATIONS"), QStringLiteral("ID_INSPECTION")),
                        QStringLiteral("VIOLATIONS"));
        // The restored inspection makes its cut inspected again. NULL needs its own test because
        // NULL <> 1 is not true, and a cut already marked is left untouched.
        exec(db, QStringLiteral("UPDATE CUTS SET INSPECTED = 1 WHERE ID_CUT = :C AND (INSPECTED IS NULL OR INSPECTED <> 1)"),
             {{QStringLiteral("C"), cut}});
        announce(db, QStringLiteral("INSPECTIONS"), entry.key);
        announce(db, QStringLiteral("CUTS"), cut);
    } else {
        const QString lead = QStringLiteral("Лесосека не может быть восстановлена: ");
        if (rowExists(db, QStringLiteral("CUTS"), entry.key))
            throw AppError(lead + QStringLiteral("в базе данных уже есть лесосека с тем же ключом записи (%1).").arg(entry.key));
        const qint64 user = numberIn(entry.values, QStringLiteral("ID_USER"));
        if (user != 0 && !rowExists(db, QStringLiteral("USERS"), user))
            throw AppError(lead + QStringLiteral("ее лесопользователь удален."));
        insertRow(db, QStringLiteral("CUTS"), entry.values, entry.key);
        // Only the cleaning rows return with a cut. Inspections deleted with it have entries of
        // their own and can be restored afterwards, once the cut they check for exists.
        restoreChildren(db, deletedWith(db, entry, tag, QStringLiteral("CLEANING"), QStringLiteral("ID_CUT")),
                        QStringLiteral("CLEANING"));
        announce(db, QStringLiteral("CUTS"), entry.key);
    }
    tx.commit();
}

} // namespace History
