// The schema, the reference rows, the sample register and the named
// statements, run on real database files made by DatabaseCreator.

#include "db/History.h"
#include "db/DatabaseCreator.h"
#include "db/SqlScripts.h"
#include "foundation/Errors.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// A connection of the test's own to one database file, removed with the object.
class Connection
{
public:
    // Opens the file under a fresh UUID name, because addDatabase with a name already in use
    // replaces the older connection. A path with no file yet is accepted, since SQLite makes the
    // file itself; userVersion depends on that. A failed open throws std::runtime_error with the
    // driver's text.
    explicit Connection(const QString &path)
        : FName(QStringLiteral("tst-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        db.setDatabaseName(path);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
    }
    ~Connection()
    {
        // The false argument fetches the handle without opening a closed connection. That handle
        // is a temporary, gone before removeDatabase runs; a query returned by run must be gone by
        // then as well.
        QSqlDatabase::database(FName, false).close();
        QSqlDatabase::removeDatabase(FName);
    }
    // A copy would share FName, and the first of the two destroyed would remove the connection
    // under the other.
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Every row of a statement, run as the program runs it: prepared, with
    // exactly the statement's placeholders bound.
    QList<QSqlRecord> select(const QString &sql, const QVariantMap &binds = {}) const
    {
        // The records are copied out, so the list stays usable after the query has ended and
        // released its statement.
        QSqlQuery query = run(sql, binds);
        QList<QSqlRecord> rows;
        while (query.next())
            rows << query.record();
        return rows;
    }

    // Returns the executed query standing before its first row, so the caller has to call next()
    // first. Binds are given by bare name, such as ID_CUT, and the colon is added here. Wrong
    // names, a failed prepare and a failed exec each throw std::runtime_error with the SQL in its
    // text. The query depends on the connection and must not outlive this object.
    QSqlQuery run(const QString &sql, const QVariantMap &binds = {}) const
    {
        QStringList names;
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            names << QLatin1Char(':') + it.key();
        QStringList expected = TestDatabase::placeholders(sql);
        // The map gives its names in key order, while the statement may use them in another, so
        // both lists are sorted and only the names themselves decide.
        names.sort();
        expected.sort();
        if (names != expected)
            throw std::runtime_error(("binds do not match the placeholders of: " + sql).toStdString());

        QSqlQuery query(QSqlDatabase::database(FName, false));
        // Rows are read once from first to last, so the driver need not keep them. The setting has
        // to be made before the statement is executed.
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw std::runtime_error((query.lastError().text() + " in: " + sql).toStdString());
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            query.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!query.exec())
            throw std::runtime_error((query.lastError().text() + " in: " + sql).toStdString());
        return query;
    }

private:
    QString FName;
};

// A file that cannot be opened gives an empty array, which compares equal to the content of an
// empty file. A caller that must tell the two apart needs a check of its own, as the folder
// listing in creatorRefusesExistingPath is.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives all matches rather than the first, so a caller can tell a lost row (size 0) from one
// doubled by a join (size 2 or more). A NULL key reads as 0 through toInt, so look only for keys
// other than 0.
QList<QSqlRecord> rowsWithKey(const QList<QSqlRecord> &rows, const QString &column, int key)
{
    QList<QSqlRecord> found;
    for (const QSqlRecord &row : rows)
        if (row.value(column).toInt() == key)
            found << row;
    return found;
}

// What a statement has to do to pass: Rows is a select giving at least one row, Affected changes
// at least one row, and Nothing succeeds without being a select.
enum class Expect { Rows, Affected, Nothing };

} // namespace

// Lets Expect be a column type of the test table. The macro has to stand at global scope, hence
// after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Expect)

class TestSqlScripts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitsScripts_data();
    void splitsScripts();

    void everyStatementRuns_data();
    void everyStatementRuns();

    void inspectionsListNamesEachColumnOnce();
    void inspectionsListJoins_data();
    void inspectionsListJoins();
    void inspectionsListKeepsOrphanedAct();

    void cutsListJoins_data();
    void cutsListJoins();

    void inUse_data();
    void inUse();
    void violationExists();

    void userVersion();
    void creatorRefusesExistingPath_data();
    void creatorRefusesExistingPath();

    void demoRegister_data();
    void demoRegister();

    void initdbFixedKeys_data();
    void initdbFixedKeys();
    void initdbCommandLine();
};

// The expected lists also fix the form of the result: no closing semicolons, no surrounding
// blanks, no comments, and quoted text exactly as written.
void TestSqlScripts::splitsScripts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");

    QTest::newRow("two statements") << "SELECT 1;\nSELECT 2;\n" << QStringList{"SELECT 1", "SELECT 2"};
    QTest::newRow("no final semicolon") << "SELECT 1" << QStringList{"SELECT 1"};
    // Three semicolons cut this text into four blank pieces, and none of them may come back as a
    // statement.
    QTest::newRow("empty statements skipped") << " ;;\n ; " << QStringList{};
    QTest::newRow("semicolon in a string") << "INSERT INTO T VALUES ('a;b');SELECT 2"
                                           << QStringList{"INSERT INTO T VALUES ('a;b')", "SELECT 2"};
    // The pair of quotes is SQL's way to write one quote inside a string, so the semicolon after
    // it is still text. The pair stays doubled in the result, because the statement is run as it
    // stands.
    QTest::newRow("doubled quote in a string") << "SELECT 'it''s; here';SELECT 2"
                                               << QStringList{"SELECT 'it''s; here'", "SELECT 2"};
    // The two dashes are inside a string here. Taking them for a comment would cut off the closing
    // quote and the rest of the statement.
    QTest::newRow("comment marker in a string") << "SELECT '-- not; a comment';"
                                                << QStringList{"SELECT '-- not; a comment'"};
    QTest::newRow("bracketed identifier") << "SELECT [a;b] FROM T;" << QStringList{"SELECT [a;b] FROM T"};
    QTest::newRow("quoted identifier") << "SELECT \"a;b\" FROM T;" << QStringList{"SELECT \"a;b\" FROM T"};
    // The semicolons inside both comments split nothing, and the comment after the last real
    // semicolon does not count as a further statement.
    QTest::newRow("line comment dropped") << "-- first; second\nSELECT 1; -- tail;\n"
                                          << QStringList{"SELECT 1"};
    QTest::newRow("block comment dropped") << "/* a; b */ SELECT 1; /* c; */" << QStringList{"SELECT 1"};
}

void TestSqlScripts::splitsScripts()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(DatabaseCreator::splitStatements(script), statements);
}

