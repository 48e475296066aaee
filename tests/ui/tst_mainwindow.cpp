/*
 * Drives the main window, the options dialog and the about box against a test database and checks
 * what the user would see. Every test builds its AppGlobals before any form, so the form is
 * destroyed first, while the shared DBModule and ProgramOptions it works with are still there.
 * Results are read from the widgets, from the lists behind them and from a MessageRecorder that
 * collects message boxes. Where a call blocks in a modal dialog, a zero-delay timer is queued
 * beforehand to answer it from inside the dialog's event loop.
 */
#include "db/DBMain.h"
#include "db/DataList.h"
#include "foundation/BasicTypes.h"
#include "foundation/FileUtils.h"
#include "foundation/IniFile.h"
#include "support/AppGlobals.h"
#include "support/MessageRecorder.h"
#include "support/TestDatabase.h"
#include "ui/About.h"
#include "ui/DBOptions.h"
#include "ui/Main.h"
#include "ui/Options.h"
#include "widgets/DataGrid.h"
#include "widgets/LookupBox.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself: it supplies rows to the slot of the same name, which then runs once per row.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests, so that default-constructed locales are Russian whatever the
    // machine is set to.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void showTabOpensListsOnFirstShowing();
    void commandsFollowTheView();
    void cutRowColours_data();
    void cutRowColours();
    void layoutsSurviveRestart();
    void optionsCascade();
    void optionsCheckJoinsMessages();
    void optionsShowOkAndCancel();
    void aboutBoxVersion();
    void failedViewKeepsSelectorAndGridTogether_data();
    void failedViewKeepsSelectorAndGridTogether();
    void menuKeys_data();
    void menuKeys();
    void longOperationsShowTheWaitCursor_data();
    void longOperationsShowTheWaitCursor();
    void toolBarIconsComeAfterTheFirstPaint();
};

