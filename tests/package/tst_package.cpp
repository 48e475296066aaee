/*
 * Builds the Debian package with cpack, then checks it in three ways: by its listing and control
 * data, by its files unpacked into a temporary folder, and by a real installation when run as
 * root. initTestCase runs first and fills FDeb, FListing and FRoot, which the other tests read; if
 * it skips or fails, they do not run. External tools go through run, which turns each outcome into
 * an exit code and text, and database counts go through scalar. The test that changes the machine
 * is declared last.
 */
#include "foundation/FileUtils.h"
#include "ui/HelpWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

const QString Prefix = QStringLiteral(GLADEMARK_PACKAGE_PREFIX);
// An absolute path on the machine itself, not under FRoot: it matters only to the real
// installation.
const QString DataBase = QStringLiteral("/var/lib/Glademark/DB/Glademark.db");

// A code of -1 means that the program did not start, did not finish in time or crashed; out then
// may hold an explanation instead of the program's output.
struct Result {
    int code = -1;
    QString out;
};

// The tools' output is read as text: their English, not the user's language.
QProcessEnvironment toolEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides LANG and the other LC_ variables. LANGUAGE is a separate list of message
    // languages, so it is taken out as well.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.remove(QStringLiteral("LANGUAGE"));
    return env;
}

// Runs a program to its end and never throws or fails the test itself: callers compare code and
// show out. Standard output and error are merged, so an exact comparison of out also notices
// warnings.
Result run(const QString &program, const QStringList &args, int timeoutMs = 60000,
           const QProcessEnvironment &env = toolEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Result r;
    // waitForFinished also returns false when the program could not be started. After kill, the
    // second wait lets the process end before QProcess is destroyed.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.out = QStringLiteral("%1 did not finish: %2").arg(program, p.errorString());
        return r;
    }
    // exitCode has no meaning after a crash, so a crash is reported as -1.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

// Returns the first column of the first row as a number, or -1 when the database does not open,
// the query fails or there is no row. COUNT(*) is never negative, so a failure cannot pass for an
// empty table.
int scalar(const QString &dbPath, const QString &sql)
{
    int value = -1;
    {
        // The inner block ends the life of the connection and the query before removeDatabase,
        // which would otherwise warn that the connection is still in use. The name "probe" is then
        // free for the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(dbPath);
        // Must be set before open. Read-only mode also keeps SQLite from creating an empty file
        // when the database is missing.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return value;
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void files_data();
    void files();
    void control();
    void desktopEntry();
    void icons();
    void programFindsItsFilesByItsPathRules();
    void installRunRemove();

private:
    // Holds the built package and the unpacked tree; both are deleted together with the test
    // object.
    QTemporaryDir FWork;
    QString FDeb;
    QString FRoot; // the package's files, unpacked
    // The output of dpkg-deb -c, one line for each entry: permissions, owner, size, date and path.
    QString FListing;
};

void TestPackage::initTestCase()
{
    // A skip here skips the whole test class, since nothing can be checked without a package.
    for (const char *tool : {"cpack", "dpkg-deb"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool))));
    QVERIFY(FWork.isValid());
    // -B sends the package to the temporary folder, not the build folder. Packing gets 480000 ms,
    // eight minutes, in place of the usual one.
    const Result cpack = run(QStringLiteral("cpack"),
                             {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                              QStringLiteral(GLADEMARK_BINARY_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
                              FWork.path()},
                             480000);
    QVERIFY2(cpack.code == 0, qPrintable(cpack.out));
    const QStringList debs = QDir(FWork.path()).entryList({QStringLiteral("glademark_*.deb")}, QDir::Files);
    // Exactly one match is required, so FDeb cannot be ambiguous.
    QCOMPARE(debs.size(), 1);
    FDeb = QDir(FWork.path()).filePath(debs.first());
    // The second condition leaves the architecture open: a name with the right version passes on
    // machines other than amd64 too.
    QVERIFY(FDeb.endsWith(QStringLiteral("glademark_" GLADEMARK_VERSION "_amd64.deb"))
            || FDeb.contains(QStringLiteral("glademark_" GLADEMARK_VERSION "_")));

    const Result listing = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), FDeb});
    QCOMPARE(listing.code, 0);
    FListing = listing.out;
    FRoot = FWork.filePath(QStringLiteral("root"));
    // -x only extracts the files; the package's install scripts are not run, so this needs no
    // root.
    const Result unpack = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), FDeb, FRoot});
    QVERIFY2(unpack.code == 0, qPrintable(unpack.out));
}

