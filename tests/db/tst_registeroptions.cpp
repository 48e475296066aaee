// Where the register lives: what the options file keeps and the location it
// gives, and the fields that would slip words of their own into it.
#include "db/Engine.h"
#include "db/HistoryOptions.h"
#include "db/RegisterOptions.h"
#include "foundation/IniFile.h"

#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

// Checks the settings that say where the register lives and how long its history is kept, using
// values set in the test or small ini files in a temporary folder. The location cases fill
// TRegisterOptions by hand and read back Location and Problem. The ini cases write a file, load
// it, save over it and load again, so both directions are covered and the other sections must
// survive. A slot ending in _data fills the table, and Qt Test runs the slot of the same name once
// for each of its rows.
class TestRegisterOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void locationOfTheSettings();
    void fieldsThatCannotGoIntoALocation_data();
    void fieldsThatCannotGoIntoALocation();
    void savedBesideTheOtherSections();
    void theLocationNeverCarriesAPassword();
    void historyKeptFor_data();
    void historyKeptFor();
};

void TestRegisterOptions::locationOfTheSettings()
{
    TRegisterOptions o;
    // A fresh object means the file engine, so the path passed in comes back unchanged. Once
    // Server is set, the same path is ignored.
    QCOMPARE(o.Location(QStringLiteral("/data/Glademark.db")), QStringLiteral("/data/Glademark.db"));
    o.Server = true;
    o.Host = QStringLiteral("lesxoz-srv");
    o.Port = 5433;
    o.Database = QStringLiteral("glademark");
    o.User = QStringLiteral("clerk");
    o.SslMode = QStringLiteral("require");
    QVERIFY(o.Problem().isEmpty());
    QCOMPARE(o.Location(QStringLiteral("/data/Glademark.db")),
             QStringLiteral("postgres:host=lesxoz-srv port=5433 dbname=glademark user=clerk sslmode=require"));
}

void TestRegisterOptions::fieldsThatCannotGoIntoALocation_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("refused");
    QTest::newRow("plain") << "10.0.0.5" << "reg" << "clerk" << 5432 << false;
    // Slashes in the host and an empty user are both accepted, so the check cannot simply demand a
    // host name or refuse every empty field.
    QTest::newRow("a socket folder") << "/var/run/postgresql" << "reg" << "" << 5432 << false;
    QTest::newRow("no database") << "srv" << "" << "clerk" << 5432 << true;
    // A location is made of key=value words parted by spaces, so this name would end as dbname=reg
    // and leave password=x as a word of its own.
    QTest::newRow("a word added by a space") << "srv" << "reg password=x" << "clerk" << 5432 << true;
    QTest::newRow("a quote") << "srv" << "reg" << "o'neil" << 5432 << true;
    QTest::newRow("an equals sign") << "srv=other" << "reg" << "clerk" << 5432 << true;
    QTest::newRow("a backslash") << "srv" << "re\\g" << "clerk" << 5432 << true;
    QTest::newRow("a tab") << "srv\tx" << "reg" << "clerk" << 5432 << true;
    // TCP ports end at 65535.
    QTest::newRow("port out of range") << "srv" << "reg" << "clerk" << 70000 << true;
}

void TestRegisterOptions::fieldsThatCannotGoIntoALocation()
{
    QFETCH(QString, host);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(int, port);
    QFETCH(bool, refused);
    TRegisterOptions o;
    o.Server = true;
    o.Host = host;
    o.Database = database;
    o.User = user;
    o.Port = port;
    QCOMPARE(!o.Problem().isEmpty(), refused);
}

void TestRegisterOptions::savedBesideTheOtherSections()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Glademark.ini"));
    {
        // The inner block closes the file, which writes the text out before LoadFromIni opens it
        // by name.
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[ProgramOptions]\nRegionID=4\n; a comment kept\n");
    }
    TRegisterOptions loaded;
    loaded.LoadFromIni(ini);
    QCOMPARE(loaded, TRegisterOptions()); // a file without the section: the file engine
    TRegisterOptions o;
    o.Server = true;
    o.Host = QStringLiteral("srv");
    o.Database = QStringLiteral("reg");
    o.User = QStringLiteral("clerk");
    o.SaveToIni(ini);
    // loaded still holds the defaults here, so equality with o shows the values came from the
    // file.
    loaded.LoadFromIni(ini);
    QCOMPARE(loaded, o);
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.contains("RegionID=4"));
    QVERIFY(text.contains("; a comment kept"));
    QVERIFY(!text.toLower().contains("password"));
}

// A password written into a location (by hand, in the options file's host
// field, say) is never handed to the server: libpq's password file is.
void TestRegisterOptions::theLocationNeverCarriesAPassword()
{
    QSqlDatabase db = AddRegisterConnection(
        QStringLiteral("postgres:host=srv dbname=reg user=clerk password=secret sslmode=require"), QStringLiteral("pw"));
    QCOMPARE(db.hostName(), QStringLiteral("srv"));
    QCOMPARE(db.databaseName(), QStringLiteral("reg"));
    QCOMPARE(db.userName(), QStringLiteral("clerk"));
    QVERIFY(db.password().isEmpty());
    // Connect options go to the server too, so an empty password() alone would not prove the
    // secret was dropped.
    QVERIFY(!db.connectOptions().contains(QStringLiteral("secret")));
    QVERIFY(db.connectOptions().contains(QStringLiteral("sslmode=require")));
    // removeDatabase expects no handle on the connection to be left, so db gives up its own first;
    // otherwise Qt warns that the connection is still in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("pw"));
}

void TestRegisterOptions::historyKeptFor_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("before");
    QTest::newRow("not set: for ever") << "" << "";
    QTest::newRow("for ever") << "KeepMonths=0" << "";
    // Six months back from 2026-12-17 15:30 is 2026-06-17, and the time of day is cut to midnight.
    // An empty result in the other rows means there is no limit.
    QTest::newRow("half a year, from the day's start") << "KeepMonths=6" << "2026-06-17 00:00:00";
    QTest::newRow("a negative number keeps everything") << "KeepMonths=-3" << "";
}

void TestRegisterOptions::historyKeptFor()
{
    QFETCH(QString, line);
    QFETCH(QString, before);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Glademark.ini"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(("[Backup]\nEnabled=0\n[History]\n" + line + "\n").toUtf8());
    file.close();
    THistoryOptions options;
    options.LoadFromIni(ini);
    const QDateTime now(QDate(2026, 12, 17), QTime(15, 30));
    QCOMPARE(options.DropBefore(now), before);

    options.KeepMonths = 24;
    options.SaveToIni(ini);
    THistoryOptions read;
    read.LoadFromIni(ini);
    QCOMPARE(read.DropBefore(now), QStringLiteral("2024-12-17 00:00:00"));
    // The default passed is 1, so a 0 can only come from the [Backup] section, which the save had
    // to leave alone.
    QCOMPARE(TIniFile(ini).ReadInteger(QStringLiteral("Backup"), QStringLiteral("Enabled"), 1), 0);
}

QTEST_GUILESS_MAIN(TestRegisterOptions)
#include "tst_registeroptions.moc"