// The window shown and active, so that keys and clicks reach it as a user's do.
static void showActive(QWidget &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    // Activation arrives from the window system later than the call that asks for it, so the event
    // loop has to turn until it does or the wait times out.
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// Steps through the views and checks after each step that a list opens when its view is first
// shown, not earlier, and stays open afterwards.
void TestMainWindow::showTabOpensListsOnFirstShowing()
{
    AppGlobals g;
    TFormMain form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Глейдмарк"));
    QCOMPARE(form.CurrentView(), 0);
    // Nothing has been selected yet: making the window is enough to open the list of view 0.
    QVERIFY(DBModule->MainInspections->isOpen());
    QCOMPARE(form.InspectionsGrid->model()->rowCount(), DBModule->MainInspections->rowCount());

    // Kept in the order of views 2 to 6, so the list of a view is lists[view - 2].
    const QList<TDataList *> lists{DBModule->Users, DBModule->UserPersons, DBModule->Persons, DBModule->Posts,
                                   DBModule->Powers};
    // All five must start closed, or the checks in the loop below could not tell which step opened
    // them.
    for (TDataList *list : lists)
        QVERIFY(!list->isOpen());
    for (int view = 2; view <= 6; ++view) {
        form.ViewSelector->setCurrentRow(view); // a click on the selector
        QCOMPARE(form.CurrentView(), view);
        QVERIFY(form.GridOf(view)->isVisibleTo(&form));
        QVERIFY(!form.GridOf(0)->isVisibleTo(&form));
        // At view 4, for example, the lists of views 2, 3 and 4 are open and those of 5 and 6 are
        // still closed.
        for (int other = 2; other <= 6; ++other)
            QCOMPARE(lists[other - 2]->isOpen(), other <= view);
        // Rules out two empty counts agreeing with each other in the next comparison.
        QVERIFY(lists[view - 2]->rowCount() > 0);
        QCOMPARE(form.GridOf(view)->model()->rowCount(), lists[view - 2]->rowCount());
    }
    // Through the "Вид" menu as well.
    form.action("ViewCuts")->trigger();
    QCOMPARE(form.CurrentView(), 1);
    QVERIFY(form.CutsGrid->isVisibleTo(&form));
}

// Checks that the menu commands act on the right view, and that the ones with nothing to open
// report through a message box.
void TestMainWindow::commandsFollowTheView()
{
    AppGlobals g;
    MessageRecorder recorder;
    TFormMain form;

    // "Вставка" switches to its view first, then opens that view's dialog.
    int viewWhenAsked = -1;
    // Queued before trigger(), which does not return while the dialog is open. The shot fires in
    // the dialog's own event loop, notes the view at that moment and rejects the dialog. If it did
    // not run there, viewWhenAsked would still be -1.
    QTimer::singleShot(0, [&] {
        viewWhenAsked = form.CurrentView();
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    form.action("InsertPost")->trigger();
    QCOMPARE(viewWhenAsked, 5);
    QCOMPARE(form.CurrentView(), 5);
    QVERIFY(DBModule->Posts->isOpen());

    // "Обновить" re-reads the current view's list only.
    form.SelectView(2);
    // The count is taken while the list is open, and the row is then inserted directly into the
    // database, so only a re-read can bring it into the list.
    const int users = DBModule->Users->rowCount();
    g.db->exec("INSERT INTO USERS (ID_USER, NAME) VALUES (9001, 'Новый лесопользователь')");
    form.SelectView(5);
    form.action("EditUpdate")->trigger();
    // The refresh was given on view 5, so the users list must still have its old count; the same
    // command on view 2 then picks up the new row.
    QCOMPARE(DBModule->Users->rowCount(), users);
    form.SelectView(2);
    form.action("EditUpdate")->trigger();
    QCOMPARE(DBModule->Users->rowCount(), users + 1);
    QCOMPARE(form.UsersGrid->model()->rowCount(), users + 1);

    form.action("FileCompress")->trigger();
    // The recorder has been listening since the start, so comparing the whole list also shows that
    // none of the earlier steps put up a message.
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("БД сжата.")});
    QCOMPARE(recorder.titles(), QStringList{QStringLiteral("Информация")});

    // Help without its file names the file it looked for.
    recorder.clear();
    form.action("HelpHelp")->trigger();
    QCOMPARE(recorder.messages().size(), 1);
    QVERIFY(recorder.texts().first().contains(QStringLiteral("help/index.html")));
}

// Each row sets the state of one felling site and the look expected for it. Days count from the
// fixed date 15 June 2025 that the test uses as today.
void TestMainWindow::cutRowColours_data()
{
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<int>("inspected");
    QTest::addColumn<int>("forwarded");
    QTest::addColumn<QString>("forwardEnd"); // relative to today: days, optionally " HH:MM:SS"
    QTest::addColumn<bool>("pink");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("green");

    // Once hauled, the site is due even though its end date, 25 June, is still ahead.
    QTest::newRow("hauled, end ahead: due, not bold") << false << 0 << 1 << "10" << true << false << false;
    // This row and the next hold the limit for bold: 31 days back is 15 May and bold, 30 days back
    // is 16 May and only pink.
    QTest::newRow("31 days after the end: bold") << false << 0 << 1 << "-31" << true << true << false;
    QTest::newRow("30 days after the end: not yet bold") << false << 0 << 0 << "-30" << true << false << false;
    QTest::newRow("end passed, not hauled: due") << false << 0 << 0 << "-1" << true << false << false;
    // This row and the two after it show that whole days count, not hours: 23:59 today is not due,
    // while 23:59 yesterday is due although at noon less than a day has passed.
    QTest::newRow("end today: not due") << false << 0 << 0 << "0" << false << false << false;
    QTest::newRow("end today, later hour: not due") << false << 0 << 0 << "0 23:59:00" << false << false << false;
    QTest::newRow("end yesterday, late hour: due") << false << 0 << 0 << "-1 23:59:00" << true << false << false;
    // Inspection outranks the rest: hauled and 100 days past the end, the site would otherwise be
    // pink and bold.
    QTest::newRow("inspected: green") << false << 1 << 1 << "-100" << false << false << true;
    QTest::newRow("empty list: plain") << true << 0 << 1 << "-100" << false << false << false;
}

// Writes the row's state into one existing felling site, asks the form for that row's style and
// then compares the style with what the grid model hands out for drawing.
void TestMainWindow::cutRowColours()
{
    QFETCH(bool, emptyList);
    QFETCH(int, inspected);
    QFETCH(int, forwarded);
    QFETCH(QString, forwardEnd);
    QFETCH(bool, pink);
    QFETCH(bool, bold);
    QFETCH(bool, green);

    AppGlobals g;
    const QDate today(2025, 6, 15);
    // The part before the space is the day offset and the part after it the time: "-1 23:59:00"
    // gives 2025-06-14 23:59:00, while "10" gives 2025-06-25 with midnight filled in below.
    const QDate end = today.addDays(forwardEnd.section(' ', 0, 0).toInt());
    const QString time = forwardEnd.contains(' ') ? forwardEnd.section(' ', 1, 1) : QStringLiteral("00:00:00");
    const int cutId = g.db->scalar("SELECT MIN(ID_CUT) FROM CUTS").toInt();
    // Written before the window exists, so its lists read the changed values from the start.
    g.db->exec("UPDATE CUTS SET INSPECTED = :I, FORWARDED = :F, FORWARD_END = :E WHERE ID_CUT = :ID",
               {{"I", inspected}, {"F", forwarded}, {"E", end.toString(Qt::ISODate) + ' ' + time}, {"ID", cutId}});
    // Pins the program's clock to noon of the fixed day; with the real date the offsets in the
    // table would lose their meaning.
    TDateTime::setClock([today] { return QDateTime(today, QTime(12, 0)); });
    // A failed check returns from the function at once, so the clock is reset in a destructor,
    // which runs on that path too. Otherwise the pinned time would leak into later tests.
    const struct ClockReset {
        ~ClockReset() { TDateTime::setClock({}); }
    } clockReset;
    TFormMain form;
    form.SelectView(1);
    TDataList *cuts = DBModule->Cuts;
    DBModule->UpdateTable(1);
    QVERIFY(cuts->locate("ID_CUT", cutId));
    // This is a row number of the list. The grid may order its rows differently, hence viewRow()
    // before the model is asked for a cell.
    const int row = cuts->currentRow();

    RowStyle style;
    if (emptyList) {
        // The filter rejects every row, so row 0 no longer exists when the rule is asked about it,
        // and the style has to come back untouched.
        cuts->setFilter([](const TDataList &, int) { return false; });
        QVERIFY(cuts->isEmpty());
        form.CutsGridGetCellParams(0, style);
    } else {
        form.CutsGridGetCellParams(row, style);
        // The grid draws what the rule says, in every cell of the row.
        const QModelIndex cell = form.CutsGrid->model()->index(form.CutsGrid->viewRow(row), 5);
        QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), style.background);
        QCOMPARE(cell.data(Qt::FontRole).value<QFont>().bold(), bold);
    }
    // A default QColor is invalid, which means no colour was set. The rows without pink or green
    // therefore check that the colour was left alone, not that it is white or black.
    QCOMPARE(style.background, pink ? QColor(255, 182, 193) : QColor());
    QCOMPARE(style.bold, bold);
    QCOMPARE(style.foreground, green ? QColor(0, 128, 0) : QColor());
}