// Each row holds a statement, its binds and the kind of result expected. The binds must name
// exactly the placeholders of the SQL, since Connection::run throws on any difference; a statement
// that gains a parameter therefore needs its row changed here.
void TestSqlScripts::everyStatementRuns_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantMap>("binds");
    QTest::addColumn<Expect>("expect");

    // Short form for the selects. The name of the constant serves as the row name, so a failure
    // tells which statement broke.
    const auto rows = [](const char *name, const QString &sql, const QVariantMap &binds = {}) {
        QTest::newRow(name) << sql << binds << Expect::Rows;
    };
    // Keys name rows of the sample register: act 1 (on felling site 21, with
    // violations) by representative 1 under power 1; felling site 1 has
    // additional cleaning methods.
    rows("REGIONS_LIST", REGIONS_LIST);
    rows("DISTRICTS_LIST", DISTRICTS_LIST, {{"ID_REGION", 4}});
    rows("PLHO_LIST", PLHO_LIST);
    rows("FORESTRY_LIST", FORESTRY_LIST, {{"ID_PLHO", 4}});
    rows("SUBFORESTRY_LIST", SUBFORESTRY_LIST, {{"ID_FORESTRY", 61}});
    rows("CUTKIND_LIST", CUTKIND_LIST);
    rows("CUTTYPES_LIST", CUTTYPES_LIST);
    rows("ACCOUNTINGTYPES_LIST", ACCOUNTINGTYPES_LIST);
    rows("CLEANINGTYPE_LIST", CLEANINGTYPE_LIST);
    rows("USER_LIST", USER_LIST);
    rows("INSPECTIONTYPES_LIST", INSPECTIONTYPES_LIST);
    rows("NOTIFICATIONTYPE_LIST", NOTIFICATIONTYPE_LIST);
    rows("UNITS_LIST", UNITS_LIST);
    rows("VIOLATIONTYPES_LIST", VIOLATIONTYPES_LIST);
    rows("FRCONDITION_LIST", FRCONDITION_LIST);
    rows("FRPLACEMENT_LIST", FRPLACEMENT_LIST);
    rows("FRRELIABILITY_LIST", FRRELIABILITY_LIST);
    rows("FRMEASURE_LIST", FRMEASURE_LIST);
    rows("CQCLEANING_LIST", CQCLEANING_LIST);
    rows("CQSTATE_LIST", CQSTATE_LIST);
    rows("CQOFFER_LIST", CQOFFER_LIST);
    rows("ACTS_LIST", ACTS_LIST);
    rows("INSPECTIONS_LIST", INSPECTIONS_LIST);
    rows("CUTS_LIST", CUTS_LIST);
    rows("VIOLATIONS_LIST", VIOLATIONS_LIST, {{"ID_INSPECTION", 1}});
    rows("PERSONS_LIST", PERSONS_LIST);
    rows("USERPERSONS_LIST", USERPERSONS_LIST);
    rows("POWER_LIST", POWER_LIST, {{"ID_USERPERSON", 1}});
    rows("CLEANING_LIST", CLEANING_LIST, {{"ID_CUT", 1}});
    rows("CLEANING_SHORT_LIST", CLEANING_SHORT_LIST, {{"ID_CUT", 1}});
    rows("PERSON_IN_ACT", PERSON_IN_ACT, {{"ID_PERSON", 1}});
    rows("USERPERSON_IN_ACT", USERPERSON_IN_ACT, {{"ID_USERPERSON", 1}});
    rows("CUTS_MAXID", CUTS_MAXID);
    rows("ACTS_MAXID", ACTS_MAXID);
    rows("VIOLATION_MAXID", VIOLATION_MAXID);
    rows("CLEANING_MAXID", CLEANING_MAXID);
    rows("PERSONS_MAXID", PERSONS_MAXID);
    rows("POST_MAXID", POST_MAXID);
    rows("USERS_MAXID", USERS_MAXID);
    rows("USERPERSONS_MAXID", USERPERSONS_MAXID);
    rows("POWERS_MAXID", POWERS_MAXID);
    // Site 21 belongs to act 1, so the statement has something to find. For a key nobody refers
    // to, the in-use statements give no row, and this case would fail.
    rows("CUT_USED", CUT_USED, {{"IDCUT", 21}});
    rows("PERSON_USED", PERSON_USED, {{"IDPERSON", 1}});
    rows("POWER_USED", POWER_USED, {{"IDPOWER", 1}});
    rows("POST_USED", POST_USED, {{"IDPOST", 17}});
    rows("USERPERSON_USED", USERPERSON_USED, {{"IDUSERPERSON", 1}});
    rows("USERS_USED", USERS_USED, {{"IDUSER", 1}});
    rows("VIOLATION_EXISTS_SQL", VIOLATION_EXISTS_SQL, {{"ID_INSPECTION", 1}, {"ID_VIOLATIONTYPE", 6}});
    rows("USER_VERSION", USER_VERSION);
    // Affected needs something to delete, so the key must be a site that has additional cleaning
    // methods; the next row likewise needs an act with violations.
    QTest::newRow("DELETE_CLEANING") << DELETE_CLEANING << QVariantMap{{"ID_CUT", 1}} << Expect::Affected;
    QTest::newRow("DELETE_VIOLATIONS") << DELETE_VIOLATIONS << QVariantMap{{"ID_INSPECTION", 1}} << Expect::Affected;
    QTest::newRow("COMPRESS") << COMPRESS << QVariantMap{} << Expect::Nothing;
}

void TestSqlScripts::everyStatementRuns()
{
    QFETCH(QString, sql);
    QFETCH(QVariantMap, binds);
    QFETCH(Expect, expect);

    // A new sample register for every row, so what the two DELETE statements remove cannot be
    // missed by another statement.
    TestDatabase fixture(true);
    Connection db(fixture.path());
    // query is declared after db and so destroyed before it, which leaves no statement open when
    // the connection is removed.
    QSqlQuery query = db.run(sql, binds);
    switch (expect) {
    case Expect::Rows: {
        QVERIFY(query.isSelect());
        // An empty result fails as well: a join on the wrong column often runs without an error
        // and just finds nothing.
        QVERIFY2(query.next(), "the sample register should give at least one row");
        for (int i = 0; i < query.record().count(); ++i)
            QVERIFY2(!query.record().fieldName(i).isEmpty(), "every column has a name");
        break;
    }
    case Expect::Affected:
        // The driver gives -1 when it cannot tell the number, so asking for more than 0 rules that
        // out along with 0.
        QVERIFY(query.numRowsAffected() > 0);
        break;
    case Expect::Nothing:
        QVERIFY(!query.isSelect());
        break;
    }
}

