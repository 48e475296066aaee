/*
 * Makes, lists and thins out the database copies kept in one folder. A dated copy goes through
 * three steps: the folder is made ready, the copy is written and checked, and rotation then reads
 * the folder again, so the new file takes part in the choice of what goes. Copies made before a
 * restore or an upgrade carry names that the listing turns away, so rotation leaves them alone.
 * The object holds only the path, and every listing looks at the disk afresh.
 */
#include "BackupFolder.h"

#include "db/Backup.h"
#include "db/BackupRetention.h"
#include "foundation/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TBackupFolder::TBackupFolder(QString path) : FPath(std::move(path)) {}

QString TBackupFolder::DefaultPath(const QString &databaseFile)
{
    QDir dir = QFileInfo(databaseFile).absoluteDir();
    dir.cdUp();
    return dir.filePath(QStringLiteral("Backup"));
}

QList<TBackupCopy> TBackupFolder::Copies() const
{
    QList<TBackupCopy> copies;
    // The wildcard also lets the before-restore and before-upgrade files through; CopyTime drops
    // them, because it wants the date right after the prefix.
    const QFileInfoList files = QDir(FPath).entryInfoList({QStringLiteral("Glademark-*.db")}, QDir::Files);
    for (const QFileInfo &f : files)
        if (const auto at = BackupNames::CopyTime(f.fileName()))
            copies.append({f.absoluteFilePath(), f.fileName(), *at, f.size()});
    std::sort(copies.begin(), copies.end(), [](const TBackupCopy &a, const TBackupCopy &b) {
        return a.time != b.time ? a.time > b.time : a.name > b.name;
    });
    return copies;
}

void TBackupFolder::Prepare() const
{
    if (FPath.isEmpty())
        throw AppError(QStringLiteral("Папка резервных копий не задана."));
    if (!QDir().mkpath(FPath))
        throw AppError(QStringLiteral("Не удалось создать папку резервных копий %1.").arg(FPath));
}

QString TBackupFolder::MakeCopy(const QString &database, const QDateTime &now, const std::atomic<bool> *stop) const
{
    Prepare();
    const QString target = QDir(FPath).filePath(BackupNames::CopyName(now));
    Backup::Copy(database, target, stop);
    // Reached only when Copy has not thrown, so a failed copy never costs an old one.
    Rotate(now);
    return target;
}

QStringList TBackupFolder::Rotate(const QDateTime &now) const
{
    QStringList names;
    for (const TBackupCopy &c : Copies())
        names << c.name;
    const QStringList remove = CopiesToRemove(names, now);
    for (const QString &name : remove)
        QFile::remove(QDir(FPath).filePath(name));
    return remove;
}

QString TBackupFolder::KeepBeforeRestore(const QString &database, const QDateTime &now) const
{
    Prepare();
    QString target = QDir(FPath).filePath(BackupNames::BeforeRestoreName(now));
    // A second restore within the same second must not replace the first one's file.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(FPath).filePath(BackupNames::BeforeRestoreName(now).replace(QStringLiteral(".db"),
                                                                                  QStringLiteral("-%1.db").arg(n)));
    try {
        Backup::Copy(database, target, nullptr, Backup::CopyCheck::Keep);
    } catch (const AppError &) {
        // A file too damaged for the engine to read is kept byte for byte.
        QFile::remove(target);
        if (!QFile::copy(database, target))
            throw AppError(QStringLiteral("Не удалось сохранить текущий файл базы данных в %1.").arg(target));
    }
    return target;
}

QString TBackupFolder::KeepBeforeUpgrade(const QString &database, const QDateTime &now) const
{
    Prepare();
    const QString name = BackupNames::BeforeUpgradeName(now);
    QString target = QDir(FPath).filePath(name);
    // A taken name gets a number before the extension: ...-101500.db, then ...-101500-2.db, then
    // ...-101500-3.db.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(FPath).filePath(QString(name).replace(QStringLiteral(".db"), QStringLiteral("-%1.db").arg(n)));
    // There is no byte-for-byte fallback here, unlike before a restore: a failed copy reaches the
    // caller as an exception.
    Backup::Copy(database, target);
    return target;
}
