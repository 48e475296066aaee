#include "cuts/DeadlineBoard.h"
#include "db/DBMain.h"
#include "db/DataList.h"
#include "foundation/DateTime.h"
#include "foundation/FileUtils.h"
#include "foundation/IniFile.h"
#include "support/AppGlobals.h"
#include "support/MessageRecorder.h"
#include "support/ModalDriver.h"
#include "support/TestDatabase.h"
#include "ui/Main.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTest>

// The deadline board and the status bar of the main window, on a register
// holding a felling site in every state the due rule tells apart.
class TestDeadlineBoard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void init();
    void cleanup();

    void boardListsWhatThePinkRowsShow();
    void boardFollowsSavesAndRefresh();
    void enterOpensTheSite();
    void insertActStartsTheBoardsSite();
    void statusBarTexts_data();
    void statusBarTexts();
    void boardLayoutSurvivesRestart();
    void csvExport_data();
    void csvExport();
    void copyRows();

private:
    // Today for every case, and the sites of each state (keys of the demo register).
    const QDate FToday{2025, 6, 15};
    std::unique_ptr<AppGlobals> g;
    void arrange();
};

namespace {
// key, inspected, forwarded, haulage deadline (days from today; null: none)
struct Site {
    int id;
    int inspected;
    int forwarded;
    QVariant end;
};
const QList<Site> Sites{
    {1, 1, 1, -40},        // inspected: never due
    {2, 0, 1, 10},         // hauled, deadline ahead: due, not overdue
    {3, 0, 0, -5},         // deadline passed: overdue
    {4, 0, 0, 0},          // deadline today: not due yet
    {5, 0, 0, 3},          // deadline ahead, not hauled: not due
    {6, 0, 0, QVariant()}, // no deadline: due and overdue by the rule
    {7, 0, 1, -40},        // hauled and long past the deadline
    {8, 0, 0, -1},         // one day past (late in the day)
    {9, 1, 0, QVariant()}, // inspected, no deadline
};
// Overdue first (an empty deadline first of all), then by deadline.
const QList<int> BoardOrder{6, 7, 3, 8, 2};

QList<int> keysOf(const TDataList *list, const DataGrid *grid)
{
    QList<int> keys;
    for (int v = 0; v < grid->model()->rowCount(); ++v)
        keys << list->value(grid->listRow(v), 0).toInt();
    return keys;
}

QString statusText(TFormMain &form, const char *name)
{
    return form.findChild<QLabel *>(QLatin1String(name))->text();
}
} // namespace

void TestDeadlineBoard::init()
{
    g = std::make_unique<AppGlobals>();
    const QDate today = FToday;
    TDateTime::setClock([today] { return QDateTime(today, QTime(12, 0)); });
    arrange();
}

void TestDeadlineBoard::cleanup()
{
    TDateTime::setClock({});
    g.reset();
}

void TestDeadlineBoard::arrange()
{
    // Every other site of the demo register inspected, so the states above are the whole board.
    g->db->exec("UPDATE CUTS SET INSPECTED = 1");
    for (const Site &s : Sites) {
        const QVariant end = s.end.isNull()
            ? QVariant()
            : QVariant(FToday.addDays(s.end.toInt()).toString(Qt::ISODate)
                       + (s.id == 8 ? QStringLiteral(" 23:59:00") : QStringLiteral(" 00:00:00")));
        g->db->exec("UPDATE CUTS SET INSPECTED = :I, FORWARDED = :F, FORWARD_END = :E WHERE ID_CUT = :ID",
                    {{"I", s.inspected}, {"F", s.forwarded}, {"E", end}, {"ID", s.id}});
    }
    DBModule->UpdateTable(CutsId);
}

