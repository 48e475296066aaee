/*
 * Checks how TPathFinder builds the program's paths from a data folder and a program folder, and
 * how its constructor prepares the settings folder on disk. The disk work takes place in temporary
 * folders, so the tests do not depend on each other. A MessageRecorder that is created before the
 * path finder collects what is reported during construction, which tells a quiet start from one
 * that met an error.
 */
#include "foundation/Errors.h"
#include "foundation/FileUtils.h"
#include "support/MessageRecorder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestFileUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paths_data();
    void paths();
    void existingFolderNotTouched();
    void uncreatableFolderGivesMessage();
    void noDataFolderRaises();
    void reportFile();
    void environmentFolder();
    void sharedDataFolder_data();
    void sharedDataFolder();
};

void TestFileUtils::paths_data()
{
    QTest::addColumn<bool>("trailingSeparator");
    QTest::newRow("without separator") << false;
    QTest::newRow("with separator") << true;
}

void TestFileUtils::paths()
{
    QFETCH(bool, trailingSeparator);
    QTemporaryDir dir;
    // Both rows expect the same paths, so a data folder that ends in a separator must not lead to
    // a doubled one.
    const QString data = dir.path() + (trailingSeparator ? QStringLiteral("/") : QString());
    MessageRecorder messages;
    const TPathFinder paths(data, QStringLiteral("/opt/glademark/bin"));
    QCOMPARE(paths.IniFile(), dir.path() + QStringLiteral("/Glademark/Config/Glademark.ini"));
    QCOMPARE(paths.DataBase(), dir.path() + QStringLiteral("/Glademark/DB/Glademark.db"));
    QCOMPARE(paths.HelpFile(), QStringLiteral("/opt/glademark/bin/Glademark.chm"));
    QVERIFY(QFileInfo(dir.path() + QStringLiteral("/Glademark/Config")).isDir());
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/Glademark/DB"))); // not created here
    QVERIFY(messages.messages().isEmpty());
}

void TestFileUtils::existingFolderNotTouched()
{
    QTemporaryDir dir;
    const QString config = dir.path() + QStringLiteral("/Glademark/Config");
    QVERIFY(QDir().mkpath(config));
    QFile marker(config + QStringLiteral("/keep.txt"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    // Adding or removing an entry changes a folder's modification time. It is therefore read after
    // the marker file is made and compared after construction.
    const QDateTime before = QFileInfo(config).lastModified();
    MessageRecorder messages;
    TPathFinder paths(dir.path(), dir.path());
    QVERIFY(messages.messages().isEmpty());
    QVERIFY(marker.exists());
    QCOMPARE(QFileInfo(config).lastModified(), before);
}

void TestFileUtils::uncreatableFolderGivesMessage()
{
    QTemporaryDir dir;
    // A plain file named "Glademark" blocks the settings folder.
    QFile blocker(dir.path() + QStringLiteral("/Glademark"));
    // Opening for writing creates the empty file. A folder of the same name then cannot be made,
    // not even by root, whom permission bits would not stop.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MessageRecorder messages;
    const TPathFinder paths(dir.path(), dir.path());
    QCOMPARE(messages.messages().size(), 1);
    QCOMPARE(messages.messages().first().text,
             QStringLiteral("Неудалось создать папку ") + dir.path() + QStringLiteral("/Glademark/Config/"));
    QCOMPARE(messages.messages().first().kind, MsgKind::Error);
    QCOMPARE(messages.messages().first().buttons, MsgButtons(MsgButton::Ok));
    // Start-up goes on with the paths as computed.
    QCOMPARE(paths.DataBase(), dir.path() + QStringLiteral("/Glademark/DB/Glademark.db"));
}

void TestFileUtils::noDataFolderRaises()
{
    try {
        TPathFinder paths(QString(), QStringLiteral("/tmp"));
        // Reached when the constructor returns normally for an empty data folder; the expected
        // path goes straight to the catch block.
        QFAIL("no error raised");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), QStringLiteral("Каталог для хранения настроек программы не найден."));
    }
}

// Numbers 0 and 42 give the same file name, so a number without a report of its own falls back to
// the standard one.
void TestFileUtils::reportFile()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/P/bin")));
    const TPathFinder paths(dir.path(), dir.path() + QStringLiteral("/P/bin"));
    QCOMPARE(TPathFinder::ReportFileName(0), QStringLiteral("Standart.fr3"));
    QCOMPARE(TPathFinder::ReportFileName(42), QStringLiteral("Standart.fr3"));
    const QString report = paths.ReportFile(0);
    // The path is joined as plain text and keeps its "//../". Cleaned, it leads from P/bin to the
    // neighbouring P/Reports.
    QCOMPARE(report, dir.path() + QStringLiteral("/P/bin//../Reports/Standart.fr3"));
    QCOMPARE(QDir::cleanPath(report), dir.path() + QStringLiteral("/P/Reports/Standart.fr3"));
}

void TestFileUtils::environmentFolder()
{
    // The test runner points the machine-wide folder at a fresh temporary one.
    const QString env = qEnvironmentVariable("GLADEMARK_COMMON_APPDATA");
    // Checked first, so that a run without the variable stops here, before the default constructor
    // gets to create folders in the real machine-wide place.
    QVERIFY(!env.isEmpty());
    QCOMPARE(TPathFinder::GetCommonAppData(), env);
    const TPathFinder paths;
    QCOMPARE(paths.IniFile(), env + QStringLiteral("/Glademark/Config/Glademark.ini"));
    QCOMPARE(paths.HelpFile(), QCoreApplication::applicationDirPath() + QStringLiteral("/Glademark.chm"));
}

// Modes are octal. New folders are expected to take over the data folder's group write and setgid
// bits, so that other members of the group can work in them.
void TestFileUtils::sharedDataFolder_data()
{
    QTest::addColumn<int>("dataMode");
    QTest::addColumn<int>("expected"); // of the folders made in it

    QTest::newRow("group folder, setgid") << 02775 << 02775;
    QTest::newRow("group-writable folder") << 0775 << 0775;
    QTest::newRow("private folder") << 0755 << 0755;
}

void TestFileUtils::sharedDataFolder()
{
    QFETCH(int, dataMode);
    QFETCH(int, expected);
    // With mask 022 a plain mkdir gives at most 0755, so group write in the result has to be set
    // explicitly by the tested code. The mask belongs to the whole process, hence the restore
    // right after construction.
    const mode_t oldMask = ::umask(022);
    QTemporaryDir dir;
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), mode_t(dataMode)), 0);
    MessageRecorder messages;
    const TPathFinder paths(dir.path(), dir.path());
    ::umask(oldMask);
    QVERIFY(messages.messages().isEmpty());
    for (const QString &folder : {QStringLiteral("/Glademark"), QStringLiteral("/Glademark/Config")}) {
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(dir.path() + folder).constData(), &st), 0);
        // 07777 drops the file type and keeps the permissions with setuid, setgid and sticky.
        // Octal text makes a failure readable as a mode.
        QCOMPARE(QString::number(st.st_mode & 07777, 8), QString::number(expected, 8));
    }
}

QTEST_GUILESS_MAIN(TestFileUtils)
#include "tst_fileutils.moc"
