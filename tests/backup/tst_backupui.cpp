/*
 * Drives the backup service, its dialog, the settings page and the compaction command inside the
 * application. Message boxes are answered in advance and recorded, and modal dialogs are worked by
 * a callback while they are open. AppGlobals is declared first in each test, so it outlives the
 * services and forms that use its database and paths. The startup work reports its end by a
 * signal, so those tests attach a spy, start it and wait.
 */
#include "db/Backup.h"
#include "db/BackupFolder.h"
#include "db/BackupRetention.h"
#include "db/DBMain.h"
#include "foundation/IniFile.h"
#include "support/AppGlobals.h"
#include "BackupFixture.h"
#include "support/MessageRecorder.h"
#include "support/ModalDriver.h"
#include "ui/BackupService.h"
#include "ui/BackupPage.h"
#include "ui/Backups.h"
#include "ui/Main.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace BackupFixture;

namespace {

// Worked out anew at each call from the current SystemPath.
QString defaultFolder()
{
    return TBackupFolder::DefaultPath(SystemPath->DataBase());
}

} // namespace

class TestBackupUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restoreRereadsListsAndKeepsTheCurrentFile();
    void unwritableFolderIsToldOncePerRun();
    void startupCopyOnceADay();
    void startupCheckOffersTheNewestGoodCopy();
    void aRegisterThatDidNotOpenIsNotCalledDamaged();
    void compressRefusesADamagedFile();
    void dialogListsTheCopies();
    void settingsPageSavesItsOwnSection();
};

// Covers both answers to the question Restore asks: No leaves the emptied register as it is, Yes
// brings the rows back and keeps the emptied file.
void TestBackupUi::restoreRereadsListsAndKeepsTheCurrentFile()
{
    AppGlobals g;
    MessageRecorder messages;
    TBackupService service(g.db->path(), defaultFolder(), SystemPath->IniFile());
    const QString copy = service.CopyNow();
    QVERIFY(!copy.isEmpty());
    const int acts = DBModule->MainInspections->rowCount();
    QVERIFY(acts > 0);

    g.db->exec(QStringLiteral("DELETE FROM VIOLATIONS"));
    g.db->exec(QStringLiteral("DELETE FROM INSPECTIONS"));
    // The rows were deleted behind the model's back. Rereading brings it to 0, so the later count
    // cannot be left over from before the deletion.
    DBModule->UpdateTable(ActsId);
    QCOMPARE(DBModule->MainInspections->rowCount(), 0);

    // The answer must be set beforehand, because the question is asked and answered inside
    // Restore.
    messages.answer(MsgButton::No);
    QVERIFY(!service.Restore(copy));
    QCOMPARE(Backup::CountRows(g.db->path()).acts, 0);

    // Drops the messages of the refused attempt, so the indexes below count from the second one.
    messages.clear();
    messages.answer(MsgButton::Yes);
    QVERIFY(service.Restore(copy));
    // The question and then the notice of success, which names the kept file.
    QCOMPARE(messages.messages().size(), 2);
    QCOMPARE(messages.messages().at(1).kind, MsgKind::Information);
    // The lists show the restored rows without a refresh of their own.
    QCOMPARE(DBModule->MainInspections->rowCount(), acts);
    QCOMPARE(DBModule->Acts->rowCount(), acts);
    const QStringList kept = QDir(defaultFolder()).entryList({QStringLiteral("Glademark-before-restore-*.db")});
    QCOMPARE(kept.size(), 1);
    QVERIFY(messages.texts().at(1).contains(kept.first()));
    // No acts: the kept file is the register as it was just before the restore, not the copy.
    QCOMPARE(Backup::CountRows(QDir(defaultFolder()).filePath(kept.first())).acts, 0);
    QCOMPARE(Backup::QuickCheck(g.db->path()), QString());
}

