/*
 * Exercises the copying layer below the user interface: copying a database in use, restoring it,
 * choosing which dated copies to delete, and storing the options. The tests work on temporary
 * databases and folders and judge the result from outside, by reading files through plain SQLite,
 * listing folders and comparing hashes. The time is passed in as an argument, so expected names
 * are fixed strings that do not depend on the clock. Failures arrive as AppError, whose message is
 * caught and searched.
 */
#include "db/Backup.h"
#include "db/BackupFolder.h"
#include "db/BackupOptions.h"
#include "db/BackupRetention.h"
#include "foundation/Errors.h"
#include "foundation/IniFile.h"
#include "support/TestDatabase.h"
#include "BackupFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <sqlite3.h>

using namespace BackupFixture;

namespace {

// Every row of every table of a database file, as text, table by table.
QStringList contents(const QString &path)
{
    // Read only and through SQLite itself, so looking at a file neither creates it nor goes
    // through the code under test.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QStringList tables;
    sqlite3_stmt *st = nullptr;
    // Sorting by name makes two files comparable whatever order their tables were created in.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    // The handle is used again for the rows below. Without this the next prepare would overwrite
    // the pointer, and the open statement would keep the connection from closing.
    sqlite3_finalize(st);
    QStringList out;
    for (const QString &table : tables) {
        const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(table).toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The table name leads the row, so equal rows of two tables stay apart: (1, x) in T
            // becomes "T|1|x". A NULL reads as empty text, and a table without rows adds no line.
            QStringList row{table};
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
            out << row.join(QLatin1Char('|'));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// First column of the first row as an integer, or -1 when the query cannot be prepared or gives no
// row. A count is never negative, so a failure stands out from a real result.
qint64 scalarOf(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

// The text must fit the pattern exactly; otherwise the result is an invalid QDateTime.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Names for copies made at noon on consecutive days, oldest first, so index 0 is the first to go.
// The 1st of December 2026 gives "Glademark-2026-12-01-120000.db".
QStringList dailyCopies(const QDate &first, int days)
{
    QStringList names;
    for (int i = 0; i < days; ++i)
        names << BackupNames::CopyName(QDateTime(first.addDays(i), QTime(12, 0)));
    return names;
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyWhileAnotherConnectionWrites();
    void restoreRoundTrip();
    void retention_data();
    void retention();
    void unwritableFolderLeavesRegisterAlone();
    void damagedPageIsCaught();
    void optionsKeepTheirOwnSection();
};

// Proves that a copy made during writes shows one committed state. The overlap comes from a large
// file and a writer already at work, and is then confirmed by counting the commits made meanwhile.
void TestBackup::copyWhileAnotherConnectionWrites()
{
    TestDatabase db(true);
    addFiller(db, 60000); // some 10 MB: the copy takes many steps
    db.exec(QStringLiteral("CREATE TABLE LEDGER (N INTEGER PRIMARY KEY)"));
    db.exec(QStringLiteral("CREATE TABLE TOTAL (V INTEGER)"));
    db.exec(QStringLiteral("INSERT INTO TOTAL VALUES (0)"));

    // Each transaction adds a row and counts it: a torn copy would disagree.
    std::atomic<bool> done{false};
    // Atomic because the writer thread adds to it while the test thread reads it.
    std::atomic<int> commits{0};
    std::thread writer([&] {
        sqlite3 *w = nullptr;
        sqlite3_open_v2(QFile::encodeName(db.path()).constData(), &w, SQLITE_OPEN_READWRITE, nullptr);
        // Wait up to five seconds for a lock held by the copy instead of failing at once.
        sqlite3_busy_timeout(w, 5000);
        // A number whose transaction failed is not tried again. LEDGER may then have gaps, but its
        // row count still equals TOTAL. The upper bound ends the loop even if nobody sets the
        // flag.
        for (int n = 1; !done && n < 100000; ++n) {
            const QByteArray sql = QStringLiteral("BEGIN IMMEDIATE; INSERT INTO LEDGER VALUES (%1); "
                                                  "UPDATE TOTAL SET V = V + 1; COMMIT;")
                                       .arg(n)
                                       .toUtf8();
            // An error leaves the remaining statements unrun and may leave the transaction open,
            // so the next BEGIN would fail without the rollback. If BEGIN itself failed, the
            // rollback has nothing to undo and its error is ignored.
            if (sqlite3_exec(w, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
                ++commits;
            else
                sqlite3_exec(w, "ROLLBACK", nullptr, nullptr, nullptr);
            // A busy program's saves, one after the other but not without a pause.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        sqlite3_close(w);
    });
    while (commits < 5)
        std::this_thread::yield();

    QTemporaryDir out;
    const QString copy = out.filePath(QStringLiteral("copy.db"));
    // Commits finished before the copy starts: the least number of rows it must contain.
    const int before = commits;
    QString error;
    // The error is only stored here and checked after the join. QVERIFY returns from the function,
    // and destroying a thread that was not joined ends the whole program.
    try {
        Backup::Copy(db.path(), copy);
    } catch (const AppError &e) {
        error = e.message();
    }
    const int during = commits - before;
    done = true;
    writer.join();

    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Without a commit in that time the comparison below would prove nothing about copying under
    // writes.
    QVERIFY2(during > 0, "the writer never wrote while the copy ran");
    QCOMPARE(Backup::QuickCheck(copy), QString());
    const qint64 rows = scalarOf(copy, "SELECT COUNT(*) FROM LEDGER");
    QCOMPARE(scalarOf(copy, "SELECT V FROM TOTAL"), rows);
    // The copy may hold later commits but not fewer than these. This also catches a failed query,
    // since -1 would equal -1 in the comparison above.
    QVERIFY(rows >= before);
    QCOMPARE(scalarOf(copy, "SELECT COUNT(*) FROM FILLER"), qint64(60000));
    QVERIFY(!QFile::exists(copy + QStringLiteral(".part")));
}

// Takes a register through copy, change, keeping aside and restore. KeepBeforeRestore and Restore
// are separate calls, and the keeping must come first, because afterwards the changed rows are
// gone from the register.
void TestBackup::restoreRoundTrip()
{
    TestDatabase db(true);
    QTemporaryDir dir;
    const TBackupFolder folder(dir.filePath(QStringLiteral("copies")));
    const QString copy = folder.MakeCopy(db.path(), at(QStringLiteral("2026-12-16 10:00:00")));
    const QStringList original = contents(db.path());
    // Rules out a comparison of two empty lists, which unreadable files would also give.
    QVERIFY(original.size() > 100);
    QCOMPARE(contents(copy), original);

    // Changes after the copy: they must go, and must be kept aside.
    db.exec(QStringLiteral("DELETE FROM VIOLATIONS"));
    db.exec(QStringLiteral("DELETE FROM INSPECTIONS"));
    db.exec(QStringLiteral("CREATE TABLE LATER (X)"));
    const QStringList changed = contents(db.path());
    QVERIFY(changed != original);

    const QString kept = folder.KeepBeforeRestore(db.path(), at(QStringLiteral("2026-12-16 11:00:00")));
    QCOMPARE(QFileInfo(kept).fileName(), QStringLiteral("Glademark-before-restore-2026-12-16-110000.db"));
    Backup::Restore(copy, db.path());

    QCOMPARE(contents(db.path()), original);
    QCOMPARE(Backup::QuickCheck(db.path()), QString());
    QCOMPARE(contents(kept), changed);
    // A second restore in the same second keeps its own file beside the first.
    const QString keptAgain = folder.KeepBeforeRestore(db.path(), at(QStringLiteral("2026-12-16 11:00:00")));
    QCOMPARE(QFileInfo(keptAgain).fileName(), QStringLiteral("Glademark-before-restore-2026-12-16-110000-2.db"));
    QCOMPARE(contents(kept), changed);
    // By now the register holds the restored rows, so the second kept file equals the original and
    // not the changed state.
    QCOMPARE(contents(keptAgain), original);
    // The kept file is no dated copy: it is not listed and never rotated away.
    QCOMPARE(folder.Copies().size(), 1);
}

// Rows for retention(). The removed names are listed newest first, and that order is part of the
// expected result, since the lists are compared element by element.
void TestBackup::retention_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("removed");

    const QDateTime now = at(QStringLiteral("2026-12-16 12:00:00"));
    QTest::newRow("the only copy, years old, stays")
        << QStringList{QStringLiteral("Glademark-2019-03-01-080000.db")} << now << QStringList{};

    // The 1st to the 15th of December: the 2nd to the 15th are the fourteen newest. The newest of
    // December is the 15th, already among them, so the monthly rule does not save the 1st.
    QTest::newRow("fourteen newest of fifteen daily copies")
        << dailyCopies(QDate(2026, 12, 1), 15) << now << QStringList{QStringLiteral("Glademark-2026-12-01-120000.db")};

    // Fourteen in December; November keeps only its newest; January 2026 is
    // within twelve months and stays; December 2025 is not.
    QStringList months = dailyCopies(QDate(2026, 12, 2), 14);
    // Counting December 2026 as the first month, the twelfth one back is January 2026. A copy from
    // the last second of December 2025 therefore falls just outside.
    months << QStringLiteral("Glademark-2026-11-05-090000.db") << QStringLiteral("Glademark-2026-11-20-090000.db")
           << QStringLiteral("Glademark-2026-11-28-090000.db") << QStringLiteral("Glademark-2026-01-31-235959.db")
           << QStringLiteral("Glademark-2025-12-31-235959.db");
    QTest::newRow("newest of each of twelve months")
        << months << now
        << QStringList{QStringLiteral("Glademark-2026-11-20-090000.db"), QStringLiteral("Glademark-2026-11-05-090000.db"),
                       QStringLiteral("Glademark-2025-12-31-235959.db")};

    QStringList others = dailyCopies(QDate(2026, 12, 1), 15);
    // One name with extra words before the date, one of another kind, one with a month 13 and one
    // without a date.
    others << QStringLiteral("Glademark-before-restore-2020-01-01-000000.db") << QStringLiteral("notes.txt")
           << QStringLiteral("Glademark-2026-13-01-000000.db") << QStringLiteral("Glademark.db");
    QTest::newRow("files that are no dated copy are left alone")
        << others << now << QStringList{QStringLiteral("Glademark-2026-12-01-120000.db")};

    // Two years old and more than fourteen: age alone removes nothing of the newest fourteen.
    const QStringList old = dailyCopies(QDate(2024, 1, 1), 20);
    // Twenty less fourteen leaves six to remove: the 1st to the 6th of January, indexes 0 to 5.
    QTest::newRow("twenty copies two years old: the newest fourteen stay")
        << old << now << QStringList{old[5], old[4], old[3], old[2], old[1], old[0]};
}

// Checks each row twice: first the bare choice from a list of names, then the deletion in a
// folder.
void TestBackup::retention()
{
    QFETCH(QStringList, names);
    QFETCH(QDateTime, now);
    QFETCH(QStringList, removed);

    QCOMPARE(CopiesToRemove(names, now), removed);

    // The same rule on real files, in any order on disk.
    QTemporaryDir dir;
    for (const QString &name : names) {
        // Empty files are enough, because the choice is made from the names.
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const TBackupFolder folder(dir.path());
    QCOMPARE(folder.Rotate(now), removed);
    QStringList survivors = names;
    for (const QString &name : removed)
        survivors.removeOne(name);
    QStringList onDisk = QDir(dir.path()).entryList(QDir::Files);
    // Both lists are sorted, since the names were given in another order than the folder lists
    // them.
    survivors.sort();
    onDisk.sort();
    QCOMPARE(onDisk, survivors);
}

void TestBackup::unwritableFolderLeavesRegisterAlone()
{
    TestDatabase db(true);
    const QByteArray before = fileHash(db.path());
    QTemporaryDir dir;
    // A folder under a regular file cannot be made, even by root.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const TBackupFolder folder(dir.filePath(QStringLiteral("blocker/Backup")));

    // Stays empty if nothing is thrown, so the search for the message fails in that case too.
    QString error;
    try {
        folder.MakeCopy(db.path(), at(QStringLiteral("2026-12-16 10:00:00")));
    } catch (const AppError &e) {
        error = e.message();
    }
    QVERIFY2(error.contains(QStringLiteral("Не удалось создать папку резервных копий")), qPrintable(error));
    QCOMPARE(fileHash(db.path()), before);
    // Nothing but the blocker may be there, so no partial copy either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("blocker")});
}

// Damage must be noticed at three places: by the check itself, when a copy is made, and when a
// copy is restored.
void TestBackup::damagedPageIsCaught()
{
    TestDatabase db(true);
    // 20000 texts of 120 characters are over two million bytes, so the middle page lies far from
    // the file header.
    addFiller(db, 20000);
    // The file is sound at first, so the problem found later comes from the damage.
    QCOMPARE(Backup::QuickCheck(db.path()), QString());
    damageMiddle(db.path());
    const QString problem = Backup::QuickCheck(db.path());
    QVERIFY(!problem.isEmpty());

    // A copy of the damaged file fails its check and is not kept.
    QTemporaryDir dir;
    const TBackupFolder folder(dir.path());
    QString error;
    try {
        folder.MakeCopy(db.path(), at(QStringLiteral("2026-12-16 10:00:00")));
    } catch (const AppError &e) {
        error = e.message();
    }
    QVERIFY2(error.contains(QStringLiteral("не прошла проверку")), qPrintable(error));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});

    // A restore refuses a damaged copy and leaves the target as it was.
    TestDatabase good(true);
    const QByteArray goodHash = fileHash(good.path());
    // The damaged register plays the part of the copy here.
    QVERIFY_THROWS_EXCEPTION(AppError, Backup::Restore(db.path(), good.path()));
    QCOMPARE(fileHash(good.path()), goodHash);
}

void TestBackup::optionsKeepTheirOwnSection()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Glademark.ini"));
    const QByteArray text = "[ProgramOptions]\r\nRegionID=5\r\nDistrictID=12\r\n\r\n[CutGridSection]\r\nState=abc\r\n";
    {
        // The inner block closes the file, so the text is on disk before the options read it.
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The file has no section for copies yet, so the defaults apply: switched on, and an empty
    // folder that makes FolderOr return the path it is given.
    TBackupOptions defaults;
    defaults.LoadFromIni(ini);
    QVERIFY(defaults.Enabled);
    QVERIFY(defaults.Folder.isEmpty());
    QCOMPARE(defaults.FolderOr(QStringLiteral("/d")), QStringLiteral("/d"));

    TBackupOptions chosen;
    chosen.Enabled = false;
    chosen.Folder = QStringLiteral("/srv/копии");
    chosen.SaveToIni(ini);
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    // Byte for byte, line ends included: the new section must come after the old text and leave it
    // untouched.
    QVERIFY2(written.startsWith(text), written.constData());
    // A fresh object, so the values can only come from the file.
    TBackupOptions read;
    read.LoadFromIni(ini);
    QCOMPARE(read.Enabled, false);
    QCOMPARE(read.Folder, QStringLiteral("/srv/копии"));
    QCOMPARE(TIniFile(ini).ReadInteger(QStringLiteral("ProgramOptions"), QStringLiteral("RegionID"), 0), 5);
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
