#pragma once

#include "db/BackupFolder.h"
#include "db/BackupOptions.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QSqlDatabase;
class QTimer;
class TBackupJob;

// The database file under an open QtSql SQLite connection.
QString DatabaseFileOf(const QSqlDatabase &db);

// The register's copies as the running program makes them: once a day after
// the lists are read, before a compaction and on demand, on a worker so the
// window goes on; the start-up check of the file; and the restore from a
// copy. A folder that cannot be written is told once per run.
class TBackupService : public QObject
{
    Q_OBJECT

public:
    // The register is a server database: its copies are the server's business.
    bool OnServer() const;
    // defaultFolder: where copies go while the options name no folder.
    TBackupService(QString databaseFile, QString defaultFolder, QString iniFile, QObject *parent = nullptr);
    ~TBackupService() override;

    const QString &DatabaseFile() const { return FDatabase; }
    const QString &DefaultFolder() const { return FDefaultFolder; }
    TBackupOptions &Options() { return FOptions; }
    void SaveOptions() const;
    TBackupFolder Folder() const;

    // Once the main lists are in: checks the register and, when copies are on
    // and none was made today, makes one. All of it off the window's thread.
    void StartAfterLoad();
    // Makes one copy now, the window kept alive while it runs. told: failures
    // are shown every time (the user asked), not once per run. Returns the
    // copy's path, or empty when it failed.
    QString CopyNow(bool told = true);
    // Before "Сжать БД": refuses a damaged file, then makes a copy when
    // copies are on. False when the compaction must not go on.
    bool BeforeCompress();
    // Asks, keeps the current file beside the copies, writes the copy over the
    // register and re-reads every list. True when the register was restored.
    bool Restore(const QString &copyPath, bool ask = true);

    // The newest copy that passes quick_check, or empty.
    QString NewestGoodCopy() const;
    bool StartupFinished() const { return FStartupDone; }

Q_SIGNALS:
    // After the start-up check and copy, whatever their outcome.
    void startupDone();

private:
    void StartupCheck();
    void StartupCheckDone(const QStringList &result, const QString &error);
    void StartupCopyDone(const QStringList &result, const QString &error);
    void TellCopyFailed(const QString &why, bool always);
    // Runs the work on a worker and waits for it with the events going on.
    QStringList RunAndWait(const std::function<QStringList(const std::atomic<bool> &)> &work, QString &error);
    void ReportDamage(const QString &problem, const QString &goodCopy, const QString &lead);
    void FinishStartup();
    // False when the main data module could not open the register.
    bool DatabaseOpen() const;

    QString FDatabase;
    QString FDefaultFolder;
    QString FIniFile;
    TBackupOptions FOptions;
    QPointer<TBackupJob> FJob;
    QTimer *FWaitLists = nullptr;
    bool FFolderTold = false;
    bool FStartupDone = false;
};
