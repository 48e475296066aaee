/*
 * Starts the built program as a separate process and checks what a calling script can see: exit
 * code, both output streams and the files on disk. The data function lists the cases, and each
 * runs in a data folder of its own, handed to the program through an environment variable. Code 0
 * goes with one good copy and its path on standard output, 1 with a copy that failed and 2 with
 * wrong arguments, the last two explained on standard error.
 */
#include "db/Backup.h"
#include "support/TestDatabase.h"
#include "BackupFixture.h"

using BackupFixture::fileHash;

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// "glademark --backup [FOLDER]" run as a script would run it.
class TestBackupCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exitCodes_data();
    void exitCodes();
};

void TestBackupCli::exitCodes_data()
{
    QTest::addColumn<bool>("withRegister");
    QTest::addColumn<QString>("folder"); // relative to the data folder; "-" for none given
    QTest::addColumn<int>("extraArgs");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("copiesIn"); // where the one good copy must be, relative to the data folder

    QTest::newRow("default folder") << true << QStringLiteral("-") << 0 << 0 << QStringLiteral("Glademark/Backup");
    QTest::newRow("folder given") << true << QStringLiteral("elsewhere/copies") << 0 << 0
                                  << QStringLiteral("elsewhere/copies");
    // The test makes "blocker" a regular file, so no folder can be created below it.
    QTest::newRow("folder under a file") << true << QStringLiteral("blocker/copies") << 0 << 1 << QString();
    QTest::newRow("no register") << false << QStringLiteral("-") << 0 << 1 << QString();
    // "x" and one "extra" make two arguments after --backup, where at most one is accepted.
    QTest::newRow("too many arguments") << true << QStringLiteral("x") << 1 << 2 << QString();
}

void TestBackupCli::exitCodes()
{
    QFETCH(bool, withRegister);
    QFETCH(QString, folder);
    QFETCH(int, extraArgs);
    QFETCH(int, exitCode);
    QFETCH(QString, copiesIn);

    QTemporaryDir data;
    QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("Glademark/DB"))));
    const QString registerFile = data.filePath(QStringLiteral("Glademark/DB/Glademark.db"));
    TestDatabase db(true);
    if (withRegister)
        QVERIFY(QFile::copy(db.path(), registerFile));
    QFile blocker(data.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Empty when there is no register. The comparison after the run then also shows that none was
    // created, as even an empty file has a hash.
    const QByteArray before = fileHash(registerFile);

    QStringList args{QStringLiteral("--backup")};
    if (folder != QStringLiteral("-"))
        args << data.filePath(folder);
    for (int i = 0; i < extraArgs; ++i)
        args << QStringLiteral("extra");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GLADEMARK_COMMON_APPDATA"), data.path());
    env.remove(QStringLiteral("DISPLAY")); // no window is wanted, and none can be had
    // No platform plugin has this name, so a program that tried to start its graphical side would
    // fail here.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none-at-all"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(GLADEMARK_EXE), args);
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // Puts the program's error text into the failure message, which a bare comparison of codes
    // would not show.
    QVERIFY2(p.exitCode() == exitCode, qPrintable(QStringLiteral("%1: %2").arg(p.exitCode()).arg(err)));
    QCOMPARE(fileHash(registerFile), before);

    if (exitCode == 0) {
        const QDir copies(data.filePath(copiesIn));
        const QStringList made = copies.entryList({QStringLiteral("Glademark-*.db")}, QDir::Files);
        QCOMPARE(made.size(), 1);
        // Apart from surrounding white space the output is the path alone, so a script can use it
        // directly.
        QCOMPARE(out, QDir::toNativeSeparators(copies.filePath(made.first())));
        QCOMPARE(Backup::QuickCheck(copies.filePath(made.first())), QString());
        QCOMPARE(Backup::CountRows(copies.filePath(made.first())).acts, Backup::CountRows(db.path()).acts);
    } else {
        QVERIFY(out.isEmpty());
        QVERIFY2(err.contains(exitCode == 2 ? QStringLiteral("Использование") : QStringLiteral("Резервная копия не сделана")),
                 qPrintable(err));
        // The default folder may be missing or empty, but a failed run must not leave a file in
        // it.
        QVERIFY(!QDir(data.filePath(QStringLiteral("Glademark/Backup"))).exists()
                || QDir(data.filePath(QStringLiteral("Glademark/Backup"))).isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestBackupCli)
#include "tst_backupcli.moc"