void TestDeadlineBoard::boardListsWhatThePinkRowsShow()
{
    TFormMain form;
    form.action("ViewDeadlines")->trigger();
    QCOMPARE(form.CurrentView(), DeadlinesView);
    QCOMPARE(form.ViewSelector->count(), 8);
    QCOMPARE(form.ViewSelector->item(DeadlinesView)->text(), QStringLiteral("Сроки"));
    QVERIFY(form.DeadlinesGrid->isVisibleTo(&form));

    // The board holds exactly the rows the felling-sites view draws pink.
    TDataList *cuts = DBModule->Cuts;
    QList<int> pink;
    for (int r = 0; r < cuts->rowCount(); ++r) {
        RowStyle style;
        form.CutsGridGetCellParams(r, style);
        if (style.background.isValid())
            pink << cuts->value(r, cuts->fieldIndex("ID_CUT")).toInt();
    }
    TDataList *board = form.Board()->List;
    QList<int> listed = keysOf(board, form.DeadlinesGrid);
    QCOMPARE(listed, BoardOrder);
    std::sort(pink.begin(), pink.end());
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, pink);

    // Days past the haulage deadline: none for a deadline ahead or not set.
    const int days = form.DeadlinesGrid->columnOf("DAYS_OVERDUE");
    QStringList shown;
    for (int v = 0; v < BoardOrder.size(); ++v)
        shown << form.DeadlinesGrid->model()->index(v, days).data().toString();
    QCOMPARE(shown, (QStringList{"", "40", "5", "1", ""}));
    QTRY_COMPARE(statusText(form, "DueStatus"), QStringLiteral("К освидетельствованию: 5, из них просрочено: 4"));

    // A filter of the sites view hides nothing from the board nor from the counts.
    form.SelectView(CutsId);
    form.CutsGrid->setFilterRowVisible(true);
    form.CutsGrid->setFilterText("ID_CUT", "5");
    form.CutsGrid->applyFilters();
    QVERIFY(cuts->rowCount() > 0);
    QVERIFY(cuts->rowCount() < cuts->rawRowCount());
    QTRY_COMPARE(statusText(form, "DueStatus"), QStringLiteral("К освидетельствованию: 5, из них просрочено: 4"));
    form.action("EditUpdate")->trigger();
    form.SelectView(DeadlinesView);
    form.action("EditUpdate")->trigger();
    QCOMPARE(keysOf(board, form.DeadlinesGrid), BoardOrder);
}

void TestDeadlineBoard::boardFollowsSavesAndRefresh()
{
    TFormMain form;
    form.SelectView(DeadlinesView);
    TDataList *board = form.Board()->List;

    // A site saved as hauled comes onto the board, and into the counts.
    TDataList *cuts = DBModule->Cuts;
    QVERIFY(cuts->locate("ID_CUT", 5));
    cuts->edit();
    cuts->setValue("FORWARDED", 1);
    DBModule->PostCut();
    QTRY_COMPARE(keysOf(board, form.DeadlinesGrid), (QList<int>{6, 7, 3, 8, 5, 2}));
    QTRY_COMPARE(statusText(form, "DueStatus"), QStringLiteral("К освидетельствованию: 6, из них просрочено: 4"));
    QCOMPARE(statusText(form, "RowsStatus"), QStringLiteral("Записей: 6"));

    // Another program's change arrives with "Обновить" on the board.
    g->db->exec("UPDATE CUTS SET INSPECTED = 1 WHERE ID_CUT IN (6, 7)");
    form.action("EditUpdate")->trigger();
    QCOMPARE(keysOf(board, form.DeadlinesGrid), (QList<int>{3, 8, 5, 2}));
    QTRY_COMPARE(statusText(form, "DueStatus"), QStringLiteral("К освидетельствованию: 4, из них просрочено: 2"));
    QCOMPARE(statusText(form, "RowsStatus"), QStringLiteral("Записей: 4"));
}

void TestDeadlineBoard::enterOpensTheSite()
{
    MessageRecorder recorder;
    TFormMain form;
    form.show();
    form.SelectView(DeadlinesView);
    TDataList *board = form.Board()->List;
    QVERIFY(board->locate("ID_CUT", 3));
    // The sites view's filter hides the site: the dialog must still be on it.
    form.CutsGrid->setFilterRowVisible(true);
    form.CutsGrid->setFilterText("ID_CUT", "7");
    form.CutsGrid->applyFilters();

    int siteInDialog = -1;
    ModalDriver driver([&](QDialog *d) {
        siteInDialog = DBModule->Cuts->asInteger("ID_CUT");
        d->reject();
    });
    form.DeadlinesGrid->setFocus();
    QTest::keyClick(form.DeadlinesGrid, Qt::Key_Return);
    QCOMPARE(driver.titles(), QStringList{QStringLiteral("Свойства лесосеки ")});
    QCOMPARE(siteInDialog, 3);
    QVERIFY(recorder.messages().isEmpty());
    QCOMPARE(form.CurrentView(), DeadlinesView);
}

