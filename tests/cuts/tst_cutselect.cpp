// The felling-site chooser on a real database file: the preselected row, the
// keys OK and Cancel give, the filter row, and an empty register.
#include "CutFixture.h"
#include "cuts/CutSelect.h"
#include "db/DBMain.h"
#include "db/DataList.h"
#include "support/MessageRecorder.h"
#include "support/ModalDriver.h"
#include "widgets/DataGrid.h"

#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>
#include <memory>

// Tests the felling-site chooser, mostly through CutSelectShow, which returns the chosen key or
// -1. Each test stores its sites, calls startModule, and then either lets a ModalDriver callback
// work the modal dialog or, for the filter row, uses a TFormCutSelect directly. The chooser needs
// DBModule but not DMCut. The FILTERDOWN flag is global and outlives each form, so tests that
// press the filter button have to mind the state they leave behind.
class TestCutSelect : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> FMessages;
    std::unique_ptr<TestDatabase> FDb;
    std::unique_ptr<TDBModule> FModule;

    // Called after the sites are stored, so that the module reads them when it loads its lists.
    void startModule()
    {
        FModule = std::make_unique<TDBModule>(FDb->path());
        DBModule = FModule.get();
    }

    // Three felling sites of different years; 8 lacks its felling method, so
    // the chooser does not list it.
    void addSites()
    {
        addCut(*FDb, 3, {{"YEAR", 2023}});
        addCut(*FDb, 5, {{"YEAR", 2024}});
        addCut(*FDb, 9, {{"YEAR", 2025}, {"INSPECTED", 1}, {"CLOSED", 1}});
        addCut(*FDb, 8, {{"ID_CUTTYPE", 99}});
    }