// One row for each entry that the package must hold. Paths are written as on the installed system;
// files adds the leading dot of the listing. An empty linkTarget means that the entry is not a
// link.
void TestPackage::files_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mode"); // the listing's permission column
    QTest::addColumn<QString>("linkTarget");

    const QString exe = QStringLiteral("-rwxr-xr-x");
    const QString file = QStringLiteral("-rw-r--r--");
    QTest::newRow("program") << Prefix + "/bin/glademark" << exe << QString();
    QTest::newRow("initdb") << Prefix + "/bin/glademark-initdb" << exe << QString();
    // Reports beside the program's folder, the manual inside it.
    QTest::newRow("template") << Prefix + "/Reports/Standart.fr3" << file << QString();
    QTest::newRow("summary template") << Prefix + "/Reports/Svod.html" << file << QString();
    QTest::newRow("manual") << Prefix + "/bin/help/index.html" << file << QString();
    QTest::newRow("manual picture") << Prefix + "/bin/help/images/main-acts.png" << file << QString();
    QTest::newRow("menu entry") << "/usr/share/applications/glademark.desktop" << file << QString();
    QTest::newRow("icon") << "/usr/share/icons/hicolor/48x48/apps/glademark.png" << file << QString();
    QTest::newRow("link on PATH") << "/usr/bin/glademark" << "lrwxrwxrwx" << Prefix + "/bin/glademark";
    QTest::newRow("initdb on PATH") << "/usr/bin/glademark-initdb" << "lrwxrwxrwx" << Prefix + "/bin/glademark-initdb";
}

// An ordinary entry ends with its path, a link goes on with " -> " and its target. Matching the
// space, the dot and what follows the path keeps neighbours apart: "/usr/bin/glademark" does not
// pick up the line of "/usr/bin/glademark-initdb".
void TestPackage::files()
{
    QFETCH(QString, path);
    QFETCH(QString, mode);
    QFETCH(QString, linkTarget);
    QString line;
    for (const QString &l : FListing.split(QLatin1Char('\n')))
        if (l.endsWith(QStringLiteral(" .") + path) || l.contains(QStringLiteral(" .") + path + QStringLiteral(" -> ")))
            line = l;
    QVERIFY2(!line.isEmpty(), qPrintable(path + QStringLiteral(" is not in the package:\n") + FListing));
    // The first character of the mode is the entry's type, so a link in place of a file fails here
    // as well.
    QVERIFY2(line.startsWith(mode), qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral(" root/root ")), qPrintable(line));
    if (!linkTarget.isEmpty())
        QVERIFY2(line.endsWith(QStringLiteral(" -> ") + linkTarget), qPrintable(line));
}

void TestPackage::control()
{
    const Result fields = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), FDeb});
    QCOMPARE(fields.code, 0);
    QVERIFY2(fields.out.contains(QStringLiteral("\nVersion: " GLADEMARK_VERSION "\n")), qPrintable(fields.out));
    // With MultilineOption ^ and $ match at every line, so the capture is the one Depends line.
    // Without such a field it is empty and the first package in the loop fails.
    const QRegularExpression depends(QStringLiteral("^Depends: (.*)$"), QRegularExpression::MultilineOption);
    const QString deps = depends.match(fields.out).captured(1);
    // Linked libraries and the plug-ins Qt loads at run time.
    for (const char *package : {"libqt6widgets6", "libqt6sql6 ", "libqt6printsupport6", "libsqlite3-0",
                                "libqt6sql6-sqlite", "qt6-qpa-plugins", "adduser"})
        QVERIFY2(deps.contains(QString::fromLatin1(package).trimmed()), qPrintable(deps));

    // The register is made by the post-install step, never shipped: removing
    // the package then cannot remove the user's data.
    QVERIFY2(!FListing.contains(QStringLiteral(" ./var/")), qPrintable(FListing));
    // -I lists the control files with their sizes; the star in the pattern is the mark of an
    // executable script, so a postinst without the execute bit fails.
    const Result scripts = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-I"), FDeb});
    QVERIFY2(scripts.out.contains(QRegularExpression(QStringLiteral("\\d+ bytes,\\s+\\d+ lines\\s+\\*\\s+postinst"))),
             qPrintable(scripts.out));
    QVERIFY2(!scripts.out.contains(QStringLiteral("postrm")), qPrintable(scripts.out));
}