// The joined tables share column names: acts and powers both have DATE, acts and sites both have
// TREES. Lookup by name in a QSqlRecord takes the first match, so a name given twice would hide
// the second column without any error. Only the record's column names are used, no row is fetched.
void TestSqlScripts::inspectionsListNamesEachColumnOnce()
{
    TestDatabase fixture(true);
    Connection db(fixture.path());
    const QSqlRecord record = db.run(INSPECTIONS_LIST).record();

    QSet<QString> names;
    for (int i = 0; i < record.count(); ++i) {
        // QSqlRecord finds fields without regard to case, so two names that differ only in case
        // would clash too.
        const QString name = record.fieldName(i).toUpper();
        QVERIFY2(!names.contains(name), qPrintable("column named twice: " + name));
        names.insert(name);
    }
    // Columns beyond these are allowed; the test fails only when one of these is missing or when
    // any name comes twice.
    const QStringList wanted = {
        "ID_INSPECTION", "ID_CUT", "DATE", "TREES", "DECISION", "ANNEXES", "COMPARTMENT", "STAND", "CUT",
        "PERMIT_NUMBER", "PERMIT_DATE", "AREA", "CUT_END", "FORWARD_END", "VOLUME", "VOLUMETIMBER", "VOLUMEBIG",
        "VOLUMEMED", "VOLUMESML", "VOLUMEFIREWOOD", "VOLUMEBRUSH", "AREAUNDER", "AMOUNTUNDER", "AREAHA",
        "AMOUNTPIECES", "FORWARD_DATE_DEF", "ID_CUTKIND", "REGION_NAME", "DISTRICT_NAME", "FORESTRY_NAME",
        "SUBFORESTRY_NAME", "TYPE_NAME", "CUTKIND_NAME", "CUT_TYPE", "USER_NAME", "NOTIFICATION_NAME",
        "ACCOUNTING_NAME", "CLEANING_TYPE", "POWER_NUMBER", "POWER_DATE", "FRC_NAME", "FRP_NAME", "FRR_NAME",
        "FRM_NAME", "CQC_NAME", "CQS_NAME", "CQO_NAME"};
    for (const QString &name : wanted)
        QVERIFY2(names.contains(name), qPrintable("missing column " + name));
}

// Each row names a column of the acts list, a direct query for the value it should show, and the
// key that inspectionsListJoins stores for it. Expected values are read from the tables and not
// written out here, so rewording a reference row breaks nothing. A key changed here has to be
// changed in the inserts as well.
void TestSqlScripts::inspectionsListJoins_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("lookup"); // the expected value, by the key :K
    QTest::addColumn<int>("key");

    // One act whose every reference key differs from the others, so a join on
    // the wrong column or table shows as a wrong or missing name.
    QTest::newRow("region") << "REGION_NAME" << "SELECT NAME FROM REGIONS WHERE ID_REGION = :K" << 2;
    QTest::newRow("district") << "DISTRICT_NAME" << "SELECT NAME FROM DISTRICTS WHERE ID_DISTRICT = :K" << 5;
    QTest::newRow("enterprise") << "FORESTRY_NAME" << "SELECT NAME FROM FORESTRES WHERE ID_FORESTRY = :K" << 11;
    QTest::newRow("forestry district") << "SUBFORESTRY_NAME"
                                       << "SELECT NAME FROM SUBFORESTRES WHERE ID_SUBFORESTRY = :K" << 212;
    QTest::newRow("inspection type") << "TYPE_NAME"
                                     << "SELECT NAME FROM INSPECTIONTYPES WHERE ID_INSPECTIONTYPE = :K" << 2;
    QTest::newRow("kind, short name") << "CUTKIND_NAME" << "SELECT SHORT_NAME FROM CUTKIND WHERE ID_CUTKIND = :K"
                                      << 9;
    QTest::newRow("felling method") << "CUT_TYPE" << "SELECT NAME FROM CUTTYPES WHERE ID_CUTTYPE = :K" << 3;
    QTest::newRow("forest user of the site") << "USER_NAME" << "SELECT NAME FROM USERS WHERE ID_USER = :K" << 8;
    QTest::newRow("notification") << "NOTIFICATION_NAME"
                                  << "SELECT NAME FROM NOTIFICATIONS WHERE ID_NOTIFICATION = :K" << 4;
    QTest::newRow("accounting") << "ACCOUNTING_NAME"
                                << "SELECT NAME FROM ACCOUNTINGTYPES WHERE ID_ACCOUNTINGTYPE = :K" << 5;
    // The reference table spells its key ID_CLEARINGTYPE, while the site refers to it through
    // ID_CLEANING.
    QTest::newRow("main cleaning") << "CLEANING_TYPE"
                                   << "SELECT NAME FROM CLEANINGTYPES WHERE ID_CLEARINGTYPE = :K" << 6;
    QTest::newRow("power number") << "POWER_NUMBER" << "SELECT NUMBER FROM POWERS WHERE ID_POFATTORNEY = :K" << 7;
    // Power 7 is dated 2024-05-06 and the act 2024-09-10, so a list that mixed up the two DATE
    // columns would fail here or in the act date row.
    QTest::newRow("power date") << "POWER_DATE" << "SELECT DATE FROM POWERS WHERE ID_POFATTORNEY = :K" << 7;
    QTest::newRow("undergrowth state") << "FRC_NAME" << "SELECT NAME FROM FRCONDITIONS WHERE ID_CONDITION = :K"
                                       << 3;
    QTest::newRow("undergrowth placement") << "FRP_NAME"
                                           << "SELECT NAME FROM FRPLACEMENTS WHERE ID_PLAICEMENT = :K" << 2;
    QTest::newRow("reliability") << "FRR_NAME" << "SELECT NAME FROM FRRELIABILITES WHERE ID_RELIABILITY = :K"
                                 << 1;
    QTest::newRow("measures") << "FRM_NAME" << "SELECT NAME FROM FRMEASURES WHERE ID_MEASURE = :K" << 4;
    QTest::newRow("cleaning quality") << "CQC_NAME" << "SELECT NAME FROM CQCLEANINGS WHERE ID_CQCLEANING = :K"
                                      << 1;
    QTest::newRow("stand state") << "CQS_NAME" << "SELECT NAME FROM CQSTATES WHERE ID_STATE = :K" << 3;
    QTest::newRow("proposal") << "CQO_NAME" << "SELECT NAME FROM CQOFFERS WHERE ID_OFFER = :K" << 4;
    QTest::newRow("site column") << "COMPARTMENT" << "SELECT COMPARTMENT FROM CUTS WHERE ID_CUT = :K" << 40;
    QTest::newRow("site kind key") << "ID_CUTKIND" << "SELECT ID_CUTKIND FROM CUTS WHERE ID_CUT = :K" << 40;
    QTest::newRow("act date, not the power's") << "DATE"
                                               << "SELECT DATE FROM INSPECTIONS WHERE ID_INSPECTION = :K" << 30;
    // The act has 3 trees and its site 12, so the value shows which table the column was taken
    // from.
    QTest::newRow("act trees, not the site's") << "TREES"
                                               << "SELECT TREES FROM INSPECTIONS WHERE ID_INSPECTION = :K" << 30;
}