// An automatic copy reports its failure once per service, while one requested by the user reports
// it each time. CopyNow's argument tells the two apart.
void TestBackupUi::unwritableFolderIsToldOncePerRun()
{
    AppGlobals g;
    MessageRecorder messages;
    QFile blocker(g.dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Read inside a lambda, so the file is closed again before the service starts its work.
    const QByteArray before = [&] {
        QFile f(g.db->path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    TBackupService service(g.db->path(), defaultFolder(), SystemPath->IniFile());
    // Changes the options in memory, and the service uses them without a save.
    service.Options().Folder = g.dir.filePath(QStringLiteral("blocker/copies"));

    QVERIFY(service.CopyNow(false).isEmpty());
    QVERIFY(service.CopyNow(false).isEmpty());
    QCOMPARE(messages.messages().size(), 1);
    QVERIFY(messages.texts().first().contains(QStringLiteral("Не удалось сделать резервную копию")));
    QVERIFY(messages.texts().first().contains(QStringLiteral("База данных не изменена")));
    // Asked for by the user, the failure is told again.
    QVERIFY(service.CopyNow(true).isEmpty());
    QCOMPARE(messages.messages().size(), 2);
    // Compaction goes on only when the user says so.
    messages.answer(MsgButton::No);
    // With no copy possible the service asks whether to go on, and No makes it return false.
    QVERIFY(!service.BeforeCompress());
    QCOMPARE(messages.messages().last().kind, MsgKind::Question);

    QFile f(g.db->path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // The lists still work.
    DBModule->UpdateTable(ActsId);
    QVERIFY(DBModule->MainInspections->rowCount() > 0);
}

// Two services one after the other stand for two starts of the program on the same day. The second
// must find the first one's copy and add none.
void TestBackupUi::startupCopyOnceADay()
{
    AppGlobals g;
    MessageRecorder messages;
    for (int run = 0; run < 2; ++run) {
        TBackupService service(g.db->path(), defaultFolder(), SystemPath->IniFile());
        // Attached before the start, so the signal cannot be missed.
        QSignalSpy done(&service, &TBackupService::startupDone);
        service.StartAfterLoad();
        QVERIFY(done.wait(30000));
    }
    // Startup copies are silent when they succeed.
    QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));
    const QList<TBackupCopy> copies = TBackupFolder(defaultFolder()).Copies();
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies.first().time.date(), QDate::currentDate());
    QCOMPARE(Backup::QuickCheck(copies.first().path), QString());

    // Switched off: no copy at all.
    QFile::remove(copies.first().path);
    // Today's copy has just been deleted, so only the switch can keep a new one from being made.
    TBackupService off(g.db->path(), defaultFolder(), SystemPath->IniFile());
    off.Options().Enabled = false;
    QSignalSpy done(&off, &TBackupService::startupDone);
    off.StartAfterLoad();
    QVERIFY(done.wait(30000));
    QCOMPARE(TBackupFolder(defaultFolder()).Copies().size(), 0);
}

// The register and its newest copy are both damaged, so startup must check the copies and not go
// by date alone.
void TestBackupUi::startupCheckOffersTheNewestGoodCopy()
{
    AppGlobals g;
    MessageRecorder messages;
    addFiller(*g.db, 20000);
    TBackupService service(g.db->path(), defaultFolder(), SystemPath->IniFile());
    const QString good = service.CopyNow();
    QVERIFY(!good.isEmpty());
    // A newer copy that has gone bad since is passed over.
    const QDateTime goodTime = TBackupFolder(defaultFolder()).Copies().first().time;
    // One second later than the good copy and named by the same rule, so it counts as the newest
    // dated copy.
    const QString bad = QDir(defaultFolder()).filePath(BackupNames::CopyName(goodTime.addSecs(1)));
    QVERIFY(QFile::copy(good, bad));
    damageMiddle(bad);
    damageMiddle(g.db->path());

    messages.answer(MsgButton::Yes);
    QSignalSpy done(&service, &TBackupService::startupDone);
    service.StartAfterLoad();
    QVERIFY(done.wait(30000));
    // Other messages may follow the answer, so only the first one is examined.
    QVERIFY(messages.messages().size() >= 1);
    const RecordedMessage &warning = messages.messages().first();
    QVERIFY2(warning.text.contains(QStringLiteral("Файл базы данных повреждён")), qPrintable(warning.text));
    QVERIFY2(warning.text.contains(QFileInfo(good).fileName()), qPrintable(warning.text));
    QCOMPARE(warning.buttons, MsgButtons(MsgButton::Yes | MsgButton::No));
    // Yes restored it, and the damaged file was kept.
    QCOMPARE(Backup::QuickCheck(g.db->path()), QString());
    const QStringList kept = QDir(defaultFolder()).entryList({QStringLiteral("Glademark-before-restore-*.db")});
    QCOMPARE(kept.size(), 1);
    // The kept file still fails its check, which shows that it is the damaged register and not the
    // restored one.
    QVERIFY(!Backup::QuickCheck(QDir(defaultFolder()).filePath(kept.first())).isEmpty());
    // No copy of the damaged file was made.
    QCOMPARE(TBackupFolder(defaultFolder()).Copies().size(), 2);
}

void TestBackupUi::aRegisterThatDidNotOpenIsNotCalledDamaged()
{
    AppGlobals g(false);
    MessageRecorder messages;
    const QString missing = g.dir.filePath(QStringLiteral("nowhere/Glademark.db"));
    // Opening is tried in the constructor, and its failure is reported there, so the recorder has
    // to exist already.
    TDBModule module(missing);
    // Points to a local object and is set back to null at the end, so that it does not outlive the
    // module.
    DBModule = &module;
    QVERIFY(messages.titles().contains(QStringLiteral("Ошибка подключения к базе данных")));
    // From here on the number must not grow: the user has already been told of the failure.
    const qsizetype told = messages.messages().size();

    TBackupService service(missing, defaultFolder(), SystemPath->IniFile());
    QSignalSpy done(&service, &TBackupService::startupDone);
    service.StartAfterLoad();
    // The signal may come during StartAfterLoad itself or later. QSignalSpy::wait sees only
    // signals that arrive after it is called, so the count is looked at first.
    QVERIFY(done.count() == 1 || done.wait(30000));
    // The compaction goes on to report its own failure.
    QVERIFY(service.BeforeCompress());
    QCOMPARE(messages.messages().size(), told);
    // Nor may the startup or the compaction have created the folder for copies.
    QVERIFY(!QFileInfo::exists(defaultFolder()));
    DBModule = nullptr;
}

// Compacts a sound register first, to show that the command works, and then the same one with a
// damaged page.
void TestBackupUi::compressRefusesADamagedFile()
{
    AppGlobals g;
    MessageRecorder messages;
    addFiller(*g.db, 20000);
    TFormMain form;
    form.action(QStringLiteral("FileCompress"))->trigger();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("БД сжата.")});
    QCOMPARE(TBackupFolder(defaultFolder()).Copies().size(), 1); // the copy came first

    messages.clear();
    damageMiddle(g.db->path());
    const qint64 size = QFileInfo(g.db->path()).size();
    // Declines the one question that the failed copy leads to.
    messages.answer(MsgButton::No);
    form.action(QStringLiteral("FileCompress"))->trigger();
    QCOMPARE(messages.messages().size(), 1);
    QVERIFY2(messages.texts().first().startsWith(QStringLiteral("Сжатие базы данных отменено.")),
             qPrintable(messages.texts().first()));
    QVERIFY(!messages.texts().contains(QStringLiteral("БД сжата.")));
    // The same size as before, and below still only the copy from the first round: neither a
    // compaction nor a copy took place.
    QCOMPARE(QFileInfo(g.db->path()).size(), size);
    QCOMPARE(TBackupFolder(defaultFolder()).Copies().size(), 1);
}

