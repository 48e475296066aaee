// Not a test: walks through the felling-site dialog, the cleaning-method
// dialog and the chooser through the main window on a copy of the sample
// database and saves a picture of each page into the folder given, for a
// person to look at; prints each page's tab order.
#include "cuts/CutSelect.h"
#include "cuts/DBCut.h"
#include "db/DBMain.h"
#include "foundation/FileUtils.h"
#include "support/ModalDriver.h"
#include "support/TestDatabase.h"
#include "ui/Application.h"
#include "ui/Main.h"
#include "widgets/DataGrid.h"
#include "widgets/LookupBox.h"
#include "widgets/MessageBoxSink.h"

#include <QAction>
#include <QDir>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// Runs one scripted session through the real main window and saves pictures as it goes. main sets
// up the globals in the order they build on each other (SystemPath, DBModule, DMCut), creates the
// window on top of them, and lets a ModalDriver callback act on each dialog, told apart by object
// name. The callback serves the dialogs that InsertCut and CutSelectShow bring up, so the order of
// calls in main fixes the order of the pictures. The folder in g_dir has to be set before the
// first save.
QString g_dir;

void save(QWidget *w, const QString &name)
{
    // Lets the event loop run so that pending layout and painting are done; a grab taken straight
    // after a page switch could show the old state.
    QTest::qWait(150);
    w->grab().save(QDir(g_dir).filePath(name + QStringLiteral(".png")));
    // The first picture holds the widget alone; this one holds the whole primary screen, so window
    // frames and whatever lies around the dialog are in it too.
    QApplication::primaryScreen()->grabWindow(0).save(QDir(g_dir).filePath(name + QStringLiteral("-screen.png")));
}

void printTabOrder(QWidget *page)
{
    QStringList names;
    QWidget *first = page->nextInFocusChain();
    // The focus chain is a ring through the whole window, not just this page. The walk therefore
    // keeps only the page's descendants and stops when the next widget is the one it began with.
    for (QWidget *w = first; w; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->objectName().startsWith("qt_"))
            names << w->objectName();
        if (w->nextInFocusChain() == first)
            break;
    }
    std::printf("%s: %s\n", qPrintable(page->objectName()), qPrintable(names.join(" → ")));
}

} // namespace

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    app.loadTranslations();
    g_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_dir);

    QTemporaryDir dir;
    auto paths = std::make_unique<TPathFinder>(dir.path(), dir.path());
    SystemPath = paths.get();
    TestDatabase db(true);
    auto module = std::make_unique<TDBModule>(db.path());
    DBModule = module.get();
    auto dmCut = std::make_unique<TDMCut>();
    DMCut = dmCut.get();
    {
        TFormMain form;
        FormMain = &form;
        form.ShowOnScreen();
        (void)QTest::qWaitForWindowExposed(&form);

        ModalDriver driver([&](QDialog *d) {
            if (d->objectName() == QLatin1String("TFormCleaning")) {
                auto *list = d->findChild<QListView *>("CleaningBox");
                list->setCurrentIndex(list->model()->index(1, list->modelColumn()));
                save(d, QStringLiteral("cleaning"));
                d->findChild<QPushButton *>("OkBtn")->click();
                return;
            }
            if (d->objectName() == QLatin1String("TFormCutSelect")) {
                d->findChild<QToolButton *>("FilterBtn")->click();
                d->findChild<DataGrid *>("CutsGrid")->setFilterText("YEAR", "2024");
                save(d, QStringLiteral("chooser"));
                d->reject();
                return;
            }
            // Runs after the driver's callback has returned, so that the driver is free to handle
            // the cleaning dialogs that AddBtn opens further down.
            QTimer::singleShot(0, d, [d] {
                auto *pages = d->findChild<QTabWidget *>("PageControl");
                d->findChild<LookupBox *>("UserBox")->setCurrentIndex(0);
                for (int i = 0; i < pages->count(); ++i) {
                    pages->setCurrentIndex(i);
                    printTabOrder(pages->widget(i));
                    save(d, QStringLiteral("cut-page%1").arg(i));
                }
                d->findChild<QPushButton *>("AddBtn")->click();
                d->findChild<QPushButton *>("AddBtn")->click();
                save(d, QStringLiteral("cut-page2-with-cleanings"));
                d->findChild<QPushButton *>("OkBtn")->click();
            });
        }, 60000); // the pictures take their time
        form.action(QStringLiteral("InsertCut"))->trigger();
        save(&form, QStringLiteral("main-after-save"));
        CutSelectShow(-1);
        std::printf("dialogs: %s\n", qPrintable(driver.titles().join(", ")));
    }
    // The window is already gone with its block. Each global is cleared before its object is
    // destroyed, and TDMCut goes before the TDBModule it was built on.
    DMCut = nullptr;
    dmCut.reset();
    DBModule = nullptr;
    module.reset();
    SystemPath = nullptr;
    return 0;
}
