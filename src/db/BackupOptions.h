#pragma once

#include <QString>

// Whether copies of the register are made, and where: section "Backup" of the
// options file, apart from the program's other sections.
struct TBackupOptions {
    bool Enabled = true;
    QString Folder; // empty: the default folder beside the register's

    // A missing file, section or key gives the defaults above.
    void LoadFromIni(const QString &fileName);
    // Writes the two keys, leaving every other section and key of the file as it was.
    void SaveToIni(const QString &fileName) const;
    // Folder, or defaultFolder when none is set.
    QString FolderOr(const QString &defaultFolder) const;

    static const QString Section;
};