void TestBackupUi::dialogListsTheCopies()
{
    AppGlobals g;
    MessageRecorder messages;
    TFormMain form;
    QVERIFY(form.action(QStringLiteral("FileBackups")));
    QCOMPARE(form.action(QStringLiteral("FileBackups"))->text(), QStringLiteral("Резервные копии..."));
    const int cuts = Backup::CountRows(g.db->path()).cuts;
    const int acts = Backup::CountRows(g.db->path()).acts;
    QVERIFY(cuts > 0 && acts > 0);

    // Filled in while the dialog is open and compared after it has closed. Starting at -1 keeps
    // "never set" apart from 0 rows and from a disabled button.
    int rowsAtStart = -1;
    QStringList row;
    int restoreEnabledEmpty = -1;
    // Must be in place before the trigger, which returns only when the dialog has closed; the
    // callback closes it with reject.
    ModalDriver driver([&](QDialog *dialog) {
        auto *list = child<QTableWidget>(dialog, "CopiesList");
        rowsAtStart = list->rowCount();
        restoreEnabledEmpty = child<QPushButton>(dialog, "RestoreBtn")->isEnabled();
        child<QPushButton>(dialog, "CreateBtn")->click();
        // Without a row there are no items to read. The list of texts then stays empty and the
        // size check below reports it.
        if (list->rowCount() == 1)
            for (int c = 0; c < 4; ++c)
                row << list->item(0, c)->text();
        dialog->reject();
    });
    form.action(QStringLiteral("FileBackups"))->trigger();
    QCOMPARE(driver.count(), 1);
    QCOMPARE(rowsAtStart, 0);
    QCOMPARE(restoreEnabledEmpty, 0);
    QCOMPARE(row.size(), 4);
    QCOMPARE(row.at(2), QString::number(cuts));
    QCOMPARE(row.at(3), QString::number(acts));
    // The first ten characters are the date, as in "16.12.2026"; the rest of the cell is not
    // compared.
    QCOMPARE(row.at(0).left(10), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    QVERIFY(messages.messages().isEmpty());
}

// Changes both settings on the page, then looks for them in the ini file and in the running
// service.
void TestBackupUi::settingsPageSavesItsOwnSection()
{
    AppGlobals g;
    MessageRecorder messages;
    TFormMain form;
    const QString chosen = g.dir.filePath(QStringLiteral("my-copies"));
    ModalDriver driver([&](QDialog *dialog) {
        auto *tabs = child<QTabWidget>(dialog, "PageControl");
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(1), QStringLiteral("Резервные копии"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("База данных"));
        auto *enabled = child<QCheckBox>(dialog, "BackupEnabledBox");
        QVERIFY(enabled->isChecked());
        auto *folder = child<QLineEdit>(dialog, "BackupFolderEdit");
        QCOMPARE(folder->placeholderText(), QDir::toNativeSeparators(defaultFolder()));
        enabled->setChecked(false);
        folder->setText(QDir::toNativeSeparators(chosen));
        child<QPushButton>(dialog, "OKBtn")->click();
    });
    form.action(QStringLiteral("ToolsOptions"))->trigger();
    QCOMPARE(driver.count(), 1);
    const TIniFile ini(SystemPath->IniFile());
    // Typed with native separators but stored with forward slashes, as Qt writes paths.
    QCOMPARE(ini.ReadString(QStringLiteral("Backup"), QStringLiteral("Folder")), chosen);
    // The fallback is 1, so a missing key would fail here instead of passing for "switched off".
    QCOMPARE(ini.ReadInteger(QStringLiteral("Backup"), QStringLiteral("Enabled"), 1), 0);
    QVERIFY(ini.SectionExists(QStringLiteral("ProgramOptions")));
    QVERIFY(!ini.SectionExists(QStringLiteral("Database"))); // where the register lives is left as it was
    // The service owned by the form takes the new settings over at once, without a restart.
    QCOMPARE(form.Backups()->Folder().path(), chosen);
    QVERIFY(!form.Backups()->Options().Enabled);
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestBackupUi)
#include "tst_backupui.moc"