// Changes the layout in one window, destroys it, and expects a second window to come up the same
// way. The ini file carries the layout between them.
void TestMainWindow::layoutsSurviveRestart()
{
    AppGlobals g;
    const QString ini = SystemPath->IniFile();
    // Settings that are already in the file before the first window is made; saving the layouts
    // must leave these bytes as they are, line ends included.
    const QByteArray options =
        "[ProgramOptions]\r\nRegionID=2\r\nDistrictID=5\r\nPLHOID=2\r\nForestryID=11\r\nSubForestryID=100\r\n";
    {
        // The block closes the file, so the text is on disk before the form reads it.
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(options);
    }
    {
        // The form lives only in this block. The file is read right after it, so the layouts must
        // have been written by the time the form is destroyed.
        TFormMain form;
        QCOMPARE(ProgramOptions->RegionID(), 2); // loaded when the window is made
        QCOMPARE(ProgramOptions->SubForestryID(), 100);
        QHeaderView *acts = form.InspectionsGrid->horizontalHeader();
        // moveSection() takes visual positions, so logical column 9 is first translated to the
        // place where it stands now.
        acts->moveSection(acts->visualIndex(9), 0); // forest user first
        acts->resizeSection(2, 222);
        form.InspectionsGrid->titleClicked(1, false);
        QHeaderView *cuts = form.CutsGrid->horizontalHeader();
        cuts->setSectionHidden(2, true);
        cuts->resizeSection(4, 155);
        form.CutsGrid->titleClicked(1, false);
        // A click with true adds a further sort column instead of replacing the first, and a
        // second such click reverses it. The result is YEAR ascending, then ID_CUT descending, as
        // checked after the restart.
        form.CutsGrid->titleClicked(0, true);
        form.CutsGrid->titleClicked(0, true);
        form.SelectView(2);
        form.UsersGrid->horizontalHeader()->resizeSection(1, 333); // not kept
    }
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The original options must still open the file unchanged, with the layout sections coming
    // after them.
    QVERIFY2(text.startsWith(options), text.constData());
    TIniFile file(ini);
    QVERIFY(file.SectionExists(TFormMain::InspectionGridSection));
    QVERIFY(file.SectionExists(TFormMain::CutGridSection));
    // Each section header has one bracket: the options and the two grids make three, so the width
    // changed in the users view left no section.
    QCOMPARE(text.count("["), 3); // the other views keep no layout

    // Stands for the restarted program: a new window whose only knowledge of the old one is the
    // ini file.
    TFormMain again;
    QHeaderView *acts = again.InspectionsGrid->horizontalHeader();
    QCOMPARE(acts->logicalIndex(0), 9);
    QCOMPARE(acts->sectionSize(2), 222);
    QCOMPARE(again.InspectionsGrid->sortColumns(),
             (QList<QPair<QString, Qt::SortOrder>>{{"DATE", Qt::AscendingOrder}}));
    QHeaderView *cuts = again.CutsGrid->horizontalHeader();
    QVERIFY(cuts->isSectionHidden(2));
    QCOMPARE(cuts->sectionSize(4), 155);
    QCOMPARE(again.CutsGrid->sortColumns(), (QList<QPair<QString, Qt::SortOrder>>{{"YEAR", Qt::AscendingOrder},
                                                                                   {"ID_CUT", Qt::DescendingOrder}}));
    // The sort is applied to the rows, not only remembered.
    TDataList *list = DBModule->Cuts;
    // Compares each shown row with the one above it, mapping both from grid rows to list rows.
    // Equal years are allowed; the second sort column is not checked here.
    for (int r = 1; r < list->rowCount(); ++r)
        QVERIFY(list->value(again.CutsGrid->listRow(r - 1), list->fieldIndex("YEAR")).toInt()
                <= list->value(again.CutsGrid->listRow(r), list->fieldIndex("YEAR")).toInt());
}

