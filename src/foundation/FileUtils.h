#pragma once

#include <QString>

// Where the program's files lie: settings and database under the machine-wide
// application-data folder, help file and report templates by the executable.

extern const QString CONFIG_PATH;
extern const QString DB_PATH;
extern const QString INI_FILE_NAME;
extern const QString DB_FILE_NAME;
extern const QString HELP_FILE_NAME;
extern const QString E_CREATE_DIR;
extern const QString E_PROGRAMDATA_DIR_NOT_FOUND;
extern const QString REPORT_FILE_NAME;
// Report 1 beside the act (report 0): the period summary, whose template an enterprise may adapt.
inline constexpr int SUMMARY_REPORT_ID = 1;
extern const QString SUMMARY_REPORT_FILE_NAME;

class TPathFinder
{
public:
    // Works out every path and makes sure the settings folder exists.
    // Raises AppError(E_PROGRAMDATA_DIR_NOT_FOUND) without an application-data folder.
    TPathFinder();
    // The same with the two roots given, for tests and tools.
    TPathFinder(const QString &commonAppData, const QString &exeDir);

    QString DataBase() const { return FDataBase; }
    QString HelpFile() const { return FHelpFile; }
    QString IniFile() const { return FIniFile; }
    QString ReportFile(int ReportID) const;
    static QString ReportFileName(int ID);

    // The machine-wide application-data folder, or "" when there is none.
    static QString GetCommonAppData();
    // The executable's folder with a trailing separator.
    static QString ExeDir();

private:
    void CreatePath(const QString &commonAppData);
    static void CreateConfigPath(const QString &path);

    QString FDataBase;
    QString FHelpFile;
    QString FIniFile;
    QString FExeDir;
};

// Files in a folder that a group shares (the installed data folder is
// root:glademark 2775) must stay writable for the whole group, or the next
// member to run the program cannot save them. A folder counts as shared when
// it has the setgid bit, or the group may write in it and it is not a sticky
// folder like /tmp. Nothing is shared on Windows, where folders inherit access.
bool IsGroupSharedFolder(const QString &folder);
// Creates the folder with any missing parents, like QDir::mkpath; a folder made
// inside a shared one is made group-writable (and setgid, as its parent).
bool MakeSharedPath(const QString &path);
// For a file written in place of `target` (which may not exist yet), open at
// `fd`: keeps the group `target` had and, in a shared folder, gives the group
// read and write. Does what it is allowed to and reports nothing.
void ShareLikeTarget(int fd, const QString &target);

// The one path object of the program.
extern TPathFinder *SystemPath;
