#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>

// One copy found in a backup folder.
struct TBackupCopy {
    QString path;
    QString name;
    QDateTime time; // from the file name
    qint64 size = 0;
};

// The folder the copies of the register go to: making a dated, checked copy
// in it, listing the copies and letting old ones go by the retention rule.
class TBackupFolder
{
public:
    explicit TBackupFolder(QString path);

    const QString &path() const { return FPath; }
    // The folder "Backup" beside the register's own folder "DB":
    // <data>/Glademark/Backup for <data>/Glademark/DB/Glademark.db.
    static QString DefaultPath(const QString &databaseFile);

    // The dated copies, newest first.
    QList<TBackupCopy> Copies() const;
    // Makes the folder when it is missing; raises AppError when it cannot.
    void Prepare() const;
    // One copy of the database, checked, named for now; then the folder is
    // rotated. Returns the copy's path; raises AppError (the database is
    // never written) when the folder or the copy fails.
    QString MakeCopy(const QString &database, const QDateTime &now, const std::atomic<bool> *stop = nullptr) const;
    // Removes the copies that the retention rule lets go; returns their names.
    QStringList Rotate(const QDateTime &now) const;
    // Keeps the database as it is now beside the copies, under the name of a
    // copy made before a restore, checked or not (a damaged register is kept
    // too). Returns the path; raises AppError when it cannot be kept.
    QString KeepBeforeRestore(const QString &database, const QDateTime &now) const;

    // A checked copy of the database under the name of a copy made before an
    // upgrade. Returns the path; raises AppError when no good copy was made.
    QString KeepBeforeUpgrade(const QString &database, const QDateTime &now) const;

private:
    QString FPath;
};