// Picks a row other than the current one, as a user choosing in the list does.
static void chooseOther(LookupBox *box)
{
    // With a single row there would be no other one to pick.
    QVERIFY(box->count() > 1);
    // Index 0 goes to 1 and anything else to 0. An empty box has index -1 and so goes to 0, which
    // means the index changes in every case.
    box->setCurrentIndex(box->currentIndex() == 0 ? 1 : 0);
}

// Checks that a new choice in a box empties the boxes that depend on it and leaves the independent
// ones alone. District hangs on region; sub-forestry hangs on forestry, and both of these on the
// PLHO box.
void TestMainWindow::optionsCascade()
{
    AppGlobals g;
    TFormOptions form;
    form.SetValue(*ProgramOptions);
    QCOMPARE(form.RegionBox()->keyValue().toInt(), 4);
    QCOMPARE(form.DistrictBox()->keyValue().toInt(), 11);
    QCOMPARE(form.PlhoBox()->keyValue().toInt(), 4);
    QCOMPARE(form.ForestryBox()->keyValue().toInt(), 61);
    QCOMPARE(form.SubFOrestryBox()->keyValue().toInt(), 519);

    chooseOther(form.ForestryBox());
    // Only the box below forestry loses its value; the PLHO above it and the separate region and
    // district pair keep theirs.
    QVERIFY(!form.SubFOrestryBox()->hasValue());
    QCOMPARE(form.PlhoBox()->keyValue().toInt(), 4);
    QVERIFY(form.DistrictBox()->hasValue());

    chooseOther(form.RegionBox());
    const int region = form.RegionBox()->keyValue().toInt();
    QVERIFY(region != 4);
    QVERIFY(!form.DistrictBox()->hasValue());
    // Having no value must also show as an empty caption, not as the name of the former district.
    QCOMPARE(form.DistrictBox()->currentText(), QString());
    QVERIFY(DMOptions->Districts->rowCount() > 0);
    // The district list must now hold the new region's rows only. The count was checked first
    // because this loop would pass on an empty list.
    for (int r = 0; r < DMOptions->Districts->rowCount(); ++r)
        QCOMPARE(DMOptions->Districts->value(r, DMOptions->Districts->fieldIndex("ID_REGION")).toInt(), region);
    QCOMPARE(form.DistrictBox()->count(), DMOptions->Districts->rowCount());

    // Both boxes are filled again, so that finding them empty afterwards can only come from the
    // change of PLHO.
    form.ForestryBox()->setCurrentIndex(0);
    form.SubFOrestryBox()->setCurrentIndex(0);
    chooseOther(form.PlhoBox());
    QVERIFY(!form.ForestryBox()->hasValue());
    QVERIFY(!form.SubFOrestryBox()->hasValue());

    TProgramOptions chosen;
    form.Getvalue(chosen);
    QCOMPARE(chosen.RegionID(), region);
    // A box without a choice is handed back as -1, so the caller can tell it from a real key.
    QCOMPARE(chosen.DistrictID(), -1);
    QCOMPARE(chosen.ForestryID(), -1);
    QCOMPARE(chosen.SubForestryID(), -1);
}

