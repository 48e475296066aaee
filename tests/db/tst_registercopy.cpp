// A whole register copied to a server database and back, through the program
// that does it for the users (glademark-initdb).
#include "cuts/DeadlineBoard.h"
#include "db/History.h"
#include "db/DBMain.h"
#include "db/DatabaseCreator.h"
#include "db/Engine.h"
#include "db/RegisterCopy.h"
#include "db/RowStore.h"
#include "db/SqlError.h"
#include "foundation/Errors.h"
#include "support/MessageRecorder.h"
#include "support/PgServer.h"
#include "support/RegisterQuery.h"
#include "support/TestDatabase.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// A list's rows as text, in a fixed order (the engines may hand them out in another).
QStringList rowsOf(const TDataList &list)
{
    QStringList rows;
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c)
            cells << list.columnNames()[c].toUpper() + QLatin1Char('=') + list.value(r, c).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

struct Run {
    int code = -1;
    QString output;
};

Run initdb(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(GLADEMARK_INITDB), args);
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

} // namespace

class TestRegisterCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void roundTripKeepsEveryRowAndValue();
    void newRegisterOnTheServer();
    void refusesADestinationWithRows();
    void aCopyThatDoesNotMatchIsUndone();
    void theServerRegisterOpensAsTheFileDoes();
    void serverAnswersKeepTheirKinds();

private:
    QTemporaryDir FDir;
};

void TestRegisterCopy::initTestCase()
{
    QVERIFY2(PgServer::instance().isRunning(), qPrintable(PgServer::instance().error()));
}

// The demo register with values that test the copy: texts with quotes, line
// breaks and letters of every script, a real with no short decimal form, a
// NULL, a 64-bit key, a date stored as text.
void TestRegisterCopy::roundTripKeepsEveryRowAndValue()
{
    TestDatabase source(true);
    source.exec(QStringLiteral("INSERT INTO USERS (ID_USER, NAME) VALUES (9007199254740993, :N)"),
                {{"N", QStringLiteral("ООО «Лес»; 'кавычки' \"двойные\"\nвторая строка ☘")}});
    source.exec(QStringLiteral("UPDATE INSPECTIONS SET VOLUMEBIG_CUT = 0.1 + 0.2, OTHER_CLAIM = NULL "
                               "WHERE ID_INSPECTION = (SELECT MIN(ID_INSPECTION) FROM INSPECTIONS)"));
    const auto original = RegisterContents(source.path());
    QVERIFY(original.value(QStringLiteral("INSPECTIONS")).first > 0);

    const QString server = PgServer::instance().newDatabase();
    const Run there = initdb({QStringLiteral("--copy"), source.path(), QStringLiteral("--postgres"), server});
    QVERIFY2(there.code == 0, qPrintable(there.output));
    QVERIFY(there.output.contains(QStringLiteral("контрольные суммы")));
    QCOMPARE(RegisterContents(server), original);

    const QString back = FDir.filePath(QStringLiteral("back.db"));
    const Run home = initdb({QStringLiteral("--copy"), server, QStringLiteral("--to"), back});
    QVERIFY2(home.code == 0, qPrintable(home.output));
    QCOMPARE(RegisterContents(back), original);
    // The file's version comes back with it.
    QCOMPARE(RunOnRegister(back, QStringLiteral("PRAGMA user_version")).toInt(), History::Version);
}

// A new register made on the server holds what a new file holds.
void TestRegisterCopy::newRegisterOnTheServer()
{
    const QString server = PgServer::instance().newDatabase();
    const Run made = initdb({QStringLiteral("--postgres"), server.mid(ServerPrefix.size())});
    QVERIFY2(made.code == 0, qPrintable(made.output));
    const QString file = FDir.filePath(QStringLiteral("new.db"));
    DatabaseCreator::create(file);
    QCOMPARE(RegisterContents(server), RegisterContents(file));
}

void TestRegisterCopy::refusesADestinationWithRows()
{
    TestDatabase source(true);
    const QString server = PgServer::instance().newDatabase();
    RegisterCopy::copy(source.path(), server);
    const auto before = RegisterContents(server);
    const Run again = initdb({QStringLiteral("--copy"), source.path(), QStringLiteral("--postgres"), server});
    QCOMPARE(again.code, 1);
    QVERIFY2(again.output.contains(QStringLiteral("уже есть данные")), qPrintable(again.output));
    QCOMPARE(RegisterContents(server), before);

    // Nor over an existing file.
    const Run overFile = initdb({QStringLiteral("--copy"), server, QStringLiteral("--to"), source.path()});
    QCOMPARE(overFile.code, 1);
    QVERIFY(overFile.output.contains(QStringLiteral("уже существует")));
}

