// Not a test: on a copy of the sample database, creates an act from
// "Вставка" through the felling-site chooser, fills all seven pages, lets the
// checks ask for violations and adds them, saves, edits and deletes it, and
// saves a picture of every page and of the violation dialog into the folder
// given, for a person to look at.
#include "support/AppGlobals.h"
#include "support/ModalDriver.h"

#include "cuts/CutSelect.h"
#include "db/DBMain.h"
#include "ui/Application.h"
#include "ui/Main.h"
#include "widgets/DateEdit.h"
#include "widgets/LookupBox.h"
#include "widgets/MessageBoxSink.h"
#include "widgets/NumberEdit.h"

#include <QAction>
#include <QDir>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Set once in main() before the first picture; save() and screen() both build their paths from it.
QString g_dir;

// Draws the widget itself into the picture, so a window lying over it does not appear. The wait
// runs the event loop, which lets pending layout and painting finish first. A second call with the
// same name overwrites the file.
void save(QWidget *w, const QString &name)
{
    QTest::qWait(150);
    w->grab().save(QDir(g_dir).filePath(name + QStringLiteral(".png")));
}

// Takes the whole primary screen, unlike save(), so that a message box standing over the dialog is
// in the picture too.
void screen(const QString &name)
{
    QTest::qWait(250);
    QApplication::primaryScreen()->grabWindow(0).save(QDir(g_dir).filePath(name + QStringLiteral(".png")));
}

// Walks the tabs by making each one current, because a hidden page would not be drawn. File names
// carry the page's number from 1 and its object name. The last page stays current afterwards, so a
// caller that needs another one must select it.
void pages(QDialog *d, const QString &prefix)
{
    auto *tabs = child<QTabWidget>(d, "PageControl");
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        save(d, QStringLiteral("%1-%2-%3").arg(prefix).arg(i + 1).arg(tabs->widget(i)->objectName()));
    }
    qInfo("%s: %dx%d (minimum %dx%d)", qPrintable(prefix), d->width(), d->height(), d->minimumSizeHint().width(),
          d->minimumSizeHint().height());
}

// Fills the act so that its checks raise known complaints and no others are intended. The keys are
// rows of the sample database, so they depend on its content.
void fill(QDialog *d)
{
    const QList<QPair<const char *, int>> boxes{{"ChairManBox", 1},      {"Person2Box", 2},      {"Person3Box", 5},
                                                {"OtherBoxAlt", 4},      {"DirectorBox", 1},     {"UserPersonBox", 1},
                                                {"FRConditionBox", 2},   {"FRPlacementBox", 1},  {"FRReliabilityBox", 1},
                                                {"FRMeasuresBox", 2},    {"CQCleaningBox", 1},   {"CQStateBox", 1},
                                                {"CQOfferBox", 2}};
    for (const auto &[name, key] : boxes)
        child<LookupBox>(d, name)->setKeyValue(key);
    auto *power = child<LookupBox>(d, "PowerBox");
    // Chosen by position, the last entry of the list, not by a fixed key as the boxes above.
    power->setCurrentIndex(power->count() - 1);
    child<DateEdit>(d, "NotificationDateEdit")->setValue(TDateTime(TDateTime::now().value() - 2));
    // A little more than planned, within the tolerance.
    for (const auto &[plan, fact] : {std::pair{"VolumeBigEdit", "VolumeBigCutEdit"}, {"VolumeMedEdit", "VolumeMedCutEdit"},
                                     {"VolumeSMLEdit", "VolumeSmlCutEdit"}, {"VolumeFireWoodEdit", "VolumeFirewoodCutEdit"},
                                     {"VolumeBushEdit", "VolumeBushCutEdit"}})
        child<NumberEdit>(d, fact)->setValue(child<NumberEdit>(d, plan)->value() * 1.04);
    // This figure and the felled area below are what make the checks ask for violations: 3.5 left
    // on the site and 0.2 more area than the site has. main() later enters one violation for each
    // with the same amounts.
    child<NumberEdit>(d, "VolumeFirewoodNotFEdit")->setValue(3.5);
    child<NumberEdit>(d, "AreaCut")->setValue(child<NumberEdit>(d, "AreaBox")->value() + 0.2);
    child<NumberEdit>(d, "AreaUnderCutEdit")->setValue(0.4);
    child<NumberEdit>(d, "TreesCutEdit")->setValue(12);
    child<QPlainTextEdit>(d, "UserClaimEdit")->setPlainText(QStringLiteral("С актом ознакомлен, замечаний нет."));
}

} // namespace