// Leaves two of the fields empty and presses OK, expecting one warning that names both and a
// dialog that stays open.
void TestMainWindow::optionsCheckJoinsMessages()
{
    AppGlobals g;
    MessageRecorder recorder;
    TFormOptions form;
    form.SetValue(*ProgramOptions);
    form.RegionBox()->clearValue();         // empties the district too
    form.DistrictBox()->setKeyValue(11);    // chosen again from the same list
    form.SubFOrestryBox()->clearValue();
    // Shown without a modal loop, so the test goes on after the click and can look at the dialog's
    // state.
    form.show();
    QTest::mouseClick(form.findChild<QPushButton *>("OKBtn"), Qt::LeftButton);
    QCOMPARE(recorder.messages().size(), 1);
    // Each complaint ends with its own space, so the joined text has one at the end as well.
    QCOMPARE(recorder.messages().first().text, QStringLiteral("Область не задана. Лесничество не задано. "));
    QCOMPARE(recorder.messages().first().title, QStringLiteral("Предупреждение"));
    QCOMPARE(recorder.messages().first().kind, MsgKind::Warning);
    QVERIFY(form.isVisible()); // stays open with the user's choices
    QVERIFY(form.result() != QDialog::Accepted);
    QCOMPARE(form.DistrictBox()->keyValue().toInt(), 11);
}

