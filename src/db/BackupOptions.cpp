/*
 * Keeps the backup switch and the backup folder in one section of an INI file.
 */
#include "BackupOptions.h"

#include "foundation/IniFile.h"

const QString TBackupOptions::Section = QStringLiteral("Backup");

void TBackupOptions::LoadFromIni(const QString &fileName)
{
    const TIniFile ini(fileName);
    // Any number other than 0 means on; the next save writes it as 1.
    Enabled = ini.ReadInteger(Section, QStringLiteral("Enabled"), 1) != 0;
    // A folder of spaces only becomes empty, so FolderOr gives the default.
    Folder = ini.ReadString(Section, QStringLiteral("Folder")).trimmed();
}

void TBackupOptions::SaveToIni(const QString &fileName) const
{
    TIniFile ini(fileName);
    ini.WriteInteger(Section, QStringLiteral("Enabled"), Enabled ? 1 : 0);
    ini.WriteString(Section, QStringLiteral("Folder"), Folder);
    ini.UpdateFile();
}

QString TBackupOptions::FolderOr(const QString &defaultFolder) const
{
    return Folder.isEmpty() ? defaultFolder : Folder;
}