// Stores one forest user, one power, one site and one act that refer to each other, then compares
// a single column of the acts list with the value looked up directly.
void TestSqlScripts::inspectionsListJoins()
{
    QFETCH(QString, column);
    QFETCH(QString, lookup);
    QFETCH(int, key);

    // Made without the sample rows, so the act inserted below is the only one in the list. The
    // reference tables are filled all the same, and the lookups depend on them.
    TestDatabase fixture;
    fixture.exec("INSERT INTO USERS (ID_USER, NAME) VALUES (8, 'ООО «Проба»')");
    fixture.exec("INSERT INTO POWERS (ID_POFATTORNEY, ID_USERPERSON, NUMBER, DATE, DATE_END) "
                 "VALUES (7, 1, '77/1', '2024-05-06 00:00:00', '2025-05-06 00:00:00')");
    fixture.exec("INSERT INTO CUTS (ID_CUT, ID_REGION, ID_DISTRICT, ID_FORESTRY, ID_SUBFORESTRY, COMPARTMENT, "
                 "ID_USER, ID_CUTKIND, ID_CUTTYPE, ID_ACCOUNTINGTYPE, ID_CLEANING, TREES) "
                 "VALUES (40, 2, 5, 11, 212, 'К-17', 8, 9, 3, 5, 6, 12)");
    fixture.exec("INSERT INTO INSPECTIONS (ID_INSPECTION, ID_CUT, DATE, ID_INSPECTIONTYPE, ID_NOTIFICATION, "
                 "ID_POWER, ID_FRCONDITION, ID_FRPLACEMENT, ID_FRRELIABILITY, ID_FRMEASURES, ID_QCLEANING, "
                 "ID_QSTATE, ID_QOFFER, TREES) "
                 "VALUES (30, 40, '2024-09-10 00:00:00', 2, 4, 7, 3, 2, 1, 4, 1, 3, 4, 3)");

    const QVariant expected = fixture.scalar(lookup, {{"K", key}});
    // If the key were missing from its table, the expected text would be empty, and so would the
    // text of a join that found nothing. The two would match and the case would pass without
    // testing anything, so this is checked first.
    QVERIFY(expected.isValid() && !expected.isNull());

    Connection db(fixture.path());
    const QList<QSqlRecord> rows = db.select(INSPECTIONS_LIST);
    // A join that matched two rows of some table would list the act twice.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(column).toString(), expected.toString());
}

// Deletes the site, the notification and the power that act 1 refers to, and expects the act to
// stay in the list with their columns NULL. An inner join to any of the three would drop the act
// instead.
void TestSqlScripts::inspectionsListKeepsOrphanedAct()
{
    TestDatabase fixture(true);
    // Act 1 of the sample register: felling site 21, notification 1, power 1.
    const int site = fixture.scalar("SELECT ID_CUT FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", 1}}).toInt();
    // The keys are read from the act and not written out, so the sample rows may change without
    // this test deleting the wrong records.
    const int means = fixture.scalar("SELECT ID_NOTIFICATION FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", 1}}).toInt();
    const int power = fixture.scalar("SELECT ID_POWER FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", 1}}).toInt();
    fixture.exec("DELETE FROM CUTS WHERE ID_CUT = :ID", {{"ID", site}});
    fixture.exec("DELETE FROM NOTIFICATIONS WHERE ID_NOTIFICATION = :ID", {{"ID", means}});
    fixture.exec("DELETE FROM POWERS WHERE ID_POFATTORNEY = :ID", {{"ID", power}});

    Connection db(fixture.path());
    const QList<QSqlRecord> rows = db.select(INSPECTIONS_LIST);
    // Any other act that shares the deleted notification or power has to stay listed too, so all
    // acts are counted and not just act 1.
    QCOMPARE(rows.size(), fixture.scalar("SELECT COUNT(*) FROM INSPECTIONS").toInt());
    const QList<QSqlRecord> act = rowsWithKey(rows, "ID_INSPECTION", 1);
    QCOMPARE(act.size(), 1);

    const QSqlRecord row = act.first();
    QCOMPARE(row.value("ID_CUT").toInt(), site); // the act's own column stays
    // The names from REGION_NAME to CLEANING_TYPE are reached through keys held by the site. They
    // vanish with it, although their own tables still have the rows.
    for (const char *name : {"COMPARTMENT", "PERMIT_NUMBER", "VOLUME", "REGION_NAME", "DISTRICT_NAME",
                             "FORESTRY_NAME", "SUBFORESTRY_NAME", "CUTKIND_NAME", "CUT_TYPE", "USER_NAME",
                             "ACCOUNTING_NAME", "CLEANING_TYPE", "NOTIFICATION_NAME", "POWER_NUMBER",
                             "POWER_DATE"})
        QVERIFY2(row.value(name).isNull(), name);
    // The inspection type and the undergrowth state hang on keys of the act itself, so losing the
    // site must not empty them.
    QVERIFY(!row.value("TYPE_NAME").toString().isEmpty());
    QVERIFY(!row.value("FRC_NAME").toString().isEmpty());
}

// Each row breaks one reference of site 7. False in listed marks a reference the list cannot do
// without, so the site drops out; true marks one that may be missing while the site stays.
// Changing the kind of a join in CUTS_LIST means changing this column.
void TestSqlScripts::cutsListJoins_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("listed");

    // A null value with a type, which is bound as SQL NULL: the site has no forest user at all,
    // unlike key 99, which points to a user who does not exist.
    const QVariant none(QMetaType::fromType<int>());
    QTest::newRow("no such method") << "ID_CUTTYPE" << QVariant(99) << false;
    QTest::newRow("no such enterprise") << "ID_FORESTRY" << QVariant(99) << false;
    QTest::newRow("no such forestry district") << "ID_SUBFORESTRY" << QVariant(99) << false;
    QTest::newRow("no such kind") << "ID_CUTKIND" << QVariant(99) << false;
    QTest::newRow("no such accounting method") << "ID_ACCOUNTINGTYPE" << QVariant(99) << false;
    QTest::newRow("no forest user") << "ID_USER" << none << true;
    QTest::newRow("no such forest user") << "ID_USER" << QVariant(99) << true;
    QTest::newRow("no such region") << "ID_REGION" << QVariant(99) << true;
    QTest::newRow("no such cleaning method") << "ID_CLEANING" << QVariant(99) << true;
}