// Runs the dialog through its real entry point, once cancelled after a change and once accepted
// without one.
void TestMainWindow::optionsShowOkAndCancel()
{
    AppGlobals g;
    MessageRecorder recorder;
    // Has to be called before FOrmOptionsShow(), which blocks until the dialog closes. The inner
    // lambda copies its values because press() has already returned when the timer fires.
    auto press = [](const char *button, bool changeRegion) {
        QTimer::singleShot(0, [button, changeRegion] {
            // The dialog is created inside FOrmOptionsShow(), so the active modal widget is the
            // way to reach it.
            auto *form = qobject_cast<TFormOptions *>(QApplication::activeModalWidget());
            QVERIFY(form);
            if (changeRegion)
                chooseOther(form->RegionBox());
            QTest::mouseClick(form->findChild<QPushButton *>(button), Qt::LeftButton);
        });
    };
    press("CancelBtn", true);
    QVERIFY(!FOrmOptionsShow());
    // The region was changed in the dialog before Cancel, yet the stored options still hold 4 and
    // 11.
    QCOMPARE(ProgramOptions->RegionID(), 4);
    QCOMPARE(ProgramOptions->DistrictID(), 11);

    press("OKBtn", false); // the stored defaults belong together: OK closes at once
    QVERIFY(FOrmOptionsShow());
    QVERIFY(recorder.messages().isEmpty());
    QCOMPARE(ProgramOptions->SubForestryID(), 519);
    QVERIFY(!DMOptions); // the dialog's module lives only while the dialog does
}

// Covers three states: a readable database, globals made without one, and a connection that fails.
// Each block destroys its globals before the next one makes its own.
void TestMainWindow::aboutBoxVersion()
{
    {
        AppGlobals g;
        TAboutBox box;
        QCOMPARE(box.windowTitle(), QStringLiteral("О программе"));
        QCOMPARE(box.DBVersionLabel->text(),
                 QStringLiteral("Версия БД: %1").arg(g.db->scalar("PRAGMA user_version").toString()));
        QCOMPARE(box.Comments->text(), QStringLiteral("Программа подготовки и учета актов освидетельствования лесосек"));
    }
    {
        AppGlobals g(false);
        TAboutBox box;
        QCOMPARE(box.DBVersionLabel->text(), QStringLiteral("Версия БД: неизвестно"));
    }
    {
        AppGlobals g(false);
        MessageRecorder recorder; // the failed connection reports itself
        TDBModule broken(g.dir.filePath("missing.db"));
        DBModule = &broken;
        TAboutBox box;
        QCOMPARE(box.DBVersionLabel->text(), QStringLiteral("Версия БД: неизвестно"));
        // SQLite by default creates a missing file on opening, so the failed attempt must be seen
        // to leave none behind.
        QVERIFY(!QFile::exists(g.dir.filePath("missing.db")));
        // The module is a local of this block, so the global pointer is cleared before the object
        // goes away.
        DBModule = nullptr;
    }
}

void TestMainWindow::failedViewKeepsSelectorAndGridTogether_data()
{
    QTest::addColumn<bool>("byClick"); // else through the "Вид" menu
    QTest::newRow("click on the selector") << true;
    QTest::newRow("menu command") << false;
}

