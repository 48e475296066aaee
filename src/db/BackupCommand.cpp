/*
 * Makes one backup copy from the command line and reports through the exit code: 0 with the copy's
 * path on stdout, 1 when the copy failed, 2 for wrong usage. A folder named in the arguments wins
 * over the one from the ini file, which has the default path to fall back on.
 */
#include "BackupCommand.h"

#include "db/BackupFolder.h"
#include "db/BackupOptions.h"
#include "foundation/Errors.h"
#include "foundation/FileUtils.h"

#include <QDateTime>
#include <QDir>

#include <cstdio>
#include <cstring>

namespace {

void Print(FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
}

} // namespace

bool IsBackupCommand(int argc, char *argv[])
{
    return argc >= 2 && std::strcmp(argv[1], "--backup") == 0;
}

int RunBackupCommand(const QStringList &arguments)
{
    // The list includes the program name and --backup, so three entries leave room for one folder.
    if (arguments.size() > 3) {
        Print(stderr, QStringLiteral("Использование: glademark --backup [ПАПКА]"));
        return 2;
    }
    try {
        const TPathFinder paths;
        // value gives an empty string when the argument is absent.
        QString folder = arguments.value(2);
        if (folder.isEmpty()) {
            TBackupOptions options;
            options.LoadFromIni(paths.IniFile());
            folder = options.FolderOr(TBackupFolder::DefaultPath(paths.DataBase()));
        }
        const QString made =
            TBackupFolder(QDir::fromNativeSeparators(folder)).MakeCopy(paths.DataBase(), QDateTime::currentDateTime());
        Print(stdout, QDir::toNativeSeparators(made));
        return 0;
    } catch (const std::exception &e) {
        Print(stderr, QStringLiteral("Резервная копия не сделана: %1").arg(ErrorText(e)));
        return 1;
    }
}