void TestPackage::desktopEntry()
{
    const QString entry = FRoot + "/usr/share/applications/glademark.desktop";
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
        QSKIP("desktop-file-validate is not installed (scripts/install-deps installs it)");
    const Result validate = run(QStringLiteral("desktop-file-validate"), {entry});
    // Warnings fail the test too: the validator must exit with 0 and print nothing.
    QVERIFY2(validate.code == 0 && validate.out.trimmed().isEmpty(), qPrintable(validate.out));

    QFile f(entry);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.contains(QStringLiteral("\nName=Глейдмарк\n")));
    QVERIFY(text.contains(QStringLiteral("\nCategories=Office;\n")));
    // What the menu starts must be in the package: the command on the PATH and the icon.
    const QString exec = QRegularExpression(QStringLiteral("\nExec=(\\S+)")).match(text).captured(1);
    // The link points to an absolute path under Prefix, which need not exist on this machine while
    // the package is only unpacked. exists() would follow it; isSymLink looks at the link itself.
    QVERIFY(QFileInfo(FRoot + "/usr/bin/" + exec).isSymLink());
    // The entry gives a bare icon name; the theme folder and the extension are added here.
    const QString icon = QRegularExpression(QStringLiteral("\nIcon=(\\S+)")).match(text).captured(1);
    QVERIFY(QFileInfo::exists(FRoot + "/usr/share/icons/hicolor/48x48/apps/" + icon + ".png"));
}

void TestPackage::icons()
{
    const QDir hicolor(FRoot + "/usr/share/icons/hicolor");
    // Takes every size folder found, so a size beyond the seven wanted ones is checked too.
    const QStringList sizes = hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const char *wanted : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128"})
        QVERIFY2(sizes.contains(QString::fromLatin1(wanted)), qPrintable(sizes.join(' ')));
    for (const QString &size : sizes) {
        const QImage image(hicolor.filePath(size + "/apps/glademark.png"));
        QVERIFY2(!image.isNull(), qPrintable(size));
        // The folder name gives the expected size: "48x48" yields 48, so the picture must be 48 by
        // 48 and its middle is pixel (24, 24).
        const int n = size.section(QLatin1Char('x'), 0, 0).toInt();
        QCOMPARE(image.size(), QSize(n, n));
        // Drawn, not blank: the tree's green is in the middle of the picture.
        QVERIFY2(qGreen(image.pixel(n / 2, n / 2)) > qRed(image.pixel(n / 2, n / 2)), qPrintable(size));
        // The corner must be fully transparent, or the icon would show a square background.
        QVERIFY(qAlpha(image.pixel(0, 0)) == 0);
    }
}

void TestPackage::programFindsItsFilesByItsPathRules()
{
    // The path rules themselves, with the unpacked program's folder as the executable's.
    QTemporaryDir data;
    // The data folder is new and empty, so neither file below can be found there.
    const TPathFinder paths(data.path(), FRoot + Prefix + "/bin");
    QVERIFY2(QFileInfo(paths.ReportFile(0)).isFile(), qPrintable(paths.ReportFile(0)));
    QVERIFY2(QFileInfo(HelpManualIndex(paths.HelpFile())).isFile(), qPrintable(HelpManualIndex(paths.HelpFile())));

    // The unpacked program answers --version with no display at all.
    QProcessEnvironment env = toolEnvironment();
    // Without these three variables Qt is given neither a display nor a platform plug-in to use.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const Result version = run(FRoot + Prefix + "/bin/glademark", {QStringLiteral("--version")}, 30000, env);
    QCOMPARE(version.code, 0);
    QCOMPARE(version.out, QStringLiteral("glademark " GLADEMARK_VERSION "\n"));
}

