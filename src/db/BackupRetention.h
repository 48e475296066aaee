#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Names and dates of the copies in a backup folder.
namespace BackupNames {

// "Glademark-YYYY-MM-DD-HHMMSS.db" for the moment at.
QString CopyName(const QDateTime &at);
// The moment a copy's file name tells; nothing for any other name.
std::optional<QDateTime> CopyTime(const QString &fileName);
// "Glademark-before-restore-YYYY-MM-DD-HHMMSS.db": the register as it was
// before a restore; never a dated copy, so rotation never removes it.
QString BeforeRestoreName(const QDateTime &at);
// "Glademark-before-upgrade-YYYY-MM-DD-HHMMSS.db": the register as it was
// before its schema was upgraded; never rotated either.
QString BeforeUpgradeName(const QDateTime &at);

} // namespace BackupNames

// Which copies a backup folder lets go at the moment now. Kept: the newest
// keepNewest copies, the newest copy of each of the last `months` calendar
// months (now's month and the ones before it), and always the newest copy,
// so the last good copy is never removed. A name that is not a dated copy
// is neither counted nor removed.
QStringList CopiesToRemove(const QStringList &fileNames, const QDateTime &now, int keepNewest = 14,
                           int months = 12);