void TestDeadlineBoard::insertActStartsTheBoardsSite()
{
    MessageRecorder recorder;
    TFormMain form;
    form.show();
    form.SelectView(DeadlinesView);
    QVERIFY(form.Board()->List->locate("ID_CUT", 8));
    const int acts = g->db->scalar("SELECT COUNT(*) FROM INSPECTIONS").toInt();

    int actSite = -1;
    recorder.answer(MsgButton::Yes); // close the new act without saving it
    QStringList titles;
    {
        ModalDriver driver([&](QDialog *d) {
            actSite = DBModule->Acts->asInteger("ID_CUT");
            d->reject();
        });
        form.action("InsertAct")->trigger();
        titles = driver.titles();
    }
    // No chooser: the act dialog straight away, for the board's site.
    QCOMPARE(titles, QStringList{QStringLiteral("Акт освидетельствования")});
    QCOMPARE(actSite, 8);
    QCOMPARE(form.CurrentView(), DeadlinesView);
    QCOMPARE(g->db->scalar("SELECT COUNT(*) FROM INSPECTIONS").toInt(), acts); // cancelled: nothing stored
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Закрыть окно без сохранения данных?")});

    // From another view the command keeps its chooser.
    form.SelectView(CutsId);
    ModalDriver chooser([](QDialog *d) { d->reject(); });
    form.action("InsertAct")->trigger();
    QCOMPARE(chooser.titles(), QStringList{QStringLiteral("Выбор лесосеки")});
    QCOMPARE(form.CurrentView(), ActsId);
}

void TestDeadlineBoard::statusBarTexts_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("unfiltered"); // SQL counting the view's rows
    QTest::addColumn<QString>("shown"); // SQL counting the rows the filter leaves

    QTest::newRow("acts") << int(ActsId) << "ID_INSPECTION" << "" << "SELECT COUNT(*) FROM INSPECTIONS" << "";
    QTest::newRow("sites under a filter") << int(CutsId) << "ID_CUT" << "3" << "SELECT COUNT(*) FROM CUTS"
                                          << "SELECT COUNT(*) FROM CUTS WHERE instr(ID_CUT, '3') > 0";
    QTest::newRow("posts") << int(PostsID) << "ID_POST" << "" << "SELECT COUNT(*) FROM POSTS" << "";
    QTest::newRow("board under a filter") << int(DeadlinesView) << "DAYS_OVERDUE" << "40" << "SELECT 5" << "SELECT 1";
}

void TestDeadlineBoard::statusBarTexts()
{
    QFETCH(int, view);
    QFETCH(QString, column);
    QFETCH(QString, filter);
    QFETCH(QString, unfiltered);
    QFETCH(QString, shown);

    TFormMain form;
    form.SelectView(view);
    const int all = g->db->scalar(unfiltered).toInt();
    QVERIFY(all > 1);
    QCOMPARE(statusText(form, "RowsStatus"), QStringLiteral("Записей: %1").arg(all));
    QTRY_COMPARE(statusText(form, "DueStatus"), QStringLiteral("К освидетельствованию: 5, из них просрочено: 4"));
    if (filter.isEmpty())
        return;
    DataGrid *grid = form.GridOf(view);
    grid->setFilterRowVisible(true);
    grid->setFilterText(column, filter);
    grid->applyFilters();
    const int left = g->db->scalar(shown).toInt();
    QVERIFY(left < all);
    QCOMPARE(statusText(form, "RowsStatus"), QStringLiteral("показано %1 из %2").arg(left).arg(all));
    // Another view shows its own rows; back here the filter still counts.
    form.SelectView(UsersId);
    QCOMPARE(statusText(form, "RowsStatus"),
             QStringLiteral("Записей: %1").arg(g->db->scalar("SELECT COUNT(*) FROM USERS").toInt()));
    form.SelectView(view);
    QCOMPARE(statusText(form, "RowsStatus"), QStringLiteral("показано %1 из %2").arg(left).arg(all));
    grid->setFilterRowVisible(false);
    QCOMPARE(statusText(form, "RowsStatus"), QStringLiteral("Записей: %1").arg(all));
}

