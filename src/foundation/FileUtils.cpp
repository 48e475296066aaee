/*
 * Works out where the settings, database, help and report files lie, and creates folders and files
 * that a whole group can write. The TPathFinder constructor does the path work once: it takes the
 * application-data root, makes the settings folder and then fills in the stored paths. Outside
 * Windows the sharing helpers read permission bits from the parent or containing folder and add to
 * them, never removing any. Having no data root raises an error, while a settings folder that
 * cannot be made is only reported.
 */
#include "FileUtils.h"

#include "Errors.h"
#include "Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <shlobj.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

const QString CONFIG_PATH = QStringLiteral("Glademark/Config/");
const QString DB_PATH = QStringLiteral("Glademark/DB/");
const QString INI_FILE_NAME = QStringLiteral("Glademark.ini");
const QString DB_FILE_NAME = QStringLiteral("Glademark.db");
const QString HELP_FILE_NAME = QStringLiteral("Glademark.chm");
const QString E_CREATE_DIR = QStringLiteral("Неудалось создать папку %1");
const QString E_PROGRAMDATA_DIR_NOT_FOUND = QStringLiteral("Каталог для хранения настроек программы не найден.");
const QString REPORT_FILE_NAME = QStringLiteral("Standart.fr3");
const QString SUMMARY_REPORT_FILE_NAME = QStringLiteral("Svod.html");

TPathFinder *SystemPath = nullptr;

namespace {

// An empty path stays empty, because a lone '/' would mean the root folder.
QString withSeparator(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QDir::separator()))
        path += QLatin1Char('/');
    return path;
}

} // namespace

TPathFinder::TPathFinder() : TPathFinder(GetCommonAppData(), ExeDir()) {}

TPathFinder::TPathFinder(const QString &commonAppData, const QString &exeDir) : FExeDir(withSeparator(exeDir))
{
    // FExeDir is already set by the initializer list; CreatePath builds the help file path from
    // it.
    CreatePath(commonAppData);
}

QString TPathFinder::GetCommonAppData()
{
#ifdef Q_OS_WIN
    try {
        wchar_t buffer[MAX_PATH + 1] = {};
        PIDLIST_ABSOLUTE pidl = nullptr;
        if (SHGetSpecialFolderLocation(nullptr, CSIDL_COMMON_APPDATA, &pidl) != S_OK)
            return {};
        const bool ok = SHGetPathFromIDListW(pidl, buffer);
        // The shell allocated the item list and the caller must free it, whether or not the
        // conversion to a path worked.
        CoTaskMemFree(pidl);
        return ok ? QString::fromWCharArray(buffer) : QString();
    } catch (...) {
        return {};
    }
#else
    const QString env = qEnvironmentVariable("GLADEMARK_COMMON_APPDATA");
    const QString folder = env.isEmpty() ? QStringLiteral("/var/lib") : env;
    // A variable that names no existing folder gives "", without falling back to /var/lib, and
    // CreatePath then throws.
    return QFileInfo(folder).isDir() ? folder : QString();
#endif
}

QString TPathFinder::ExeDir()
{
    return withSeparator(QCoreApplication::applicationDirPath());
}

void TPathFinder::CreatePath(const QString &commonAppData)
{
    if (commonAppData.isEmpty())
        throw AppError(E_PROGRAMDATA_DIR_NOT_FOUND);
    const QString base = withSeparator(commonAppData);
    CreateConfigPath(base + CONFIG_PATH);
    FIniFile = base + CONFIG_PATH + INI_FILE_NAME;
    FDataBase = base + DB_PATH + DB_FILE_NAME;
    FHelpFile = FExeDir + HELP_FILE_NAME;
}

void TPathFinder::CreateConfigPath(const QString &path)
{
    if (QFileInfo(path).isDir())
        return;
    // The failure is shown but not thrown, so CreatePath still fills in the file paths.
    if (!MakeSharedPath(path))
        ShowMessage(E_CREATE_DIR.arg(path), QCoreApplication::applicationName(), MsgKind::Error, MsgButton::Ok,
                    MsgButton::Ok);
}

QString TPathFinder::ReportFile(int ReportID) const
{
    // Both arguments go in with one arg call, so a '%1' inside the folder name is not taken for a
    // placeholder.
    return QStringLiteral("%1/../Reports/%2").arg(FExeDir, ReportFileName(ReportID));
}

QString TPathFinder::ReportFileName(int ID)
{
    return ID == SUMMARY_REPORT_ID ? SUMMARY_REPORT_FILE_NAME : REPORT_FILE_NAME;
}

#ifndef Q_OS_WIN
namespace {

bool statOf(const QString &path, struct stat *st)
{
    return ::stat(QFile::encodeName(path).constData(), st) == 0;
}

bool isShared(mode_t mode)
{
    // Mode 2775 passes by its setgid bit and 0775 by group write; 1777 fails because it is sticky.
    return (mode & S_ISGID) || ((mode & S_IWGRP) && !(mode & S_ISVTX));
}

} // namespace
#endif

bool IsGroupSharedFolder(const QString &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return false;
#else
    struct stat st;
    return statOf(folder, &st) && S_ISDIR(st.st_mode) && isShared(st.st_mode);
#endif
}

bool MakeSharedPath(const QString &path)
{
    // Cleaning drops a trailing slash, with which QFileInfo::path() would return the same folder
    // instead of its parent.
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(target).isDir())
        return true;
#ifdef Q_OS_WIN
    return QDir().mkpath(target);
#else
    QStringList missing; // top down
    for (QString p = target; !QFileInfo::exists(p);) {
        missing.prepend(p);
        const QString up = QFileInfo(p).path();
        if (up == p)
            break;
        p = up;
    }
    for (const QString &dir : std::as_const(missing)) {
        // mkdir also fails when another process has just made the folder, so only a folder that is
        // still absent counts as failure.
        if (!QDir().mkdir(dir) && !QFileInfo(dir).isDir())
            return false;
        struct stat parent, made;
        // The umask may have taken group write away. Under a 2775 parent, a folder made as 0755
        // becomes 2775. Going top down, each new folder then passes the sharing on to the next.
        if (statOf(QFileInfo(dir).path(), &parent) && isShared(parent.st_mode) && statOf(dir, &made)) {
            const mode_t mode = (made.st_mode & 07777) | S_IRGRP | S_IWGRP | S_IXGRP | (parent.st_mode & S_ISGID);
            ::chmod(QFile::encodeName(dir).constData(), mode);
        }
    }
    return QFileInfo(target).isDir();
#endif
}

void ShareLikeTarget(int fd, const QString &target)
{
#ifdef Q_OS_WIN
    Q_UNUSED(fd);
    Q_UNUSED(target);
#else
    struct stat now;
    if (fd < 0 || ::fstat(fd, &now) != 0)
        return;
    struct stat old;
    // An owner of -1 leaves the owner unchanged; only the group is altered.
    if (statOf(target, &old) && old.st_gid != now.st_gid && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // Not a member of that group: the file takes the folder's or the user's group.
    }
    mode_t mode = now.st_mode & 07777;
    // The folder decides, not the old file, so this also works when target does not exist yet:
    // 0600 becomes 0660.
    if (IsGroupSharedFolder(QFileInfo(target).absolutePath()))
        mode |= S_IRGRP | S_IWGRP;
    if (mode != (now.st_mode & 07777))
        ::fchmod(fd, mode);
#endif
}