// Takes the output folder as an optional argument, the current folder without it.
int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    app.loadTranslations();
    g_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_dir);

    AppGlobals globals; // the sample register with every module
    TestDatabase &db = *globals.db;
    MessageBoxSink boxes;
    SetMessageSink(&boxes);
    {
        TFormMain form;
        // The global points at a local object, so it is reset before the block ends and the form
        // is destroyed.
        FormMain = &form;
        form.ShowOnScreen();
        (void)QTest::qWaitForWindowExposed(&form);
        // A site due for inspection: hauled and not inspected.
        const int due = db.scalar(QStringLiteral("SELECT MIN(ID_CUT) FROM CUTS WHERE INSPECTED = 0 AND FORWARDED = 1"))
                            .toInt();
        qInfo("due site %d", due);

        // Counts the violation dialogs. It is declared outside the driver's block because the
        // callback holds it by reference.
        int step = 0;
        {
        // One callback serves the dialogs of the whole insertion and tells them apart by class or
        // object name; whatever matches no branch is treated as a message box.
        ModalDriver driver([&](QDialog *d) {
            if (auto *chooser = qobject_cast<TFormCutSelect *>(d)) {
                // Picks the site queried above, since the later count and the sites view look for
                // the same ID.
                chooser->CutsList()->locate(QStringLiteral("ID_CUT"), due);
                save(d, QStringLiteral("00-chooser"));
                child<QPushButton>(d, "OkBtn")->click();
                return;
            }
            if (d->objectName() == QLatin1String("TFormActViolationProperty")) {
                save(d, QStringLiteral("violation-%1").arg(++step));
                auto *list = child<QListView>(d, "ViolationsList");
                // Rows are taken by position from zero: the fourth for the first violation, the
                // tenth for the second. A change in the list's order would choose other kinds.
                if (step == 1) // the boundaries, the kind the larger area asks for
                    list->setCurrentIndex(list->model()->index(3, list->modelColumn()));
                else
                    list->setCurrentIndex(list->model()->index(9, list->modelColumn()));
                child<QPlainTextEdit>(d, "NoticeEdit")->setPlainText(QStringLiteral("Выявлено при осмотре"));
                child<NumberEdit>(d, "VolumeEdit")->setValue(step == 1 ? 0.2 : 3.5);
                save(d, QStringLiteral("violation-%1-filled").arg(step));
                child<QPushButton>(d, "OkBtn")->click();
                return;
            }
            if (d->objectName() == QLatin1String("TFormAct")) {
                pages(d, QStringLiteral("10-new-empty"));
                fill(d);
                pages(d, QStringLiteral("20-new-filled"));
                // The checks' message over the dialog, then the violations they ask for.
                QTimer::singleShot(0, d, [d] { child<QPushButton>(d, "OkBtn")->click(); });
                // The first OK click is held up inside the message box's own event loop, so this
                // timer fires while the box is still open. Using the dialog as context cancels the
                // timers if it is destroyed first.
                QTimer::singleShot(400, d, [d] {
                    screen(QStringLiteral("30-checks"));
                    // Without a box the active modal window is the act's dialog itself, and
                    // accepting that would close it too early.
                    if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget()); box && box != d)
                        box->accept();
                });
                // Runs after the box was accepted at 400 ms. The violation branch above answers
                // the dialog of each Add click, and the final OK tries the save again with both
                // violations present.
                QTimer::singleShot(900, d, [d] {
                    child<QTabWidget>(d, "PageControl")->setCurrentIndex(3);
                    child<QPushButton>(d, "AddBtn")->click();
                    child<QPushButton>(d, "AddBtn")->click();
                    pages(d, QStringLiteral("40-with-violations"));
                    child<QPushButton>(d, "OkBtn")->click();
                });
                return;
            }
            // A message box of the program: picture it and take its default.
            save(d, QStringLiteral("message-%1").arg(d->windowTitle()));
        }, 6000);
        form.action(QStringLiteral("InsertAct"))->trigger();
        qInfo("dialogs: %s", qPrintable(driver.titles().join(QStringLiteral(", "))));
        }
        qInfo("acts of the site: %d",
              db.scalar(QStringLiteral("SELECT COUNT(*) FROM INSPECTIONS WHERE ID_CUT = :ID"), {{"ID", due}}).toInt());
        save(&form, QStringLiteral("50-acts-view"));
        form.SelectView(CutsId);
        DBModule->Cuts->locate(QStringLiteral("ID_CUT"), due);
        save(&form, QStringLiteral("51-sites-view"));
        form.SelectView(ActsId);
        {
            // The stored act is opened again only for its pictures; rejecting the dialog leaves it
            // unchanged.
            ModalDriver edit([&](QDialog *d) {
                pages(d, QStringLiteral("60-edit"));
                d->reject();
            });
            form.action(QStringLiteral("EditProperty"))->trigger();
        }
        FormMain = nullptr;
    }
    // The sink is a local object, so the program must let go of it before main() returns.
    SetMessageSink(nullptr);
    return 0;
}