// When a list cannot be opened, the selector, the visible grid and the checked menu command must
// still name one and the same view.
void TestMainWindow::failedViewKeepsSelectorAndGridTogether()
{
    QFETCH(bool, byClick);
    AppGlobals g;
    MessageRecorder recorder;
    TFormMain form;
    showActive(form);
    // Done after the window is made and before the posts view is first shown, so the failure comes
    // from switching to it.
    g.db->exec("ALTER TABLE POSTS RENAME TO POSTS_GONE"); // the posts list cannot open now

    if (byClick) {
        QListWidget *selector = form.ViewSelector;
        // visualItemRect() answers in viewport coordinates, which is why the click goes to the
        // viewport and not to the list widget.
        const QRect item = selector->visualItemRect(selector->item(PostsID));
        QTest::mouseClick(selector->viewport(), Qt::LeftButton, {}, item.center());
    } else {
        form.action("ViewPosts")->trigger();
    }
    QCOMPARE(recorder.messages().size(), 1);
    QCOMPARE(recorder.messages().first().kind, MsgKind::Error);
    QVERIFY(!DBModule->Posts->isOpen());
    // The selector marks the view whose grid is shown, and only that one.
    const int shown = form.CurrentView();
    QVERIFY(form.GridOf(shown)->isVisibleTo(&form));
    // Does not prescribe which view remains, only that all three indicators agree on it for each
    // of the seven views. View 5, for example, is paired with the action "ViewPosts".
    for (int view = 0; view < 7; ++view) {
        QCOMPARE(form.ViewSelector->item(view)->isSelected(), view == shown);
        QCOMPARE(form.GridOf(view)->isVisibleTo(&form), view == shown);
        QCOMPARE(form.action(QStringLiteral("View") + QStringList{"Acts", "Cuts", "Users", "UserPersons", "Persons",
                                                                  "Posts", "Powers"}[view])
                     ->isChecked(),
                 view == shown);
    }
    // "Вставка" on the view that failed asks nothing more, and the window goes on.
    int dialogs = 0;
    // Counts a dialog if one does open, and rejects it so that the test cannot hang in it.
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            ++dialogs;
            dialog->reject();
        }
    });
    recorder.clear();
    form.action("InsertPost")->trigger();
    QCOMPARE(dialogs, 0);
    QCOMPARE(recorder.messages().size(), 1); // the list's error once more
    // A view whose table is intact must still open normally after the failure.
    form.SelectView(UsersId);
    QCOMPARE(form.CurrentView(), UsersId);
    QVERIFY(form.UsersGrid->isVisibleTo(&form));
    QVERIFY(form.ViewSelector->item(UsersId)->isSelected());
    QVERIFY(DBModule->Users->isOpen());
}

// Cyrillic keys are given by their Unicode code, which is also how Qt numbers them: 0x0424 is Ф.
void TestMainWindow::menuKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("menu");

    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    QTest::newRow("F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers() << "Файл";
    QTest::newRow("Alt+Ф") << int(0x0424) << alt << "Файл";
    QTest::newRow("Alt+A, the same key in Latin") << int(Qt::Key_A) << alt << "Файл";
    QTest::newRow("Alt+П") << int(0x041F) << alt << "Правка";
    QTest::newRow("Alt+В") << int(0x0412) << alt << "Вид";
    // "Вид" and "Вставка" begin with the same letter, so the second one answers to Т instead.
    QTest::newRow("Alt+Т") << int(0x0422) << alt << "Вставка";
    QTest::newRow("Alt+N, the same key in Latin") << int(Qt::Key_N) << alt << "Вставка";
    QTest::newRow("Alt+И") << int(0x0418) << alt << "Инструменты";
    QTest::newRow("Alt+С") << int(0x0421) << alt << "Справка";
}

