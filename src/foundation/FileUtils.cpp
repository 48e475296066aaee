#include "FileUtils.h"

#include "Errors.h"
#include "Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <shlobj.h>
#include <windows.h>
#endif

const QString CONFIG_PATH = QStringLiteral("Glademark/Config/");
const QString DB_PATH = QStringLiteral("Glademark/DB/");
const QString INI_FILE_NAME = QStringLiteral("Glademark.ini");
const QString DB_FILE_NAME = QStringLiteral("Glademark.db");
const QString HELP_FILE_NAME = QStringLiteral("Glademark.chm");
const QString E_CREATE_DIR = QStringLiteral("Неудалось создать папку %1");
const QString E_PROGRAMDATA_DIR_NOT_FOUND = QStringLiteral("Каталог для хранения настроек программы не найден.");
const QString REPORT_FILE_NAME = QStringLiteral("Standart.fr3");

TPathFinder *SystemPath = nullptr;

namespace {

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
        CoTaskMemFree(pidl);
        return ok ? QString::fromWCharArray(buffer) : QString();
    } catch (...) {
        return {};
    }
#else
    const QString env = qEnvironmentVariable("GLADEMARK_COMMON_APPDATA");
    const QString folder = env.isEmpty() ? QStringLiteral("/var/lib") : env;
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
    if (!QDir().mkpath(path))
        ShowMessage(E_CREATE_DIR.arg(path), QCoreApplication::applicationName(), MsgKind::Error, MsgButton::Ok,
                    MsgButton::Ok);
}

QString TPathFinder::ReportFile(int ReportID) const
{
    return QStringLiteral("%1/../Reports/%2").arg(FExeDir, ReportFileName(ReportID));
}

QString TPathFinder::ReportFileName(int)
{
    return REPORT_FILE_NAME;
}