void TestDeadlineBoard::boardLayoutSurvivesRestart()
{
    const QString ini = SystemPath->IniFile();
    {
        TFormMain form;
        form.SelectView(DeadlinesView);
        form.DeadlinesGrid->titleClicked(form.DeadlinesGrid->columnOf("USER_NAME"), false);
        form.DeadlinesGrid->horizontalHeader()->resizeSection(2, 211);
    }
    QVERIFY(TIniFile(ini).SectionExists(TFormMain::DeadlineGridSection));
    {
        // Not shown this time: the layout is kept all the same.
        TFormMain form;
        QCOMPARE(form.DeadlinesGrid->horizontalHeader()->sectionSize(2), 211);
    }
    TFormMain form;
    QCOMPARE(form.DeadlinesGrid->sortColumns(),
             (QList<QPair<QString, Qt::SortOrder>>{{"USER_NAME", Qt::AscendingOrder}}));
    QCOMPARE(form.DeadlinesGrid->horizontalHeader()->sectionSize(2), 211);
}

void TestDeadlineBoard::csvExport_data()
{
    QTest::addColumn<QString>("name");  // a job title as stored
    QTest::addColumn<QString>("field"); // its field in the file

    QTest::newRow("plain, Cyrillic") << "Лесничий" << "Лесничий";
    QTest::newRow("semicolon") << "Лесничий; мастер" << "\"Лесничий; мастер\"";
    QTest::newRow("quotes") << "Мастер \"леса\"" << "\"Мастер \"\"леса\"\"\"";
    QTest::newRow("line break") << "Мастер\nлеса" << "\"Мастер\nлеса\"";
    QTest::newRow("equals") << "=1+1" << "'=1+1";
    QTest::newRow("plus") << "+7 900" << "'+7 900";
    QTest::newRow("minus") << "-5" << "'-5";
    QTest::newRow("at") << "@SUM(A1)" << "'@SUM(A1)";
    QTest::newRow("formula with a semicolon") << "=A1;B1" << "\"'=A1;B1\"";
    QTest::newRow("minus inside") << "Лес-2" << "Лес-2";
}

void TestDeadlineBoard::csvExport()
{
    QFETCH(QString, name);
    QFETCH(QString, field);

    g->db->exec("INSERT INTO POSTS (ID_POST, NAME) VALUES (900, :N)", {{"N", name}});
    TFormMain form;
    form.SelectView(PostsID);
    // The view as the user sees it: the titles moved, filtered to the one row.
    QHeaderView *header = form.PostsGrid->horizontalHeader();
    header->moveSection(header->visualIndex(1), 0);
    form.PostsGrid->setFilterRowVisible(true);
    form.PostsGrid->setFilterText("ID_POST", "900");
    form.PostsGrid->applyFilters();
    QCOMPARE(DBModule->Posts->rowCount(), 1);

    const QString file = g->dir.filePath("posts.csv");
    form.ExportCsv(file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(QString::fromUtf8(bytes.mid(3)), QStringLiteral("Название;ID\r\n") + field + QStringLiteral(";900\r\n"));
}

void TestDeadlineBoard::copyRows()
{
    TFormMain form;
    form.SelectView(DeadlinesView);
    QVERIFY(form.Board()->List->locate("ID_CUT", 3));
    form.DeadlinesGrid->horizontalHeader()->setSectionHidden(form.DeadlinesGrid->columnOf("USER_NAME"), true);
    form.action("EditCopy")->trigger();
    const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(QStringLiteral("Код\tЛесхоз\t")));
    QVERIFY(lines[0].endsWith(QStringLiteral("\tДней просрочки")));
    QVERIFY(lines[1].startsWith(QStringLiteral("3\t")));
    QVERIFY(lines[1].endsWith(QStringLiteral("\t5")));
    QCOMPARE(lines[1].count('\t'), lines[0].count('\t'));
}

QTEST_MAIN(TestDeadlineBoard)
#include "tst_deadlineboard.moc"