// SQLite keeps 2.5 in an integer column; the server would round it. The
// checksum catches it and the server is left as it was.
void TestRegisterCopy::aCopyThatDoesNotMatchIsUndone()
{
    TestDatabase source(true);
    source.exec(QStringLiteral("UPDATE CUTS SET TREES = 2.5 WHERE ID_CUT = (SELECT MIN(ID_CUT) FROM CUTS)"));
    const QString server = PgServer::instance().newDatabase();
    const Run copy = initdb({QStringLiteral("--copy"), source.path(), QStringLiteral("--postgres"), server});
    QCOMPARE(copy.code, 1);
    QVERIFY2(copy.output.contains(QStringLiteral("Таблица CUTS: скопированные значения не совпадают")),
             qPrintable(copy.output));
    QVERIFY(RegisterContents(server).isEmpty()); // not even the tables

    // A copy back into a file that fails leaves no file.
    const QString back = FDir.filePath(QStringLiteral("never.db"));
    const Run missing = initdb({QStringLiteral("--copy"), server, QStringLiteral("--to"), back});
    QCOMPARE(missing.code, 1);
    QVERIFY(!QFileInfo::exists(back));
}

// What the program reads on opening: the server's lists equal the file's,
// joins and names included.
void TestRegisterCopy::theServerRegisterOpensAsTheFileDoes()
{
    TestDatabase source(true);
    const QString server = PgServer::instance().newDatabase();
    RegisterCopy::copy(source.path(), server);
    QCOMPARE(RunOnRegister(server, QStringLiteral("SELECT USER_VERSION FROM GLADEMARK_VERSION")).toInt(), History::Version);

    MessageRecorder messages;
    TDBModule file(source.path());
    TDBModule onServer(server);
    QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));
    for (int table : {ActsId, CutsId})
        QCOMPARE(rowsOf(*onServer.ListOf(table)), rowsOf(*file.ListOf(table)));
    QCOMPARE(rowsOf(*onServer.Acts), rowsOf(*file.Acts));
    for (TDBModule *m : {&file, &onServer}) {
        m->OpenUsers();
        m->OpenUserPersons();
        m->OpenPersons();
        m->OpenPosts();
        m->OpenPowers();
    }
    for (int table : {UsersId, UserPersonsId, PersonsId, PostsID, PowersID})
        QCOMPARE(rowsOf(*onServer.ListOf(table)), rowsOf(*file.ListOf(table)));
    QCOMPARE(onServer.DBVersion(), file.DBVersion());

    // The deadline board's own statement differs by engine; its rows do not.
    TDeadlineBoard fileBoard(file.Cuts);
    TDeadlineBoard serverBoard(onServer.Cuts);
    fileBoard.Open();
    serverBoard.Open();
    QVERIFY(fileBoard.List->rowCount() > 0);
    QCOMPARE(rowsOf(*serverBoard.List), rowsOf(*fileBoard.List));
    QStringList fileOrder;
    QStringList serverOrder;
    for (int r = 0; r < fileBoard.List->rowCount(); ++r) {
        fileOrder << fileBoard.List->value(r, 0).toString();
        serverOrder << serverBoard.List->value(r, 0).toString();
    }
    QCOMPARE(serverOrder, fileOrder); // overdue first, in the same order
}


// The server's answers are read from their text: every kind of value comes
// out as the file's engine would give it, whatever the locale's decimal sign.
void TestRegisterCopy::serverAnswersKeepTheirKinds()
{
    const QString server = PgServer::instance().newDatabase();
    const QString name = QStringLiteral("kinds-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = AddRegisterConnection(server, name);
        QVERIFY(db.open());
        const TRowStore rows = TRowStore::read(
            db,
            QStringLiteral("SELECT CAST(:BIG AS BIGINT) AS BIG, CAST(0.1 AS DOUBLE PRECISION) + 0.2 AS SUM, "
                           "CAST(-2.5E-7 AS DOUBLE PRECISION) AS TINY, 'ООО «Лес»; \"Бор\"' AS NAME, "
                           "CAST(NULL AS TEXT) AS NOTHING, '' AS EMPTY, CAST(7 AS SMALLINT) AS SMALL, "
                           "TRUE AS YES, CAST(12.75 AS NUMERIC) AS EXACT, '2024-05-17 00:00:00' AS DAY "
                           "FROM generate_series(1, 2)"),
            {{QStringLiteral("BIG"), QVariant(qint64(9007199254740993))}});
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.columnNames().first().toUpper(), QStringLiteral("BIG"));
        const QList<int> kinds{1, 2, 2, 3, 0, 3, 1, 1, 2, 3};
        for (int c = 0; c < kinds.size(); ++c)
            QCOMPARE(rows.cellType(1, c), kinds[c]);
        QCOMPARE(rows.get(1, 0).toLongLong(), qint64(9007199254740993));
        QCOMPARE(rows.get(1, 1).toDouble(), 0.1 + 0.2); // every bit of it
        QCOMPARE(rows.get(1, 2).toDouble(), -2.5e-7);
        QCOMPARE(rows.get(1, 3).toString(), QStringLiteral("ООО «Лес»; \"Бор\""));
        QVERIFY(rows.get(1, 4).isNull());
        QVERIFY(!rows.get(1, 5).isNull());
        QCOMPARE(rows.get(1, 6).toInt(), 7);
        QCOMPARE(rows.get(1, 7).toInt(), 1);
        QCOMPARE(rows.get(1, 8).toDouble(), 12.75);
        QCOMPARE(rows.get(1, 9).toString(), QStringLiteral("2024-05-17 00:00:00"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QTEST_GUILESS_MAIN(TestRegisterCopy)
#include "tst_registercopy.moc"
