// Not a test: starts the program's window on the database of
// GLADEMARK_COMMON_APPDATA and saves a picture of every view, the settings
// dialog, the About box and the period summary into the folder given, for a person to look at.
#include "db/DBMain.h"
#include "foundation/FileUtils.h"
#include "ui/About.h"
#include "ui/AppIcon.h"
#include "ui/Application.h"
#include "ui/Main.h"
#include "ui/Options.h"
#include "ui/RegisterPage.h"
#include "db/RegisterOptions.h"
#include "ui/SummaryWindow.h"
#include "widgets/DataGrid.h"
#include "widgets/HistoryWindow.h"
#include "db/SqlError.h"
#include "widgets/LookupBox.h"

#include <QDir>
#include <QMenuBar>
#include <QScreen>
#include <QSqlQuery>
#include <QTimer>
#include <QTabWidget>
#include <QTest>

#include <memory>

// Keeps the event loop running for 150 ms, so that pending layout and painting are done, then
// pictures the widget alone, without the window manager's frame.
static void save(QWidget *w, const QString &dir, const QString &name)
{
    QTest::qWait(150);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Sets up the globals in the order paths, register module, main window, takes the pictures one
// after another and clears the globals in reverse. The last pictures need changed data, so the run
// writes to the register it opens: use one that may be altered.
int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    // Set before any window is built, so default-locale dates and numbers do not depend on the
    // machine.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    app.loadTranslations();
    app.setWindowIcon(ProgramIcon());
    // Without an argument the pictures go into the current folder.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);

    auto paths = std::make_unique<TPathFinder>();
    SystemPath = paths.get();
    // Where the register lives, as the program reads it (the file or a server).
    TRegisterOptions where;
    where.LoadFromIni(SystemPath->IniFile());
    auto db = std::make_unique<TDBModule>(where.Location(SystemPath->DataBase()));
    DBModule = db.get();
    {
        auto form = std::make_unique<TFormMain>();
        FormMain = form.get();
        form->ShowOnScreen();
        (void)QTest::qWaitForWindowExposed(form.get());
        // The whole screen as well: shows how much of it the window takes.
        QTest::qWait(300);
        form->screen()->grabWindow(0).save(QDir(dir).filePath(QStringLiteral("screen.png")));
        // Views are numbered without gaps and DeadlinesView is included; a view numbered after it
        // would need a new bound here.
        for (int view = 0; view <= DeadlinesView; ++view) {
            form->SelectView(view);
            save(form.get(), dir, QStringLiteral("view%1").arg(view));
        }
        form->SelectView(0);
        // Both clicks come before the one picture, which shows their joint result.
        form->InspectionsGrid->titleClicked(1, false);
        form->InspectionsGrid->titleClicked(9, true);
        save(form.get(), dir, QStringLiteral("view0-sorted"));
        form->SelectView(1);
        form->CutsGrid->setFilterRowVisible(true);
        save(form.get(), dir, QStringLiteral("view1-filter"));
        // Hidden again, or the filter row would still be there in the screen pictures taken
        // further down.
        form->CutsGrid->setFilterRowVisible(false);

        {
            // Opened with show() and not exec(), so control comes back here to take the pictures.
            // The dialog goes with its block, before the next one is built.
            TFormOptions options(form.get());
            options.SetValue(*ProgramOptions);
            options.show();
            (void)QTest::qWaitForWindowExposed(&options);
            save(&options, dir, QStringLiteral("options"));
            options.RegionBox()->setKeyValue(1);
            save(&options, dir, QStringLiteral("options-region-changed"));
        }
        {
            // A second dialog, so that the pictures above show the settings without the register
            // page. The page is filled from the same options the register was opened with.
            TFormOptions options(form.get());
            TRegisterPage *page = options.AddRegisterPage(SystemPath->DataBase());
            options.SetValue(*ProgramOptions);
            page->SetValue(where);
            options.findChild<QTabWidget *>()->setCurrentWidget(page);
            options.show();
            (void)QTest::qWaitForWindowExposed(&options);
            save(&options, dir, QStringLiteral("options-register"));
        }
        {
            TAboutBox about(form.get());
            about.show();
            (void)QTest::qWaitForWindowExposed(&about);
            save(&about, dir, QStringLiteral("about"));
        }
        {
            // The demo register's acts fall within the last two years.
            TFormSummary summary(form.get());
            // Read once, so both ends of the period come from the same day: a run on 15.06.2025
            // covers 15.06.2023 to 15.06.2025.
            const QDate today = QDate::currentDate();
            summary.SetFilter({today.addYears(-2), today, ProgramOptions->ForestryID(), 0, 0});
            summary.Build();
            summary.show();
            (void)QTest::qWaitForWindowExposed(&summary);
            save(&summary, dir, QStringLiteral("summary"));
            summary.findChild<QTabWidget *>()->setCurrentIndex(1);
            save(&summary, dir, QStringLiteral("summary-acts"));
        }
        {
            // The change history: one act's volume changed, another act deleted.
            QSqlQuery q(DBModule->MainConnection);
            RunSql(q, QStringLiteral("SELECT MIN(ID_INSPECTION), MAX(ID_INSPECTION) FROM INSPECTIONS"));
            q.next();
            // Both keys are taken out before q runs its next statement, which discards this
            // result. The register needs at least two acts, or the changed and the deleted one are
            // the same.
            const qint64 changed = q.value(0).toLongLong();
            const qint64 deleted = q.value(1).toLongLong();
            // Two columns change in one statement: a volume of 10 becomes 11.5 and ID_USERPERSON
            // becomes NULL. A further run on the same register adds another 1.5.
            RunSql(q, QStringLiteral("UPDATE INSPECTIONS SET VOLUMEBIG_CUT = VOLUMEBIG_CUT + 1.5, ID_USERPERSON = NULL "
                                     "WHERE ID_INSPECTION = :A"),
                   {{QStringLiteral("A"), changed}});
            // DeleteAct() takes no key, so the list is first put on the act; when it is not found,
            // nothing is deleted.
            if (DBModule->MainInspections->locate(QStringLiteral("ID_INSPECTION"), deleted))
                DBModule->DeleteAct();
            // Modal windows: pictured with the screen (the window manager's frame too), then closed.
            auto shoot = [&](const QString &name) {
                // Armed before the modal call, which returns only when its window closes; the
                // timer fires inside that window's own event loop. The name is captured by value
                // because shoot() has returned by then.
                QTimer::singleShot(700, [&, name] {
                    form->screen()->grabWindow(0).save(QDir(dir).filePath(name + QStringLiteral(".png")));
                    // Closing the window is what lets the waiting call return, so each modal call
                    // needs its own shoot() just before it.
                    if (QWidget *modal = QApplication::activeModalWidget())
                        modal->close();
                });
            };
            shoot(QStringLiteral("history-record"));
            ShowRecordHistory(form.get(), QStringLiteral("INSPECTIONS"), changed);
            shoot(QStringLiteral("history-journal"));
            ShowHistoryJournal(form.get());
        }
        QMenu *menu = form->menuBar()->findChildren<QMenu *>().value(0);
        Q_UNUSED(menu);
        // Cleared while the window still exists; it is destroyed at the end of this block, with
        // DBModule and SystemPath still set.
        FormMain = nullptr;
    }
    // The objects themselves go when main() returns, in reverse order of declaration: the register
    // module, then the paths.
    DBModule = nullptr;
    SystemPath = nullptr;
    return 0;
}
