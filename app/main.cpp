#include "acts/DBAct.h"
#include "cuts/DBCut.h"
#include "db/BackupCommand.h"
#include "db/DBMain.h"
#include "db/History.h"
#include "db/HistoryOptions.h"
#include "db/RegisterOptions.h"
#include "foundation/Errors.h"
#include "foundation/FileUtils.h"
#include "foundation/Messages.h"
#include "ui/Application.h"
#include "ui/About.h"
#include "ui/AppIcon.h"
#include "ui/BackupService.h"
#include "ui/Main.h"
#include "widgets/MessageBoxSink.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <memory>

int main(int argc, char *argv[])
{
    // Before the application object: packaging tools ask without a display.
    if (AnswerVersionOption(argc, argv))
        return 0;
    // A copy from a script or a scheduler: no window, the answer in the exit code.
    if (IsBackupCommand(argc, argv)) {
        QCoreApplication core(argc, argv);
        return RunBackupCommand(QCoreApplication::arguments());
    }
    TApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    app.loadTranslations();
    app.setWindowIcon(ProgramIcon());
    MessageBoxSink messageBoxes;
    SetMessageSink(&messageBoxes);

    std::unique_ptr<TPathFinder> paths;
    try {
        paths = std::make_unique<TPathFinder>();
    } catch (const AppError &e) {
        ShowMessage(e.message(), QStringLiteral("Ошибка"), MsgKind::Error);
        SetMessageSink(nullptr);
        return 1;
    }
    SystemPath = paths.get();

    int result = 0;
    {
        TRegisterOptions where;
        where.LoadFromIni(SystemPath->IniFile());
        // A file about to get the change history is kept as it was first, where the copies go.
        TDBModule::BeforeUpgrade = [](const QString &file) {
            TBackupOptions options;
            options.LoadFromIni(SystemPath->IniFile());
            TBackupFolder(options.FolderOr(TBackupFolder::DefaultPath(SystemPath->DataBase())))
                .KeepBeforeUpgrade(file, QDateTime::currentDateTime());
        };
        auto dbModule = std::make_unique<TDBModule>(where.Location(SystemPath->DataBase()), nullptr,
                                                    TDBModule::Loading::Background);
        DBModule = dbModule.get();
        // Entries older than the settings keep go once a start; the cleaning is an entry of its own.
        THistoryOptions keep;
        keep.LoadFromIni(SystemPath->IniFile());
        if (const QString before = keep.DropBefore(QDateTime::currentDateTime());
            !before.isEmpty() && DBModule->MainConnection.isOpen()) {
            try {
                History::DropOlderThan(DBModule->MainConnection, before);
            } catch (const std::exception &e) {
                ShowMessage(QStringLiteral("Не удалось очистить историю изменений: %1").arg(ErrorText(e)),
                            QStringLiteral("Ошибка базы данных"), MsgKind::Error);
            }
        }
        auto dmAct = std::make_unique<TDMAct>();
        DMAct = dmAct.get();
        auto dmCut = std::make_unique<TDMCut>();
        DMCut = dmCut.get();
        {
            auto formMain = std::make_unique<TFormMain>();
            FormMain = formMain.get();
            formMain->ShowOnScreen();
            // Checks the file and makes the day's copy once the lists are in.
            formMain->Backups()->StartAfterLoad();
            result = app.exec();
            FormMain = nullptr;
        } // the main window goes first: it saves its grid layouts
        DMCut = nullptr;
        DMAct = nullptr;
        DBModule = nullptr;
    }
    SystemPath = nullptr;
    SetMessageSink(nullptr);
    return result;
}