void TestSqlScripts::cutsListJoins()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(bool, listed);

    TestDatabase fixture(true);
    // Counted before the change, so the size checked below shows that site 7 alone was lost and no
    // other site went with it or was doubled.
    const int before = fixture.scalar("SELECT COUNT(*) FROM CUTS").toInt();
    // Column names cannot be bound; this one comes from the table above.
    fixture.exec("UPDATE CUTS SET " + column + " = :V WHERE ID_CUT = :ID", {{"V", value}, {"ID", 7}});

    Connection db(fixture.path());
    const QList<QSqlRecord> rows = db.select(CUTS_LIST);
    QCOMPARE(rows.size(), listed ? before : before - 1);
    const QList<QSqlRecord> site = rowsWithKey(rows, "ID_CUT", 7);
    QCOMPARE(site.size(), listed ? 1 : 0);
    // A site that dropped out has no columns left to compare.
    if (!listed)
        return;

    const QSqlRecord row = site.first();
    const QVariantMap key{{"K", 7}};
    // In the two rows that take the forest user away, the direct query finds nothing, so the
    // expected text is empty, as the NULL name in the list is. The rows for region and cleaning
    // method show that the other joins still work.
    QCOMPARE(row.value("USER_NAME").toString(),
             fixture.scalar("SELECT USERS.NAME FROM CUTS, USERS WHERE USERS.ID_USER = CUTS.ID_USER AND ID_CUT = :K", key)
                 .toString());
    // This list gives the full NAME of the kind, while the acts list puts SHORT_NAME under the
    // same column name.
    QCOMPARE(row.value("CUTKIND_NAME").toString(),
             fixture.scalar("SELECT CUTKIND.NAME FROM CUTS, CUTKIND WHERE CUTKIND.ID_CUTKIND = CUTS.ID_CUTKIND "
                            "AND ID_CUT = :K", key)
                 .toString());
    QCOMPARE(row.value("TOLERANCE").toInt(),
             fixture.scalar("SELECT TOLERANCE FROM CUTS, ACCOUNTINGTYPES "
                            "WHERE ACCOUNTINGTYPES.ID_ACCOUNTINGTYPE = CUTS.ID_ACCOUNTINGTYPE AND ID_CUT = :K", key)
                 .toInt());
    // toInt turns NULL into 0, so the comparison above would also hold if both sides were missing.
    QVERIFY(row.value("TOLERANCE").toInt() > 0);
}

// Each row stores one record holding the key :K, which inUse binds to 5. True rows put it in a
// column the statement has to search. False rows put the same number in a column with another
// meaning, or in the record's own key, where it must not count as use. A new column that refers to
// one of these records needs a row here.
void TestSqlScripts::inUse_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("arrange"); // a row that holds the key :K somewhere
    QTest::addColumn<bool>("used");

    QTest::newRow("site in an act") << CUT_USED << "IDCUT"
                                    << "INSERT INTO INSPECTIONS (ID_INSPECTION, ID_CUT) VALUES (1, :K)" << true;
    // This stores act 5 on site 1. A statement that searched the act's key instead of its site
    // would wrongly report site 5 as used.
    QTest::newRow("site key is an act key") << CUT_USED << "IDCUT"
                                            << "INSERT INTO INSPECTIONS (ID_INSPECTION, ID_CUT) VALUES (:K, 1)"
                                            << false;
    // One row for each act column naming a staff member, so a column left out of PERSON_USED shows
    // up by name in the failure.
    for (const char *member : {"ID_CHAIRMAN", "ID_PERSON2", "ID_PERSON3", "ID_OTHERPERSON", "ID_DIRECTOR"})
        QTest::addRow("staff as %s", member)
            << PERSON_USED << "IDPERSON"
            << QStringLiteral("INSERT INTO INSPECTIONS (ID_INSPECTION, %1) VALUES (1, :K)").arg(member) << true;
    // Staff and representatives are numbered apart, so representative 5 in an act says nothing
    // about staff member 5.
    QTest::newRow("staff key is a representative") << PERSON_USED << "IDPERSON"
                                                   << "INSERT INTO INSPECTIONS (ID_INSPECTION, ID_USERPERSON) "
                                                      "VALUES (1, :K)"
                                                   << false;
    QTest::newRow("power in an act") << POWER_USED << "IDPOWER"
                                     << "INSERT INTO INSPECTIONS (ID_INSPECTION, ID_POWER) VALUES (1, :K)" << true;
    QTest::newRow("power key is a representative") << POWER_USED << "IDPOWER"
                                                   << "INSERT INTO INSPECTIONS (ID_INSPECTION, ID_USERPERSON) "
                                                      "VALUES (1, :K)"
                                                   << false;
    QTest::newRow("post of staff") << POST_USED << "IDPOST"
                                   << "INSERT INTO PERSONS (ID_PERSON, ID_FORESTRY, ID_POST) VALUES (1, 1, :K)"
                                   << true;
    // Posts are referred to from two tables, PERSONS and USERPERSONS, and either one alone is
    // enough to make a post used.
    QTest::newRow("post of a representative")
        << POST_USED << "IDPOST" << "INSERT INTO USERPERSONS (ID_USERPERSON, ID_USER, ID_POST) VALUES (1, 1, :K)"
        << true;
    // Enterprise 5 with post 1: the number stands in the neighbouring column of the same row.
    QTest::newRow("post key is an enterprise")
        << POST_USED << "IDPOST" << "INSERT INTO PERSONS (ID_PERSON, ID_FORESTRY, ID_POST) VALUES (1, :K, 1)"
        << false;
    QTest::newRow("representative in an act")
        << USERPERSON_USED << "IDUSERPERSON"
        << "INSERT INTO INSPECTIONS (ID_INSPECTION, ID_USERPERSON) VALUES (1, :K)" << true;
    QTest::newRow("representative holds a power")
        << USERPERSON_USED << "IDUSERPERSON"
        << "INSERT INTO POWERS (ID_POFATTORNEY, ID_USERPERSON) VALUES (1, :K)" << true;
    // Power 5 belongs to representative 1, so representative 5 is still free.
    QTest::newRow("representative key is a power")
        << USERPERSON_USED << "IDUSERPERSON" << "INSERT INTO POWERS (ID_POFATTORNEY, ID_USERPERSON) VALUES (:K, 1)"
        << false;
    // The representative's own record exists, but nothing refers to it. Counting it would make
    // every representative look used.
    QTest::newRow("representative row alone")
        << USERPERSON_USED << "IDUSERPERSON"
        << "INSERT INTO USERPERSONS (ID_USERPERSON, ID_USER, ID_POST) VALUES (:K, 1, 17)" << false;
    QTest::newRow("user has a representative")
        << USERS_USED << "IDUSER" << "INSERT INTO USERPERSONS (ID_USERPERSON, ID_USER, ID_POST) VALUES (1, :K, 17)"
        << true;
    // An act has a forest user column of its own besides the one of its site, so both are asked,
    // each in a separate row.
    QTest::newRow("user in an act") << USERS_USED << "IDUSER"
                                    << "INSERT INTO INSPECTIONS (ID_INSPECTION, ID_USER) VALUES (1, :K)" << true;
    QTest::newRow("user of a site") << USERS_USED << "IDUSER"
                                    << "INSERT INTO CUTS (ID_CUT, ID_USER) VALUES (1, :K)" << true;
    QTest::newRow("user key is a post") << USERS_USED << "IDUSER"
                                        << "INSERT INTO USERPERSONS (ID_USERPERSON, ID_USER, ID_POST) "
                                           "VALUES (1, 1, :K)"
                                        << false;
    QTest::newRow("user row alone") << USERS_USED << "IDUSER"
                                    << "INSERT INTO USERS (ID_USER, NAME) VALUES (:K, 'ООО «Проба»')" << false;
}