void TestMainWindow::menuKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, menu);
    AppGlobals g;
    TFormMain form;
    showActive(form);
    // The keys have to open a menu while the focus is in the grid, as it is during normal work.
    form.InspectionsGrid->setFocus();
    // The key's text is given: QTest makes it up only for ASCII keys.
    const QString text = key < 0x10000 ? QString(QChar(key)).toLower() : QString();
    // Keys below 0x10000 carry their character in lower case, so 0x0424 is sent with "ф". F10 has
    // a code above that limit and is sent with no text.
    QTest::sendKeyEvent(QTest::Click, &form, Qt::Key(key), text, modifiers);
    QMenu *open = nullptr;
    // The menu may open on a later turn of the event loop, so the check is repeated until a popup
    // appears or time runs out.
    QTRY_VERIFY((open = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QCOMPARE(open->title(), menu);
    QCOMPARE(form.menuBar()->activeAction(), open->menuAction());
    open->close();
    // The captions are shown as written, with no mnemonic marks in them.
    QStringList titles;
    for (QAction *a : form.menuBar()->actions())
        titles << a->text();
    QCOMPARE(titles, (QStringList{"Файл", "Правка", "Вид", "Вставка", "Инструменты", "Справка"}));
}

// The style's icons are looked up on disk: the window paints first, and the
// tool bar's commands get them on the next turn of the event loop.
void TestMainWindow::toolBarIconsComeAfterTheFirstPaint()
{
    AppGlobals g;
    TFormMain form;
    const QStringList withIcons{"InsertCreate", "EditProperty", "EditDelete", "FilePrint", "EditUpdate"};
    // Installed on the application, this filter sees events before their receivers do. At the
    // first paint of any widget in the window it notes which actions already have icons; returning
    // false lets each event go on.
    struct PaintSeen : QObject {
        TFormMain *form = nullptr;
        QStringList iconsAtFirstPaint;
        bool painted = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (!painted && event->type() == QEvent::Paint && widget && widget->window() == form) {
                painted = true;
                for (QAction *a : form->findChildren<QAction *>())
                    if (!a->icon().isNull())
                        iconsAtFirstPaint << a->objectName();
            }
            return false;
        }
    } seen;
    seen.form = &form;
    qApp->installEventFilter(&seen);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Being exposed does not yet mean being painted, so the paint itself is waited for.
    QTRY_VERIFY(seen.painted);
    qApp->removeEventFilter(&seen);
    QCOMPARE(seen.iconsAtFirstPaint, QStringList());
    // The icons arrive after the paint, hence the repeated check for each command.
    for (const QString &name : withIcons)
        QTRY_VERIFY2(!form.action(name)->icon().isNull(), qPrintable(name));
}

// Provides main() with a QApplication. The moc output is included next because the Q_OBJECT class
// is defined in a source file; member definitions may still follow, as the class already declares
// them.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

void TestMainWindow::longOperationsShowTheWaitCursor_data()
{
    // The view names the list to watch, and the action is the command that makes that list load.
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("action");
    QTest::newRow("refresh, acts") << int(ActsId) << "EditUpdate";
    QTest::newRow("refresh, felling sites") << int(CutsId) << "EditUpdate";
    QTest::newRow("refresh, posts") << int(PostsID) << "EditUpdate";
    QTest::newRow("opening the staff") << int(PersonsId) << "ViewPersons";
}

// Samples the override cursor at the moment the list's rows are replaced, then checks that it is
// gone once the command has returned.
void TestMainWindow::longOperationsShowTheWaitCursor()
{
    QFETCH(int, view);
    QFETCH(QString, action);
    AppGlobals g;
    TFormMain form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TDataList *list = DBModule->ListOf(view);
    // For a refresh the list is opened and fully loaded beforehand, so the resets recorded later
    // belong to the refresh. For "ViewPersons" it is left unopened, because opening it is the
    // operation under test.
    if (action == QLatin1String("EditUpdate")) {
        form.SelectView(view);
        list->waitLoaded();
    }
    QVERIFY(!QApplication::overrideCursor());
    // The cursor as the list's rows are replaced, inside the operation.
    QList<int> shapes;
    // Records -1 when no override cursor is set. Several resets may come in one operation; only
    // the last is compared.
    connect(list, &TDataList::reset, &form, [&shapes] {
        shapes << (QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1);
    });
    form.action(action)->trigger();
    QVERIFY(!shapes.isEmpty());
    QCOMPARE(shapes.last(), int(Qt::WaitCursor));
    QVERIFY(!QApplication::overrideCursor());
}
