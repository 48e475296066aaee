// The main window's felling-site commands: "Вставка" → "Лесосека" from
// another view, the silence on an empty view, and the deletion with its
// refusal for a site that has an act, its question and its answers.
#include "CutFixture.h"
#include "db/DataList.h"
#include "foundation/BasicTypes.h"
#include "foundation/FileUtils.h"
#include "support/MessageRecorder.h"
#include "support/ModalDriver.h"
#include "ui/Main.h"
#include "widgets/LookupBox.h"

#include <QAction>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Tests felling-site commands by triggering the main window's own actions, as a menu click would.
// init gives each test a fresh database, default options and a message recorder; the test adds its
// rows, calls startWindow, selects a view and triggers an action. Dialogs are worked by a
// ModalDriver and message boxes are answered by FMessages, so nothing waits for a person. Results
// are checked twice where it matters: in the database through count, and in DBModule->Cuts, the
// list the window shows.
class TestCutCommands : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    std::unique_ptr<TPathFinder> FPaths;
    std::unique_ptr<MessageRecorder> FMessages;
    std::unique_ptr<TestDatabase> FDb;
    std::unique_ptr<CutModules> FModules;
    std::unique_ptr<TFormMain> FForm;

    // The modules come first because they set the DBModule and DMCut globals that the window works
    // with. Tests store their rows before this call, so the lists are read with the rows in place.
    void startWindow()
    {
        FModules = std::make_unique<CutModules>(*FDb);
        FForm = std::make_unique<TFormMain>();
    }
    void trigger(const char *name)
    {
        // A failed QVERIFY leaves only this helper: the test is marked as failed, but its own next
        // lines still run.
        QAction *a = FForm->action(QLatin1String(name));
        QVERIFY(a);
        a->trigger();
    }
    int count(const QString &sql) const { return FDb->scalar(sql).toInt(); }

private Q_SLOTS:
    void init()
    {
        FPaths = std::make_unique<TPathFinder>(FDir.path(), FDir.path());
        SystemPath = FPaths.get();
        *ProgramOptions = TProgramOptions();
        FMessages = std::make_unique<MessageRecorder>();
        FDb = std::make_unique<TestDatabase>();
        FDb->exec("INSERT INTO USERS (ID_USER, NAME) VALUES (1, 'ООО «Бор»')");
    }

    void cleanup()
    {
        // Takes things down in reverse order of their making: the window before the modules it
        // uses, the modules before their database. SystemPath is cleared before its object goes.
        FForm.reset();
        FModules.reset();
        FDb.reset();
        FMessages.reset();
        SystemPath = nullptr;
        FPaths.reset();
    }

    void insertCutSwitchesToTheSitesView()
    {
        startWindow();
        QCOMPARE(FForm->CurrentView(), int(ActsId));
        // Read while the dialog is open, so the check proves that the view changes before the
        // dialog appears and not after it closes. The -1 stays if no dialog comes.
        int viewWhenShown = -1;
        ModalDriver driver([&](QDialog *d) {
            viewWhenShown = FForm->CurrentView();
            child<LookupBox>(d, "UserBox")->setKeyValue(1);
            child<QPushButton>(d, "OkBtn")->click();
        });
        trigger("InsertCut");
        QCOMPARE(driver.count(), 1);
        QCOMPARE(viewWhenShown, int(CutsId));
        QCOMPARE(count("SELECT COUNT(*) FROM CUTS WHERE ID_CUT = 1 AND ID_USER = 1"), 1);
        // The new site is listed, with its names, and selected.
        QCOMPARE(DBModule->Cuts->rowCount(), 1);
        QCOMPARE(DBModule->Cuts->asString("USER_NAME"), QStringLiteral("ООО «Бор»"));
    }

    void editAndDeleteOnAnEmptyViewDoNothing()
    {
        startWindow();
        FForm->SelectView(CutsId);
        // Should a dialog appear after all, it is closed and counted, so the test fails at the
        // count instead of hanging.
        ModalDriver driver([](QDialog *d) { d->reject(); });
        trigger("EditProperty");
        trigger("EditDelete");
        QCOMPARE(driver.count(), 0);
        QVERIFY(FMessages->messages().isEmpty());
    }

    void deleteCut_data()
    {
        QTest::addColumn<bool>("withAct");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("deleted");
        const QString question = QStringLiteral("Удалить лесосеку?");
        // The prepared answer is Yes, yet the site must stay: the refusal is the only message and
        // the question is not put at all.
        QTest::newRow("site with an act: refused, nothing asked")
            << true << int(MsgButton::Yes)
            << QStringList{"Нельзя удалить лесосеку - составлен акт освидетельствования."} << false;
        QTest::newRow("yes") << false << int(MsgButton::Yes) << QStringList{question} << true;
        QTest::newRow("no") << false << int(MsgButton::No) << QStringList{question} << false;
        QTest::newRow("cancel") << false << int(MsgButton::Cancel) << QStringList{question} << false;
    }

    void deleteCut()
    {
        QFETCH(bool, withAct);
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QFETCH(bool, deleted);
        // Site 1 is the bystander that must survive, leaving one row of two. The cleaning row
        // belongs to site 2, so its count shows whether a deletion takes the site's cleaning
        // methods along.
        addCut(*FDb, 1);
        addCut(*FDb, 2);
        addCleaning(*FDb, 1, 2);
        if (withAct)
            addAct(*FDb, 1, 2);
        startWindow();
        FForm->SelectView(CutsId);
        // EditDelete works on the current row, so site 2 is made current first.
        QVERIFY(DBModule->Cuts->locate("ID_CUT", 2));
        FMessages->answer(MsgButton(answer));
        trigger("EditDelete");
        QCOMPARE(FMessages->texts(), texts);
        if (!withAct) {
            const RecordedMessage &asked = FMessages->messages().first();
            QCOMPARE(asked.title, QStringLiteral("Подтверждение"));
            QCOMPARE(asked.buttons, MsgButton::Yes | MsgButton::No | MsgButton::Cancel);
            // Cancel is the default button, so pressing Enter by habit deletes nothing.
            QCOMPARE(asked.defaultButton, MsgButton::Cancel);
        }
        QCOMPARE(count("SELECT COUNT(*) FROM CUTS WHERE ID_CUT = 2"), deleted ? 0 : 1);
        QCOMPARE(count("SELECT COUNT(*) FROM CLEANING"), deleted ? 0 : 1);
        QCOMPARE(DBModule->Cuts->rowCount(), deleted ? 1 : 2);
    }

    void deleteCutThatFailsIsRefused()
    {
        addCut(*FDb, 1);
        // Makes the database refuse the DELETE itself, after the question has been answered with
        // Yes. The reason given here, "нет", does not show up in the expected warning, which has a
        // fixed text.
        FDb->failWrites("KEEP_CUTS", "BEFORE DELETE", "CUTS", "нет");
        startWindow();
        FForm->SelectView(CutsId);
        FMessages->answer(MsgButton::Yes);
        trigger("EditDelete");
        QCOMPARE(FMessages->texts(), QStringList({"Удалить лесосеку?", "Нельзя удалить лесосеку."}));
        QCOMPARE(FMessages->titles().last(), QStringLiteral("Предупреждение"));
        QCOMPARE(count("SELECT COUNT(*) FROM CUTS"), 1);
    }
};

QTEST_MAIN(TestCutCommands)
#include "tst_cutcommands.moc"