void TestSqlScripts::inUse()
{
    QFETCH(QString, sql);
    QFETCH(QString, parameter);
    QFETCH(QString, arrange);
    QFETCH(bool, used);

    TestDatabase fixture;
    fixture.exec(arrange, {{"K", 5}});

    Connection db(fixture.path());
    // Any row in the answer means used; its content does not matter.
    QCOMPARE(!db.select(sql, {{parameter, 5}}).isEmpty(), used);
    // Key 6 is stored nowhere by these rows, so a statement that ignored its parameter and
    // answered for any record would fail here.
    QVERIFY(db.select(sql, {{parameter, 6}}).isEmpty());
}

void TestSqlScripts::violationExists()
{
    TestDatabase fixture;
    fixture.exec("INSERT INTO VIOLATIONS (ID_VIOLATION, ID_INSPECTION, ID_VIOLATIONTYPE) VALUES (1, 3, 6)");
    Connection db(fixture.path());

    // The statement has to give exactly one row, with 0 or 1 in ROW_EXISTS. Any other number of
    // rows becomes -1, which matches neither expected value, so an empty answer is not mistaken
    // for 0.
    const auto exists = [&](int act, int kind) {
        const QList<QSqlRecord> rows = db.select(VIOLATION_EXISTS_SQL, {{"ID_INSPECTION", act}, {"ID_VIOLATIONTYPE", kind}});
        return rows.size() == 1 ? rows.first().value("ROW_EXISTS").toInt() : -1;
    };
    // The only violation stored is kind 6 on act 3. The next two lines change one key each, so a
    // statement that compared only the act or only the kind would give 1 where 0 is due.
    QCOMPARE(exists(3, 6), 1);
    QCOMPARE(exists(3, 7), 0);
    QCOMPARE(exists(4, 6), 0);
}

// A database made by DatabaseCreator carries History::Version, while a plain SQLite file, whose
// version was never set, gives 0. The statement has to answer with one row in both cases.
void TestSqlScripts::userVersion()
{
    TestDatabase made;
    {
        Connection db(made.path());
        const QList<QSqlRecord> rows = db.select(USER_VERSION);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("USER_VERSION").toInt(), History::Version);
    }

    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.db");
    // There is no file at this path yet; SQLite makes it when the table is created.
    Connection db(plain);
    db.run("CREATE TABLE T (ID INTEGER)");
    const QList<QSqlRecord> rows = db.select(USER_VERSION);
    QCOMPARE(rows.size(), 1);
    // Compared as text on purpose: a NULL or a missing column would become 0 through toInt and
    // pass, but as text it is empty.
    QCOMPARE(rows.first().value("USER_VERSION").toString(), QStringLiteral("0"));
}

void TestSqlScripts::creatorRefusesExistingPath_data()
{
    QTest::addColumn<QByteArray>("content"); // of the file already there; null for a folder

    QTest::newRow("file") << QByteArray("not a database");
    // Empty but not null. The test tells a folder from a file by isNull, so this row still makes a
    // file.
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("folder") << QByteArray();
}

// Whatever already stands at the path, create has to throw AppError with the path in its message
// and leave everything as it was.
void TestSqlScripts::creatorRefusesExistingPath()
{
    QFETCH(QByteArray, content);

    QTemporaryDir dir;
    const QString path = dir.filePath("Glademark.db");
    if (content.isNull()) {
        QVERIFY(QDir(dir.path()).mkdir("Glademark.db"));
    } else {
        // file lives only in this block, so its content is on disk and the file closed before
        // create looks at the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    try {
        DatabaseCreator::create(path, true);
        // Reached only when create returned normally. Only AppError is caught below, so an
        // exception of another type fails the test too.
        QFAIL("an existing path was accepted");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), "Файл базы данных уже существует: " + QDir::toNativeSeparators(path));
    }
    if (content.isNull())
        QVERIFY(QDir(path).isEmpty());
    else
        QCOMPARE(fileBytes(path), content);
    // The folder must hold nothing but the one entry, so a refused call may not leave a temporary
    // or journal file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Glademark.db"});
}