// Goes through the package's life on the real machine: install, start, check the data, install
// again over it, remove. It runs only as root and only where the package is not installed yet.
void TestPackage::installRunRemove()
{
    if (geteuid() != 0)
        QSKIP("installing the package needs root");
    if (run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QStringLiteral("glademark")})
            .out.contains(QStringLiteral("installed")))
        QSKIP("glademark is installed on this machine already; the test leaves it alone");
    // Must be read before the installation, which creates the database. The register outlives
    // removal, so a second run on the same machine finds it and leaves out the checks that hold
    // for a new one only.
    const bool freshRegister = !QFileInfo::exists(DataBase);

    const Result install = run(QStringLiteral("dpkg"), {QStringLiteral("-i"), FDeb}, 300000);
    QVERIFY2(install.code == 0, qPrintable(install.out));
    // A failed check below must not leave the package on the machine.
    auto removeAgain = qScopeGuard([] { run(QStringLiteral("dpkg"), {QStringLiteral("-r"), QStringLiteral("glademark")}, 300000); });

    // Started by its bare name, so this also tests the link in /usr/bin.
    const Result version = run(QStringLiteral("glademark"), {QStringLiteral("--version")});
    QCOMPARE(version.out, QStringLiteral("glademark " GLADEMARK_VERSION "\n"));

    // The data folder is the group's, setgid, and holds a register.
    QVERIFY(QFileInfo::exists(DataBase));
    for (const QString &folder : {QStringLiteral("/var/lib/Glademark"), QStringLiteral("/var/lib/Glademark/DB"),
                                  QStringLiteral("/var/lib/Glademark/Config")}) {
        const QFileInfo info(folder);
        QVERIFY2(info.isDir(), qPrintable(folder));
        if (freshRegister) {
            QCOMPARE(info.group(), QStringLiteral("glademark"));
            QVERIFY(info.permissions().testFlag(QFileDevice::WriteGroup));
            QVERIFY(!info.permissions().testFlag(QFileDevice::WriteOther));
            // QFileInfo's permissions have no setgid flag, so stat is asked. In 2775 the leading 2
            // is setgid, which gives new files the folder's group; 775 lets owner and group write
            // and others only read and enter.
            const Result mode = run(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), folder});
            QCOMPARE(mode.out.trimmed(), QStringLiteral("2775"));
        }
    }
    if (freshRegister) {
        const QFileInfo db(DataBase);
        QCOMPARE(db.group(), QStringLiteral("glademark"));
        QVERIFY(db.permissions().testFlag(QFileDevice::WriteGroup));
        QVERIFY(!db.permissions().testFlag(QFileDevice::WriteOther));
        // Reference rows, no register rows.
        QVERIFY(scalar(DataBase, QStringLiteral("SELECT COUNT(*) FROM REGIONS")) > 0);
        // An unreadable database gives -1 here, not 0, so it fails instead of looking empty.
        QCOMPARE(scalar(DataBase, QStringLiteral("SELECT COUNT(*) FROM CUTS")), 0);
        QCOMPARE(scalar(DataBase, QStringLiteral("SELECT COUNT(*) FROM INSPECTIONS")), 0);

        // A second installation keeps the register it finds.
        const Result sqlite = run(QStringLiteral("sqlite3"),
                                  {DataBase, QStringLiteral("INSERT INTO USERS (ID_USER, NAME) VALUES (777, 'Проба')")});
        // Without the sqlite3 tool the code is -1 and the second installation is left out. With
        // it, the added row must still be there afterwards: a count of 0 would mean that the
        // database was replaced.
        if (sqlite.code == 0) {
            const Result again = run(QStringLiteral("dpkg"), {QStringLiteral("-i"), FDeb}, 300000);
            QVERIFY2(again.code == 0, qPrintable(again.out));
            QCOMPARE(scalar(DataBase, QStringLiteral("SELECT COUNT(*) FROM USERS WHERE ID_USER = 777")), 1);
        }
    }

    const Result remove = run(QStringLiteral("dpkg"), {QStringLiteral("-r"), QStringLiteral("glademark")}, 300000);
    QVERIFY2(remove.code == 0, qPrintable(remove.out));
    // The guard is released only after a successful removal; if the check above fails, the guard
    // tries the removal once more.
    removeAgain.dismiss();
    QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/bin/glademark")));
    QVERIFY(!QFileInfo::exists(Prefix + "/bin/glademark"));
    // The register must still be there after the program is gone.
    QVERIFY(QFileInfo::exists(DataBase));
}

// Creates no GUI application, so the tests run without a display; QImage does not need one.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
