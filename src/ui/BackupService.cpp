/*
 * Checks the database file, makes dated copies of it and restores it from one. At startup
 * StartAfterLoad waits for the first lists, StartupCheck hands the work to a background job, and
 * StartupCheckDone reports the result and lets startupDone be emitted. CopyNow and BeforeCompress
 * instead run their work through RunAndWait, which returns only when the job has ended. Damage
 * found by either check goes to ReportDamage, which can lead to Restore. FJob holds the startup
 * job, and later work on the file waits for it first.
 */
#include "ui/BackupService.h"

#include "db/Backup.h"
#include "db/BackgroundLoad.h"
#include "db/Engine.h"
#include "db/BackupJob.h"
#include "db/BackupRetention.h"
#include "db/DBMain.h"
#include "foundation/Errors.h"
#include "foundation/Messages.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUrl>
#include <QTimer>

namespace {

const QString kTitle = QStringLiteral("Резервные копии");

QString Shown(const QDateTime &at)
{
    return at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// The newest copy of the folder that passes quick_check; runs on any thread.
QString NewestGoodIn(const TBackupFolder &folder)
{
    // Relies on Copies listing the newest first, as StartupCheck does too. QuickCheck returns an
    // empty text for a good file, and the search stops there, so older copies are not read.
    for (const TBackupCopy &c : folder.Copies())
        if (Backup::QuickCheck(c.path).isEmpty())
            return c.path;
    return {};
}

// Every open list of the main data module reads the database afresh.
void RereadLists()
{
    if (!DBModule)
        return;
    QList<TDataList *> lists{DBModule->Acts, DBModule->Violations};
    // The list identifiers from ActsId to PowersID are walked as consecutive integers; one without
    // a list gives null and is passed over below.
    for (int i = ActsId; i <= PowersID; ++i)
        lists << DBModule->ListOf(i);
    for (TDataList *list : lists) {
        if (!list || !list->isOpen())
            continue;
        try {
            list->refresh();
        } catch (const std::exception &e) {
            // Each list has its own try block, so a list that fails to refresh is reported and the
            // others are still reread.
            ShowMessage(ErrorText(e), QStringLiteral("Ошибка"), MsgKind::Error);
        }
    }
}

} // namespace

QString DatabaseFileOf(const QSqlDatabase &db)
{
    // The connection opens the file by a URI with its mode: file:///path?mode=rw.
    const QString name = db.databaseName();
    const QUrl url(name);
    return url.isLocalFile() ? url.toLocalFile() : name;
}

// With an empty ini file name the options keep their default values.
TBackupService::TBackupService(QString databaseFile, QString defaultFolder, QString iniFile, QObject *parent)
    : QObject(parent), FDatabase(std::move(databaseFile)), FDefaultFolder(std::move(defaultFolder)),
      FIniFile(std::move(iniFile))
{
    if (!FIniFile.isEmpty())
        FOptions.LoadFromIni(FIniFile);
}

TBackupService::~TBackupService() = default;

void TBackupService::SaveOptions() const
{
    FOptions.SaveToIni(FIniFile);
}

// The folder is built anew on each call, so a changed setting takes effect with the next
// operation.
TBackupFolder TBackupService::Folder() const
{
    return TBackupFolder(FOptions.FolderOr(FDefaultFolder));
}

QString TBackupService::NewestGoodCopy() const
{
    return NewestGoodIn(Folder());
}

// No data module counts as open, which lets the service work on its file alone. Only a module
// whose connection is closed gives false.
bool TBackupService::DatabaseOpen() const
{
    return !DBModule || DBModule->MainConnection.isOpen();
}

bool TBackupService::OnServer() const
{
    return DBModule && EngineOf(DBModule->MainConnection) == TEngine::Postgres;
}

void TBackupService::StartAfterLoad()
{
    // A register that did not open has been reported; there is nothing to check or copy.
    // The server keeps its own copies (its administrator's pg_dump), not the program.
    if (!DatabaseOpen() || OnServer()) {
        // Startup is finished here as well, so whoever waits for startupDone gets the signal even
        // when nothing is checked.
        FinishStartup();
        return;
    }
    // The copy and the check read the whole file: they wait until the lists
    // the window shows first are in, so they never slow its start.
    if (!FWaitLists) {
        // The timer is created once and looks at the lists every 200 ms; a further call just
        // starts it again.
        FWaitLists = new QTimer(this);
        FWaitLists->setInterval(200);
        connect(FWaitLists, &QTimer::timeout, this, [this] {
            if (DBModule) {
                for (const TDataList *list : {DBModule->MainInspections, DBModule->Cuts, DBModule->Acts})
                    if (list->isLoading())
                        return;
            }
            // Stopped before the check begins, or every further tick would start another job.
            FWaitLists->stop();
            StartupCheck();
        });
    }
    FWaitLists->start();
}

// The job answers with a list read by position: 0 is the problem found, 1 the newest good copy, 2
// the path of the copy just made, 3 the reason a copy failed. The list may be shorter, because
// QStringList::value gives an empty text for a missing position.
void TBackupService::StartupCheck()
{
    const TBackupFolder folder = Folder();
    bool copyDue = FOptions.Enabled;
    if (copyDue) {
        const QList<TBackupCopy> copies = folder.Copies();
        // One copy per calendar day, not per 24 hours: if the newest was made at 23:50 yesterday,
        // a start at 00:10 today makes another.
        copyDue = copies.isEmpty() || copies.first().time.date() != QDate::currentDate();
    }
    // The job captures copies of the path, the folder and the flag, so its thread does not touch
    // the service's members.
    const QString database = FDatabase;
    auto *job = new TBackupJob([database, folder, copyDue](const std::atomic<bool> &stop) {
        const QString problem = Backup::QuickCheck(database);
        // The check comes before the copy, so a file that fails it is not copied as the newest
        // backup. The search for a good copy also reads whole files, which is why it is done here
        // in the job.
        if (!problem.isEmpty())
            return QStringList{problem, NewestGoodIn(folder)};
        if (!copyDue || stop)
            return QStringList{};
        try {
            return QStringList{QString(), QString(), folder.MakeCopy(database, QDateTime::currentDateTime(), &stop)};
        } catch (const AppError &e) {
            // A failed copy is returned as data in position 3, which keeps it apart from a damaged
            // database in position 0.
            return QStringList{QString(), QString(), QString(), e.message()};
        }
    }, this);
    FJob = job;
    connect(job, &TBackupJob::finished, this, [this, job](const QStringList &result, const QString &error) {
        // The job is the sender of the signal being handled, so it is deleted later and not on the
        // spot.
        job->deleteLater();
        StartupCheckDone(result, error);
    });
    job->start();
}

// At most one message is shown, in this order: the job's own error, damage, a failed copy. Startup
// is finished in every case, after the message has been closed.
void TBackupService::StartupCheckDone(const QStringList &result, const QString &error)
{
    if (!error.isEmpty())
        TellCopyFailed(error, false);
    else if (!result.value(0).isEmpty())
        ReportDamage(result.value(0), result.value(1), QString());
    else if (!result.value(3).isEmpty())
        TellCopyFailed(result.value(3), false);
    FinishStartup();
}

void TBackupService::FinishStartup()
{
    // Set before the signal, so a slot called directly by it already finds startup done.
    FStartupDone = true;
    Q_EMIT startupDone();
}

// With always false the warning is shown once in the service's life. A forced warning sets the
// mark too, so it also silences the later unforced ones.
void TBackupService::TellCopyFailed(const QString &why, bool always)
{
    if (!always && FFolderTold)
        return;
    FFolderTold = true;
    ShowMessage(QStringLiteral("Не удалось сделать резервную копию базы данных в папке %1: %2\n"
                               "База данных не изменена, программа продолжает работу. "
                               "Папку резервных копий можно выбрать в настройках.")
                    .arg(QDir::toNativeSeparators(Folder().path()), why),
                kTitle, MsgKind::Warning);
}

// Runs the work in a job and returns its result as if it were a plain call; a failure is put into
// error. The job and the variables its handler refers to are locals, which works because the
// function stays in the loop until the handler has run.
QStringList TBackupService::RunAndWait(const std::function<QStringList(const std::atomic<bool> &)> &work,
                                       QString &error)
{
    // A copy already under way ends first: two copies would only race.
    if (FJob)
        FJob->wait();
    QEventLoop loop;
    QStringList result;
    TBackupJob job(work);
    // Connected before the job starts, so its end cannot be missed. The loop is the receiver,
    // which ties the handler to the caller's thread.
    connect(&job, &TBackupJob::finished, &loop, [&](const QStringList &r, const QString &e) {
        result = r;
        error = e;
        loop.quit();
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    job.start();
    // Painting and timers go on, but mouse and keyboard events are held back, so the user cannot
    // start another action while the file is being read.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
    return result;
}

// Returns the path of the new copy, or an empty text when it failed. The argument told forces the
// warning even if one was shown before.
QString TBackupService::CopyNow(bool told)
{
    const TBackupFolder folder = Folder();
    const QString database = FDatabase;
    QString error;
    const QStringList result = RunAndWait(
        [database, folder](const std::atomic<bool> &stop) {
            return QStringList{folder.MakeCopy(database, QDateTime::currentDateTime(), &stop)};
        },
        error);
    if (!error.isEmpty()) {
        TellCopyFailed(error, told);
        return {};
    }
    return result.value(0);
}

// Returns whether the compaction may go on. The file is checked even when copies are switched off;
// the setting only decides whether a copy is made afterwards.
bool TBackupService::BeforeCompress()
{
    // Without the register open the compaction reports its own failure.
    if (!DatabaseOpen() || OnServer())
        return true;
    const QString database = FDatabase;
    const TBackupFolder folder = Folder();
    QString error;
    const QStringList check = RunAndWait(
        [database, folder](const std::atomic<bool> &) {
            const QString problem = Backup::QuickCheck(database);
            QStringList found;
            if (!problem.isEmpty())
                found << problem << NewestGoodIn(folder);
            return found;
        },
        error);
    if (!check.value(0).isEmpty()) {
        ReportDamage(check.value(0), check.value(1), QStringLiteral("Сжатие базы данных отменено. "));
        // The compaction stays cancelled even if the user has just restored a copy; it has to be
        // started again.
        return false;
    }
    if (!FOptions.Enabled)
        return true;
    if (!CopyNow(false).isEmpty())
        return true;
    // Asked whenever the copy failed, even if CopyNow kept silent because its warning was shown
    // earlier. The default button is No, so going on without a copy takes a deliberate choice.
    return ShowMessage(QStringLiteral("Резервная копия перед сжатием не сделана. Сжать базу данных без неё?"),
                       kTitle, MsgKind::Question, MsgButton::Yes | MsgButton::No, MsgButton::No)
        == MsgButton::Yes;
}

// The lead is put in front of the message, such as the note that the compaction is cancelled.
// Without a good copy the user is only told to keep the file; with one, the restore is offered.
void TBackupService::ReportDamage(const QString &problem, const QString &goodCopy, const QString &lead)
{
    QString text = lead + QStringLiteral("Файл базы данных повреждён (%1).").arg(problem);
    if (goodCopy.isEmpty()) {
        text += QStringLiteral("\nИсправной резервной копии нет. Не изменяйте базу данных и сохраните копию файла %1.")
                    .arg(QDir::toNativeSeparators(FDatabase));
        ShowMessage(text, kTitle, MsgKind::Error);
        return;
    }
    // The time shown to the user is read from the copy's file name, not from the file system.
    const QString name = QFileInfo(goodCopy).fileName();
    text += QStringLiteral("\nПоследняя исправная резервная копия: %1 от %2.\n"
                           "Восстановить базу данных из этой копии? Текущий файл будет сохранён рядом с копиями.")
                .arg(name, Shown(BackupNames::CopyTime(name).value_or(QDateTime())));
    // Restore is told not to ask, because the user has just agreed here.
    if (ShowMessage(text, kTitle, MsgKind::Error, MsgButton::Yes | MsgButton::No, MsgButton::No) == MsgButton::Yes)
        Restore(goodCopy, false);
}

// Replaces the database file with a copy and returns true only when that succeeded. Refusal and
// failure both give false, but only a failure is reported.
bool TBackupService::Restore(const QString &copyPath, bool ask)
{
    const QFileInfo copy(copyPath);
    if (ask
        && ShowMessage(QStringLiteral("Восстановить базу данных из копии %1?\n"
                                      "Текущий файл базы данных будет сохранён рядом с копиями.")
                           .arg(copy.fileName()),
                       kTitle, MsgKind::Question, MsgButton::Yes | MsgButton::No, MsgButton::No)
               != MsgButton::Yes)
        return false;
    // The startup job may still be reading the database or writing a copy, so it has to end before
    // the file is replaced.
    if (FJob)
        FJob->wait();
    QString kept;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const TWriteGate gate; // no list reads the file while it is replaced
        // The present file is put aside first. If that throws, Backup::Restore is not reached and
        // the database is left as it was.
        kept = Folder().KeepBeforeRestore(FDatabase, QDateTime::currentDateTime());
        Backup::Restore(copyPath, FDatabase);
        QApplication::restoreOverrideCursor();
    } catch (const AppError &e) {
        // Override cursors are stacked, so the one set above is taken off on this path too, before
        // the message opens.
        QApplication::restoreOverrideCursor();
        ShowMessage(QStringLiteral("Не удалось восстановить базу данных: %1\nТекущий файл базы данных не изменён.")
                        .arg(e.message()),
                    kTitle, MsgKind::Error);
        return false;
    }
    // The gate ended with the try block, so the lists can read again, now from the restored file.
    // They are reread before the message, so the windows behind it no longer show the old data.
    RereadLists();
    ShowMessage(QStringLiteral("База данных восстановлена из копии %1.\nПрежний файл сохранён: %2")
                    .arg(copy.fileName(), QDir::toNativeSeparators(kept)),
                kTitle, MsgKind::Information);
    return true;
}