// Each row is a query giving one number and the range it must fall in. Most queries either count
// rows that break a rule, where 0 is due, or count examples of a state, where at least one is due.
void TestSqlScripts::demoRegister_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("most"); // -1: no upper bound

    // For broken rules: both bounds are 0.
    const auto none = [](const char *name, const char *sql) { QTest::newRow(name) << QString(sql) << 0 << 0; };
    // For states that must be present: at least 1, and -1 leaves the top open.
    const auto some = [](const char *name, const char *sql) { QTest::newRow(name) << QString(sql) << 1 << -1; };

    // Timber is big, medium and small together, and the total adds firewood and brush: 10 + 5 + 3
    // gives 18 timber, and with 4 and 2 more a total of 24. The sums are of floating-point
    // numbers, so a difference up to 1e-6 is let through.
    none("site volumes add up",
         "SELECT COUNT(*) FROM CUTS WHERE ABS(VOLUME - (VOLUMEBIG + VOLUMEMED + VOLUMESML + VOLUMEFIREWOOD + "
         "VOLUMEBRUSH)) > 1e-6 OR ABS(VOLUMETIMBER - (VOLUMEBIG + VOLUMEMED + VOLUMESML)) > 1e-6");
    none("harvested volumes add up",
         "SELECT COUNT(*) FROM INSPECTIONS WHERE ABS(VOLUME_CUT - (VOLUMEBIG_CUT + VOLUMEMED_CUT + VOLUMESML_CUT + "
         "VOLUMEFIREWOOD_CUT + VOLUMEBRUSH_CUT)) > 1e-6 OR ABS(VOLUMETIMBER_CUT - (VOLUMEBIG_CUT + VOLUMEMED_CUT + "
         "VOLUMESML_CUT)) > 1e-6");
    none("volumes not hauled add up",
         "SELECT COUNT(*) FROM INSPECTIONS WHERE ABS(VOLUME_NF - (VOLUMEBIG_NF + VOLUMEMED_NF + VOLUMESML_NF + "
         "VOLUMEFIREWOOD_NF + VOLUMEBRUSH_NF)) > 1e-6 OR ABS(VOLUMETIMBER_NF - (VOLUMEBIG_NF + VOLUMEMED_NF + "
         "VOLUMESML_NF)) > 1e-6");
    // Stored sites minus listed ones. A site lost by a join gives a number above 0, a site listed
    // twice one below 0, and both fall outside the range from 0 to 0.
    QTest::newRow("every site is listed")
        << "SELECT (SELECT COUNT(*) FROM CUTS) - (SELECT COUNT(*) FROM (" + CUTS_LIST + "))" << 0 << 0;
    none("sites in the default place's hierarchy",
         "SELECT COUNT(*) FROM CUTS WHERE ID_REGION <> 4 OR ID_FORESTRY <> 61 OR NOT EXISTS (SELECT 1 FROM "
         "DISTRICTS WHERE ID_DISTRICT = CUTS.ID_DISTRICT AND ID_REGION = 4) OR NOT EXISTS (SELECT 1 FROM "
         "SUBFORESTRES WHERE ID_SUBFORESTRY = CUTS.ID_SUBFORESTRY AND ID_FORESTRY = 61)");
    none("inspected sites have an act",
         "SELECT COUNT(*) FROM CUTS WHERE INSPECTED = 1 AND NOT EXISTS (SELECT 1 FROM INSPECTIONS WHERE "
         "INSPECTIONS.ID_CUT = CUTS.ID_CUT)");
    // An act whose site is missing has NULL here after the LEFT JOIN. IS NOT 1 counts it, while <>
    // 1 would give NULL and let it pass.
    none("acts on inspected sites only",
         "SELECT COUNT(*) FROM INSPECTIONS LEFT JOIN CUTS ON CUTS.ID_CUT = INSPECTIONS.ID_CUT "
         "WHERE CUTS.INSPECTED IS NOT 1");
    // date() cuts off the time of day, so an act made on the first or the last day of the power is
    // still within it.
    none("powers valid on the act's day and held by its representative",
         "SELECT COUNT(*) FROM INSPECTIONS LEFT JOIN POWERS ON POWERS.ID_POFATTORNEY = INSPECTIONS.ID_POWER "
         "WHERE POWERS.ID_USERPERSON IS NOT INSPECTIONS.ID_USERPERSON OR date(INSPECTIONS.DATE) < date(POWERS.DATE) "
         "OR date(INSPECTIONS.DATE) > date(POWERS.DATE_END)");
    // IS NOT also catches a site without a forest user whose act names a representative of some
    // user; <> would give NULL there.
    none("representatives of the site's forest user",
         "SELECT COUNT(*) FROM INSPECTIONS, CUTS, USERPERSONS WHERE CUTS.ID_CUT = INSPECTIONS.ID_CUT AND "
         "USERPERSONS.ID_USERPERSON = INSPECTIONS.ID_USERPERSON AND USERPERSONS.ID_USER IS NOT CUTS.ID_USER");
    none("commission members are staff",
         "SELECT COUNT(*) FROM INSPECTIONS WHERE ID_CHAIRMAN NOT IN (SELECT ID_PERSON FROM PERSONS) OR ID_PERSON2 "
         "NOT IN (SELECT ID_PERSON FROM PERSONS) OR ID_PERSON3 NOT IN (SELECT ID_PERSON FROM PERSONS) OR "
         "ID_DIRECTOR NOT IN (SELECT ID_PERSON FROM PERSONS)");
    none("violations are listed",
         "SELECT COUNT(*) FROM VIOLATIONS WHERE ID_VIOLATIONTYPE NOT IN (SELECT ID_VIOLATION FROM VIOLATIONTYPES) "
         "OR ID_UNIT NOT IN (SELECT ID_UNIT FROM UNITS) OR ID_INSPECTION NOT IN (SELECT ID_INSPECTION FROM "
         "INSPECTIONS)");
    // Compared with the day of the run, as the overdue row below is. Sample rows with fixed dates
    // would pass for a while and then fail, so their dates have to follow the clock.
    some("open sites", "SELECT COUNT(*) FROM CUTS WHERE INSPECTED = 0 AND FORWARDED = 0 AND date(FORWARD_END) >= "
                       "date('now', 'localtime')");
    some("hauled sites due", "SELECT COUNT(*) FROM CUTS WHERE INSPECTED = 0 AND FORWARDED = 1");
    some("sites overdue by more than 30 days",
         "SELECT COUNT(*) FROM CUTS WHERE INSPECTED = 0 AND FORWARDED = 0 AND date(FORWARD_END) < "
         "date('now', 'localtime', '-30 days')");
    some("inspected sites", "SELECT COUNT(*) FROM CUTS WHERE INSPECTED = 1 AND CLOSED = 0");
    some("closed sites", "SELECT COUNT(*) FROM CUTS WHERE CLOSED = 1");
    some("sites without a forest user", "SELECT COUNT(*) FROM CUTS WHERE ID_USER IS NULL");
    // BETWEEN includes both ends, so kinds 7, 8, 9 and 10 count as thinnings.
    some("thinnings with an act", "SELECT COUNT(*) FROM INSPECTIONS, CUTS WHERE CUTS.ID_CUT = INSPECTIONS.ID_CUT "
                                  "AND CUTS.ID_CUTKIND BETWEEN 7 AND 10");
    some("acts with violations", "SELECT COUNT(DISTINCT ID_INSPECTION) FROM VIOLATIONS");
    // Two are taken off because this form asks for at least 1: three different operations give 3 -
    // 2 = 1 and pass, two give 0 and fail.
    some("cleaning joins of every kind", "SELECT COUNT(DISTINCT OPERATION) - 2 FROM CLEANING");
    // A range rather than an exact number, so a few sites can be added to the sample or taken away
    // without touching the test.
    QTest::newRow("about thirty sites") << "SELECT COUNT(*) FROM CUTS" << 25 << 40;
    QTest::newRow("about ten acts") << "SELECT COUNT(*) FROM INSPECTIONS" << 8 << 15;
}