private Q_SLOTS:
    void init()
    {
        FMessages = std::make_unique<MessageRecorder>();
        FDb = std::make_unique<TestDatabase>();
    }

    void cleanup()
    {
        // The global is cleared before the module it points to is destroyed, and the module goes
        // before its database.
        DBModule = nullptr;
        FModule.reset();
        FDb.reset();
        FMessages.reset();
    }

    // shownKey is the key selected while the dialog is open, result is what CutSelectShow returns.
    // They differ only for Cancel: key 5 is shown, but -1 comes back.
    void showGivesTheChosenKey_data()
    {
        QTest::addColumn<int>("cutId");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("shownKey");
        QTest::addColumn<int>("result");
        QTest::newRow("nothing preselected: the first row") << -1 << "OkBtn" << 3 << 3;
        QTest::newRow("preselected key") << 5 << "OkBtn" << 5 << 5;
        QTest::newRow("unknown key: the first row") << 42 << "OkBtn" << 3 << 3;
        QTest::newRow("unlisted key: the first row") << 8 << "OkBtn" << 3 << 3;
        QTest::newRow("cancel") << 5 << "CancelBtn" << 5 << -1;
    }

    void showGivesTheChosenKey()
    {
        QFETCH(int, cutId);
        QFETCH(QString, button);
        QFETCH(int, shownKey);
        QFETCH(int, result);
        addSites();
        startModule();
        int shown = -1;
        QString title;
        bool okEnabled = false;
        ModalDriver driver([&](QDialog *d) {
            auto *form = qobject_cast<TFormCutSelect *>(d);
            // Leaves only the callback when it fails. The comparisons after CutSelectShow still
            // run, and shown keeps its -1.
            QVERIFY(form);
            title = d->windowTitle();
            okEnabled = child<QPushButton>(d, "OkBtn")->isEnabled();
            form->GetValue(shown);
            child<QPushButton>(d, button.toLatin1().constData())->click();
        });
        QCOMPARE(CutSelectShow(cutId), result);
        QCOMPARE(driver.count(), 1);
        QCOMPARE(title, QStringLiteral("Выбор лесосеки"));
        QVERIFY(okEnabled);
        QCOMPARE(shown, shownKey);
        QVERIFY(FMessages->messages().isEmpty());
    }

    void doubleClickChoosesTheRow()
    {
        addSites();
        startModule();
        ModalDriver driver([](QDialog *d) {
            auto *grid = child<DataGrid>(d, "CutsGrid");
            grid->list()->locate("ID_CUT", 9);
            // Stands in for a double click on the row of site 9. No button is pressed, so this
            // signal alone has to accept the dialog and yield the key.
            Q_EMIT grid->rowActivated(grid->list()->currentRow());
        });
        QCOMPARE(CutSelectShow(-1), 9);
    }

    void filterRowNarrowsTheList()
    {
        addSites();
        startModule();
        TFormCutSelect form;
        form.SetValue(-1);
        auto *grid = child<DataGrid>(&form, "CutsGrid");
        auto *filterBtn = child<QToolButton>(&form, "FilterBtn");
        QVERIFY(!filterBtn->isChecked());
        QVERIFY(!grid->filterRowVisible());
        QCOMPARE(grid->columnTitles(),
                 QStringList({"Код", "Год", "Лесхоз", "Лесничество", "Квартал", "Выдел", "Лесосека", "Площадь",
                              "Рубка леса", "Освидетельствовано", "Завершена"}));

        filterBtn->click();
        // The flag follows the button: true while it is down, false once it is released.
        QVERIFY(FILTERDOWN);
        QVERIFY(grid->filterRowVisible());
        grid->setFilterText("YEAR", "2025");
        grid->applyFilters();
        QCOMPARE(form.CutsList()->rowCount(), 1);
        int key = -1;
        // The row that was current is filtered away, so the selection has to move to the one that
        // is left, site 9 of 2025.
        form.GetValue(key);
        QCOMPARE(key, 9);

        // A condition no felling site meets leaves nothing to choose.
        grid->setFilterText("YEAR", "1999");
        grid->applyFilters();
        QCOMPARE(form.CutsList()->rowCount(), 0);
        // key still holds 9 from the call above; getting -1 proves that GetValue overwrites it
        // when there is no current row.
        form.GetValue(key);
        QCOMPARE(key, -1);

        // Releasing the button shows every felling site again, read afresh.
        FDb->exec("UPDATE CUTS SET YEAR = 2026 WHERE ID_CUT = 3");
        // The year was changed by SQL behind the program's back. Finding 2026 in the list shows
        // that releasing the button reads the sites again and does not just lift the filter.
        filterBtn->click();
        QVERIFY(!FILTERDOWN);
        QVERIFY(!grid->filterRowVisible());
        QCOMPARE(form.CutsList()->rowCount(), 3);
        QVERIFY(form.CutsList()->locate("ID_CUT", 3));
        QCOMPARE(form.CutsList()->asInteger("YEAR"), 2026);
    }

    void filterHidingEveryRowGivesMinusOne()
    {
        addSites();
        startModule();
        ModalDriver driver([](QDialog *d) {
            child<QToolButton>(d, "FilterBtn")->click();
            auto *grid = child<DataGrid>(d, "CutsGrid");
            grid->setFilterText("STAND", "нет такого");
            grid->applyFilters();
            child<QPushButton>(d, "OkBtn")->click();
        });
        // Site 5 was preselected and OK was pressed, but the filter had hidden it. The result is
        // -1, the same as for Cancel, so a hidden site is never handed to the caller.
        QCOMPARE(CutSelectShow(5), -1);
        QCOMPARE(driver.count(), 1);
    }

    void chooserOpensUnfilteredAfterAFilteredUse()
    {
        addSites();
        startModule();
        {
            // Kept in a block of its own so that this driver is gone before the second one starts
            // to serve dialogs.
            ModalDriver first([](QDialog *d) {
                child<QToolButton>(d, "FilterBtn")->click();
                child<DataGrid>(d, "CutsGrid")->setFilterText("YEAR", "2025");
                child<DataGrid>(d, "CutsGrid")->applyFilters();
                child<QPushButton>(d, "CancelBtn")->click();
            });
            QCOMPARE(CutSelectShow(-1), -1);
        }
        int rows = -1;
        // Starts with the wrong value, as rows does, so that the checks fail if the callback never
        // runs.
        bool filterShown = true;
        ModalDriver second([&](QDialog *d) {
            rows = qobject_cast<TFormCutSelect *>(d)->CutsList()->rowCount();
            filterShown = child<DataGrid>(d, "CutsGrid")->filterRowVisible()
                          || child<QToolButton>(d, "FilterBtn")->isChecked();
            child<QPushButton>(d, "OkBtn")->click();
        });
        QCOMPARE(CutSelectShow(-1), 3);
        QCOMPARE(rows, 3);
        QVERIFY(!filterShown);
        // Later tests expect the filter button to start released, and the flag would carry over to
        // them.
        FILTERDOWN = false;
    }

    // The chooser shows the sites the program has read already: it opens while
    // another program holds the register, and it moves no row of the sites view.
    void opensOnTheSitesAlreadyRead()
    {
        addSites();
        startModule();
        // Loading has to be finished before the lock is taken; the point is that the chooser then
        // needs no further reading.
        DBModule->Cuts->waitLoaded();
        QVERIFY(DBModule->Cuts->locate(QStringLiteral("ID_CUT"), 9));
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
        other.setDatabaseName(FDb->path());
        QVERIFY(other.open());
        // SQLite's exclusive transaction, held on a second connection, plays the other program for
        // as long as the chooser is open.
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QList<int> keys;
        ModalDriver driver([&](QDialog *d) {
            TDataList *list = qobject_cast<TFormCutSelect *>(d)->CutsList();
            for (int row = 0; row < list->rowCount(); ++row) {
                // Steps through every row of the chooser's list and so ends on site 9, which OK
                // then returns in place of the preselected 3.
                list->setCurrentRow(row);
                keys << list->asInteger(QStringLiteral("ID_CUT"));
            }
            child<QPushButton>(d, "OkBtn")->click();
        });
        // The result is only kept here and compared after the lock and the connection are gone: a
        // failing QCOMPARE leaves the test at once and would skip that part.
        const int chosen = CutSelectShow(3);
        QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
        other.close();
        // Qt wants no QSqlDatabase object to refer to a connection when it is removed, so the
        // variable is emptied first.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
        QCOMPARE(keys, (QList<int>{3, 5, 9}));
        QCOMPARE(chosen, 9); // the chooser's last row
        QVERIFY(FMessages->texts().isEmpty());
        QCOMPARE(DBModule->Cuts->asInteger(QStringLiteral("ID_CUT")), 9);
        QCOMPARE(DBModule->Cuts->rowCount(), 3);
    }

    void emptyRegisterDisablesOk()
    {
        addCut(*FDb, 8, {{"ID_CUTTYPE", 99}}); // stored, but not listed
        startModule();
        // Starts as true, so the check below holds only if the callback ran and found the button
        // disabled.
        bool okEnabled = true;
        ModalDriver driver([&](QDialog *d) {
            okEnabled = child<QPushButton>(d, "OkBtn")->isEnabled();
            child<QPushButton>(d, "OkBtn")->click(); // a disabled button does nothing
            // Cancel has to close the dialog, since OK cannot; without it the modal call would not
            // return by itself.
            child<QPushButton>(d, "CancelBtn")->click();
        });
        QCOMPARE(CutSelectShow(-1), -1);
        QVERIFY(!okEnabled);
        QCOMPARE(driver.count(), 1);
        QVERIFY(driver.leftOpen().isEmpty());
    }
};

QTEST_MAIN(TestCutSelect)
#include "tst_cutselect.moc"