void TestSqlScripts::demoRegister()
{
    QFETCH(QString, count);
    QFETCH(int, least);
    QFETCH(int, most);

    // Static, so one sample register serves all rows of the table. That holds only while the
    // queries do nothing but read.
    static TestDatabase fixture(true);
    const int n = fixture.scalar(count).toInt();
    QVERIFY2(n >= least, qPrintable(QString::number(n)));
    // A negative most means there is no upper bound.
    if (most >= 0)
        QVERIFY2(n <= most, qPrintable(QString::number(n)));
}

// Lists keys that must be present in a new database under exactly these numbers. Where a parent is
// given, the record must also belong to it, and where a name is given, the text must match to the
// letter; otherwise any name that is not blank will do.
void TestSqlScripts::initdbFixedKeys_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("parentColumn"); // empty: no parent to check
    QTest::addColumn<int>("parent");
    QTest::addColumn<QString>("name");         // empty: any non-empty name

    // The defaults stand for no parent and any name, so most rows need only the table, its key
    // column and the key.
    const auto row = [](const char *table, const char *keyColumn, int key, const char *parentColumn = "",
                        int parent = 0, const QString &name = {}) {
        QTest::addRow("%s %d", table, key) << table << keyColumn << key << parentColumn << parent << name;
    };
    // The first five rows form two chains: district 11 lies in region 4, while forestry 61 belongs
    // to PLHO 4 and subforestry 519 to forestry 61. Region 4 and forestry 61 are also the place
    // demoRegister expects of every sample site.
    row("REGIONS", "ID_REGION", 4);
    row("DISTRICTS", "ID_DISTRICT", 11, "ID_REGION", 4);
    row("PLHO", "ID_PLHO", 4);
    row("FORESTRES", "ID_FORESTRY", 61, "ID_PLHO", 4);
    row("SUBFORESTRES", "ID_SUBFORESTRY", 519, "ID_FORESTRY", 61);
    for (int kind : {1, 6, 7, 8, 9, 10, 11})
        row("CUTKIND", "ID_CUTKIND", kind);
    row("CUTTYPES", "ID_CUTTYPE", 1);
    row("ACCOUNTINGTYPES", "ID_ACCOUNTINGTYPE", 1);
    row("CLEANINGTYPES", "ID_CLEARINGTYPE", 3);
    row("NOTIFICATIONS", "ID_NOTIFICATION", 1);
    row("INSPECTIONTYPES", "ID_INSPECTIONTYPE", 1);
    row("UNITS", "ID_UNIT", 2);
    row("VIOLATIONTYPES", "ID_VIOLATION", 4);
    row("VIOLATIONTYPES", "ID_VIOLATION", 6, "", 0, "Незаконная рубка");
    row("VIOLATIONTYPES", "ID_VIOLATION", 7, "", 0, "Объем заготовленной древесины меньше допустимого отклонения.");
    row("VIOLATIONTYPES", "ID_VIOLATION", 10, "", 0, "Не вывезенная с лесосеки древесина");
    for (int post = 1; post <= 17; ++post)
        row("POSTS", "ID_POST", post);
}

void TestSqlScripts::initdbFixedKeys()
{
    QFETCH(QString, table);
    QFETCH(QString, keyColumn);
    QFETCH(int, key);
    QFETCH(QString, parentColumn);
    QFETCH(int, parent);
    QFETCH(QString, name);

    // Static, so the folder and the database in it last for all rows. The first row runs the
    // program and the later ones find the file; if that run made no file, the next row tries
    // again.
    static QTemporaryDir dir;
    // The DB folder does not exist yet, so the program has to make it as well as the file.
    static const QString path = dir.filePath("DB/Glademark.db");
    if (!QFile::exists(path)) {
        QProcess initdb;
        initdb.start(GLADEMARK_INITDB, {path});
        QVERIFY(initdb.waitForFinished(60000));
        QCOMPARE(initdb.exitCode(), 0);
    }

    Connection db(path);
    // Identifiers cannot be bound; they come from the table above.
    const QList<QSqlRecord> rows = db.select("SELECT * FROM " + table + " WHERE " + keyColumn + " = :K", {{"K", key}});
    // One row shows both that the key is there and that it is not stored twice.
    QCOMPARE(rows.size(), 1);
    const QSqlRecord row = rows.first();
    if (name.isEmpty())
        QVERIFY(!row.value("NAME").toString().trimmed().isEmpty());
    else
        QCOMPARE(row.value("NAME").toString(), name);
    if (!parentColumn.isEmpty())
        QCOMPARE(row.value(parentColumn).toInt(), parent);
    // Only some of the tables have this column, or TOLERANCE below. indexOf gives -1 where it is
    // absent, which lets one test body serve all tables.
    if (row.indexOf("SHORT_NAME") >= 0)
        QVERIFY(!row.value("SHORT_NAME").toString().isEmpty());
    if (row.indexOf("TOLERANCE") >= 0)
        QVERIFY(row.value("TOLERANCE").toInt() > 0);
}

// Runs the program twice on the same path. The first run makes the folder, the file and the sample
// rows; the second has to refuse with exit code 1 and leave the file untouched.
void TestSqlScripts::initdbCommandLine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new/Glademark.db");

    QProcess first;
    first.start(GLADEMARK_INITDB, {path, "--demo"});
    QVERIFY(first.waitForFinished(60000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    {
        // The block closes this connection before the bytes are taken below, so it cannot affect
        // the comparison.
        Connection db(path);
        // Felling sites are present only if --demo was understood.
        QVERIFY(!db.select("SELECT ID_CUT FROM CUTS").isEmpty());
        QCOMPARE(db.select(USER_VERSION).first().value("USER_VERSION").toInt(), History::Version);
    }

    const QByteArray before = fileBytes(path);
    QProcess again;
    again.start(GLADEMARK_INITDB, {path});
    QVERIFY(again.waitForFinished(60000));
    QCOMPARE(again.exitCode(), 1);
    // The text is the one creatorRefusesExistingPath expects from DatabaseCreator, so the program
    // must pass it on without adding to it. It is read in the system's local encoding, and trimmed
    // to drop the line end.
    QCOMPARE(QString::fromLocal8Bit(again.readAllStandardError()).trimmed(),
             "Файл базы данных уже существует: " + QDir::toNativeSeparators(path));
    QCOMPARE(fileBytes(path), before);
}

// Starts a QCoreApplication and no GUI, which is enough for the database drivers and QProcess, so
// the tests run without a display.
QTEST_GUILESS_MAIN(TestSqlScripts)
#include "tst_sqlscripts.moc"
