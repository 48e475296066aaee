// The main window's add, edit and delete commands of the reference views:
// which dialog opens, the questions with their buttons, the refusals, the
// silence on an empty view, and the "Вставка" commands.
#include "support/ModalDriver.h"
#include "db/DBMain.h"
#include "foundation/BasicTypes.h"
#include "foundation/FileUtils.h"
#include "support/MessageRecorder.h"
#include "support/TestDatabase.h"
#include "ui/Main.h"
#include "widgets/DataGrid.h"
#include "widgets/FilterHeader.h"
#include "widgets/LookupBox.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace
{

struct ViewTable {
    const char *table;
    const char *key;
};

// The view number is the index, so the entries must keep the order of the view constants:
// TableOf(2) is USERS with ID_USER, TableOf(6) is POWERS. Entries 0 and 1 have no table, and
// nothing checks the range, so callers pass 2 to 6.
const ViewTable &TableOf(int view)
{
    static const ViewTable tables[] = {{"", ""},
                                       {"", ""},
                                       {"USERS", "ID_USER"},
                                       {"USERPERSONS", "ID_USERPERSON"},
                                       {"PERSONS", "ID_PERSON"},
                                       {"POSTS", "ID_POST"},
                                       {"POWERS", "ID_POFATTORNEY"}};
    return tables[view];
}

} // namespace

// Each test starts from the rows that init() stores, adds its own SQL, then calls startWindow()
// and triggers commands by action name. Message boxes go to the recorder, which gives the prepared
// answer, while real dialogs are handled by a ModalDriver. Results are checked both in the tables
// and in the module's lists.
class TestRefCommands : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    std::unique_ptr<TPathFinder> FPaths;
    std::unique_ptr<TestDatabase> FDb;
    std::unique_ptr<TDBModule> FModule;
    std::unique_ptr<MessageRecorder> FMessages;
    std::unique_ptr<TFormMain> FForm;

    // Asks the database, not the module's lists, so a check on it shows what is really stored.
    int count(const QString &sql) { return FDb->scalar(sql).toInt(); }
    int rows(int view)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(TableOf(view).table)));
    }

    // Called by each test rather than by init(), so that a test can change the tables before the
    // module and window exist. DBModule is set before the form is built.
    void startWindow()
    {
        FModule = std::make_unique<TDBModule>(FDb->path());
        DBModule = FModule.get();
        FForm = std::make_unique<TFormMain>();
    }

    // Shows the view and makes the row with that key its current row.
    void select(int view, int key)
    {
        FForm->SelectView(view);
        QCOMPARE(FForm->CurrentView(), view);
        // Key 0 asks for the view alone, as the empty view test needs, since there is no row to
        // find there.
        if (key > 0)
            QVERIFY(DBModule->ListOf(view)->locate(QLatin1String(TableOf(view).key), key));
    }

    // Returns only when the command is over. If the command opens a dialog, a ModalDriver must
    // already be alive to close it.
    void trigger(const char *action)
    {
        QAction *a = FForm->action(QLatin1String(action));
        // A wrong action name fails here instead of calling through a null pointer.
        QVERIFY(a);
        a->trigger();
    }

private Q_SLOTS:
    void init()
    {
        FPaths = std::make_unique<TPathFinder>(FDir.path(), FDir.path());
        SystemPath = FPaths.get();
        ProgramOptions->LoadFromIni(QString());
        FMessages = std::make_unique<MessageRecorder>();
        FDb = std::make_unique<TestDatabase>();
        // Keys are fixed because the tests name them. Row 2 is the usual target, and its links
        // matter: power 2 belongs to representative 2, who belongs to forest user 2. With keys 1
        // and 2 taken, an added row is expected to get 3.
        FDb->exec("INSERT INTO USERS (ID_USER, NAME) VALUES (1, 'ООО «Нарочанский лес»'), (2, 'ЧТУП «БелЛесТорг»')");
        FDb->exec("INSERT INTO USERPERSONS (ID_USERPERSON, ID_USER, ID_POST, FAMILY_NAME, NAME, PATRO_NAME) VALUES "
                  "(1, 1, 17, 'Ковальчук', 'Андрей', 'Викторович'), (2, 2, 16, 'Жук', 'Ольга', 'Николаевна')");
        FDb->exec("INSERT INTO PERSONS (ID_PERSON, ID_FORESTRY, ID_POST, FAMILY_NAME, NAME, PATRO_NAME) VALUES "
                  "(1, 61, 1, 'Гайдук', 'Василий', 'Иванович'), (2, 61, 15, 'Сорокин', 'Михаил', 'Юрьевич')");
        // Posts 18 and 19 follow the built-in ones, which end at 17, so an added post is expected
        // to get 20. None of the people above holds 18 or 19.
        FDb->exec("INSERT INTO POSTS (ID_POST, NAME) VALUES (18, 'Лаборант'), (19, 'Вальщик')");
        FDb->exec("INSERT INTO POWERS (ID_POFATTORNEY, ID_USERPERSON, NUMBER, DATE, DATE_END) VALUES "
                  "(1, 1, '15', '2024-01-10 00:00:00', '2025-01-10 00:00:00'), "
                  "(2, 2, '7/Д', '2024-02-01 00:00:00', '2025-02-01 00:00:00')");
    }

    void cleanup()
    {
        // The window goes first, while the module and DBModule are still there for it. Then the
        // module goes before its database, and each global is cleared before its object is
        // destroyed.
        FForm.reset();
        DBModule = nullptr;
        FModule.reset();
        FDb.reset();
        FMessages.reset();
        SystemPath = nullptr;
        FPaths.reset();
    }

    void deleteCommand_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("key");
        // SQL statements run in order before the window is opened.
        QTest::addColumn<QStringList>("arrange");
        QTest::addColumn<MsgButton>("answer");
        QTest::addColumn<QString>("question"); // empty: nothing is asked
        QTest::addColumn<QString>("refusal");  // empty: no refusal
        QTest::addColumn<QString>("refusalTitle");
        QTest::addColumn<bool>("deleted");

        // Forest user 2 named only by a felling site, or by nothing.
        const QString repToUser1 = "UPDATE USERPERSONS SET ID_USER = 1";
        // The update has no WHERE, so it moves both representatives to user 1 and frees user 2.
        // The cut then is the only thing that names user 2; without it the same user can be
        // deleted.
        const QStringList cut{repToUser1, "INSERT INTO CUTS (ID_CUT, ID_USER) VALUES (1, 2)"};
        // One act serves two cases: it names staff member 2 as chairman and power 2. Its
        // representative 0 matches no stored one.
        const QStringList act{"INSERT INTO INSPECTIONS (ID_INSPECTION, ID_USERPERSON, ID_POWER, ID_CHAIRMAN) "
                              "VALUES (1, 0, 2, 2)"};
        const QString userQ = "Удалить лесопользователя ЧТУП «БелЛесТорг»?";
        const QString userNo = "Лесопользователь используется. Удалить нельзя.";
        const QString repQ = "Удалить представителя лесопользователя?";
        const QString repNo = "Представитель лесопользователь указан в акте освидетельствования или на него оформлена "
                              "доверенность. Удалить нельзя.";
        const QString personQ = "Удалить запись о сотруднике Сорокин?";
        const QString postQ = "Удалить запись о должности?";
        const QString powerQ = "Удалить доверенность 7/Д?";
        const QString powerNo = "Доверенность используется в акте освидетельствования. Удалить нельзя.";
        const QString info = "Информация", del = "Удаление";

        // The user is in use here too, yet only the question is expected: the refusal comes after
        // a Yes, not before the question.
        QTest::newRow("user: No") << 2 << 2 << cut << MsgButton::No << userQ << QString() << QString() << false;
        QTest::newRow("user: Yes, used") << 2 << 2 << cut << MsgButton::Yes << userQ << userNo << info << false;
        QTest::newRow("user: Yes") << 2 << 2 << QStringList{repToUser1} << MsgButton::Yes << userQ << QString()
                                   << QString() << true;
        // Power 2 would block deleting representative 2, so the table is emptied. The next case
        // keeps it to get the refusal.
        QTest::newRow("representative: No")
            << 3 << 2 << QStringList{"DELETE FROM POWERS"} << MsgButton::No << repQ << QString() << QString() << false;
        QTest::newRow("representative: Yes, has a power")
            << 3 << 2 << QStringList() << MsgButton::Yes << repQ << repNo << info << false;
        QTest::newRow("representative: Yes")
            << 3 << 2 << QStringList{"DELETE FROM POWERS"} << MsgButton::Yes << repQ << QString() << QString() << true;
        QTest::newRow("staff: No") << 4 << 2 << QStringList() << MsgButton::No << personQ << QString() << QString()
                                   << false;
        QTest::newRow("staff: Yes, chairman of an act") << 4 << 2 << act << MsgButton::Yes << personQ
                                                        << "Включен в состав комисии. Удалить нельзя." << del << false;
        QTest::newRow("staff: Yes") << 4 << 2 << QStringList() << MsgButton::Yes << personQ << QString() << QString()
                                    << true;
        // Representative 1 holds post 17, so the representatives are removed. The silence then
        // comes from the post being built in, not from its being held. The Yes is prepared but
        // never used.
        QTest::newRow("post 17: nothing asked") << 5 << 17 << QStringList{"DELETE FROM USERPERSONS"} << MsgButton::Yes
                                                << QString() << QString() << QString() << false;
        QTest::newRow("post 18: No") << 5 << 18 << QStringList() << MsgButton::No << postQ << QString() << QString()
                                     << false;
        // Gives post 18 to both staff members, so it is held when the delete is confirmed.
        QTest::newRow("post 18: Yes, held")
            << 5 << 18 << QStringList{"UPDATE PERSONS SET ID_POST = 18"} << MsgButton::Yes << postQ
            << "Должность используется. Удалить нельзя." << del << false;
        QTest::newRow("post 18: Yes") << 5 << 18 << QStringList() << MsgButton::Yes << postQ << QString() << QString()
                                      << true;
        QTest::newRow("power: No") << 6 << 2 << QStringList() << MsgButton::No << powerQ << QString() << QString()
                                   << false;
        QTest::newRow("power: Yes, named by an act")
            << 6 << 2 << act << MsgButton::Yes << powerQ << powerNo << info << false;
        QTest::newRow("power: Yes") << 6 << 2 << QStringList() << MsgButton::Yes << powerQ << QString() << QString()
                                    << true;
    }

    void deleteCommand()
    {
        QFETCH(int, view);
        QFETCH(int, key);
        QFETCH(QStringList, arrange);
        QFETCH(MsgButton, answer);
        QFETCH(QString, question);
        QFETCH(QString, refusal);
        QFETCH(QString, refusalTitle);
        QFETCH(bool, deleted);

        // Has to come before startWindow(), so that the lists are opened on the arranged rows.
        for (const QString &sql : arrange)
            FDb->exec(sql);
        startWindow();
        select(view, key);
        // Table and list are counted apart, because a delete must show in both and a refused one
        // in neither.
        const int before = rows(view);
        const int listBefore = DBModule->ListOf(view)->rowCount();
        FMessages->answer(answer);

        trigger("EditDelete");

        // The full sequence of messages is compared, question first. "user: Yes, used" expects two
        // texts, "user: No" one, and "post 17" none, so an extra message fails the test as well.
        QStringList expected;
        if (!question.isEmpty())
            expected << question;
        if (!refusal.isEmpty())
            expected << refusal;
        QCOMPARE(FMessages->texts(), expected);
        if (!question.isEmpty()) {
            const RecordedMessage &q = FMessages->messages().first();
            QCOMPARE(q.title, QStringLiteral("Удаление"));
            QCOMPARE(q.kind, MsgKind::Question);
            QCOMPARE(q.buttons, MsgButton::Yes | MsgButton::No);
            QCOMPARE(q.defaultButton, MsgButton::Yes);
        }
        if (!refusal.isEmpty()) {
            // The refusal is the last message, as it follows the question that was answered Yes.
            QCOMPARE(FMessages->messages().last().title, refusalTitle);
            QCOMPARE(FMessages->messages().last().kind, MsgKind::Warning);
        }
        QCOMPARE(rows(view), deleted ? before - 1 : before);
        QCOMPARE(DBModule->ListOf(view)->rowCount(), deleted ? listBefore - 1 : listBefore);
    }

    void emptyViewIsSilent_data()
    {
        QTest::addColumn<int>("view");
        // Runs through the view numbers in sequence, so the reference views must stay consecutive
        // and match the entries of TableOf().
        for (int view = UsersId; view <= PowersID; ++view)
            QTest::addRow("view %d", view) << view;
    }

    void emptyViewIsSilent()
    {
        QFETCH(int, view);
        // Only the table of this view is emptied; the others keep their rows.
        FDb->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(TableOf(view).table)));
        startWindow();
        select(view, 0);
        // No dialog is expected. If one opens all the same, it is rejected and shows up in
        // titles(), rather than blocking the test for good.
        ModalDriver driver([](QDialog *d) { d->reject(); });
        trigger("EditProperty");
        trigger("EditDelete");
        QCOMPARE(driver.titles(), QStringList());
        QCOMPARE(FMessages->texts(), QStringList());
    }

    void editPostOnlyAboveBuiltIn_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("opens");
        // The two keys sit on either side of the limit: 17 is the last built-in post, 18 the first
        // that can be edited.
        QTest::newRow("post 17") << 17 << false;
        QTest::newRow("post 18") << 18 << true;
    }

    void editPostOnlyAboveBuiltIn()
    {
        QFETCH(int, key);
        QFETCH(bool, opens);
        startWindow();
        select(PostsID, key);
        // The name of post 17 is not set by init(), so it is read here to prove later that it has
        // not changed.
        const QString before = FDb->scalar("SELECT NAME FROM POSTS WHERE ID_POST = :ID", {{"ID", key}}).toString();
        // For post 17 this action should not run at all, and titles() stays empty. For post 18 it
        // types the new name and confirms.
        ModalDriver driver([](QDialog *d) {
            child<QLineEdit>(d, "PostEdit")->setText(QStringLiteral("Старший лаборант"));
            child<QPushButton>(d, "OKBtn")->click();
        });
        trigger("EditProperty");
        QCOMPARE(driver.titles(), opens ? QStringList{"Должность"} : QStringList());
        QCOMPARE(FDb->scalar("SELECT NAME FROM POSTS WHERE ID_POST = :ID", {{"ID", key}}).toString(),
                 opens ? QStringLiteral("Старший лаборант") : before);
        QVERIFY(FMessages->messages().isEmpty());
    }

    // "Свойства" shows the selected row and OK stores the change.
    void editCommand_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("field");
        // Text the field must hold when the dialog opens, which proves that the selected row was
        // loaded and not the first one.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("check"); // counts 1 after the change

        QTest::newRow("user") << 2 << 2 << "Лесопользователь"
                              << "UserNameEdit"
                              << "ЧТУП «БелЛесТорг»"
                              << "SELECT COUNT(*) FROM USERS WHERE ID_USER = 2 AND NAME = 'Изменено'";
        // Besides the new name, the query asks for the old ID_USER, so a save that loses a column
        // the test did not touch gives 0 instead of 1. The staff and power queries do the same
        // with their columns.
        QTest::newRow("representative")
            << 3 << 2 << "Представитель лесопользователя"
            << "FamilyNameEdit"
            << "Жук"
            << "SELECT COUNT(*) FROM USERPERSONS WHERE ID_USERPERSON = 2 AND FAMILY_NAME = 'Изменено' AND ID_USER = 2";
        QTest::newRow("staff") << 4 << 2 << "Сотрудник"
                               << "FamilyNameEdit"
                               << "Сорокин"
                               << "SELECT COUNT(*) FROM PERSONS WHERE ID_PERSON = 2 AND FAMILY_NAME = 'Изменено' "
                                  "AND ID_POST = 15";
        QTest::newRow("power") << 6 << 2 << "Доверенность"
                               << "NumberEdit"
                               << "7/Д"
                               << "SELECT COUNT(*) FROM POWERS WHERE ID_POFATTORNEY = 2 AND NUMBER = 'Изменено' "
                                  "AND ID_USERPERSON = 2 AND DATE = '2024-02-01 00:00:00'";
    }

    void editCommand()
    {
        QFETCH(int, view);
        QFETCH(int, key);
        QFETCH(QString, title);
        QFETCH(QString, field);
        QFETCH(QString, shown);
        QFETCH(QString, check);
        startWindow();
        select(view, key);
        // Filled by the action while trigger() is still waiting on the dialog, and compared after
        // it returns.
        QString seen;
        ModalDriver driver([&](QDialog *d) {
            auto *edit = d->findChild<QLineEdit *>(field);
            QVERIFY(edit);
            seen = edit->text();
            edit->setText(QStringLiteral("Изменено"));
            // The dialogs do not agree on the name of this button: it is OKBtn in some and OkBtn
            // in others, so both are tried.
            QPushButton *ok = d->findChild<QPushButton *>("OKBtn");
            (ok ? ok : d->findChild<QPushButton *>("OkBtn"))->click();
        });
        trigger("EditProperty");
        QCOMPARE(driver.titles(), QStringList{title});
        QCOMPARE(seen, shown);
        QVERIFY(FMessages->messages().isEmpty());
        QCOMPARE(count(check), 1);
    }

    // Each "Вставка" command switches to its view first, then adds through the dialog.
    void insertCommand_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        // The test presses OK without typing anything, so the values in these queries are the ones
        // the dialog itself offers, such as the family name 'Иванов' with post 15.
        QTest::addColumn<QString>("check"); // counts 1 after the row is added

        QTest::newRow("forest user") << 2 << "InsertUser"
                                     << "Лесопользователь"
                                     << "SELECT COUNT(*) FROM USERS WHERE ID_USER = 3 AND NAME = 'Новый пользователь'";
        QTest::newRow("representative")
            << 3 << "InsertUserPerson"
            << "Представитель лесопользователя"
            << "SELECT COUNT(*) FROM USERPERSONS WHERE ID_USERPERSON = 3 AND FAMILY_NAME = 'Иванов' AND ID_POST = 15 "
               "AND ID_USER = 1";
        QTest::newRow("staff member") << 4 << "InsertPerson"
                                      << "Сотрудник"
                                      << "SELECT COUNT(*) FROM PERSONS WHERE ID_PERSON = 3 AND FAMILY_NAME = 'Иванов' "
                                         "AND ID_POST = 15 AND ID_FORESTRY = 55";
        QTest::newRow("post") << 5 << "InsertPost"
                              << "Должность"
                              << "SELECT COUNT(*) FROM POSTS WHERE ID_POST = 20 AND NAME = 'Новая должность'";
        // The offered number is '1' although powers '15' and '7/Д' exist. SQLite's 'now' is in
        // UTC, so 'localtime' is needed to compare the stored date with the local day.
        QTest::newRow("power") << 6 << "InsertPower"
                               << "Доверенность"
                               << "SELECT COUNT(*) FROM POWERS WHERE ID_POFATTORNEY = 3 AND NUMBER = '1' "
                                  "AND ID_USERPERSON = 1 AND date(DATE) = date('now', 'localtime')";
    }

    void insertCommand()
    {
        QFETCH(int, view);
        QFETCH(QString, action);
        QFETCH(QString, title);
        QFETCH(QString, check);
        startWindow();
        // The window starts in a view that is none of those tested, so arriving in the right view
        // is the work of the command.
        QCOMPARE(FForm->CurrentView(), ActsId);
        // Stays -1 if no dialog appears, which matches no view.
        int viewWhenShown = -1;
        ModalDriver driver([&](QDialog *d) {
            // Read while the dialog is open. Reading it after trigger() would not tell whether the
            // switch came before the dialog or after it.
            viewWhenShown = FForm->CurrentView();
            QPushButton *ok = d->findChild<QPushButton *>("OKBtn");
            (ok ? ok : d->findChild<QPushButton *>("OkBtn"))->click();
        });
        trigger(action.toLatin1().constData());
        QCOMPARE(driver.titles(), QStringList{title});
        QCOMPARE(viewWhenShown, view);
        QVERIFY(FMessages->messages().isEmpty());
        QCOMPARE(count(check), 1);
        // The list must have taken in the new row too, not only the table.
        QCOMPARE(DBModule->ListOf(view)->rowCount(), rows(view));
    }

    // Insert, Enter and Delete in a view's grid are its "Создать", "Свойства"
    // and "Удалить"; typed into the grid's filter row they edit the filter only.
    void gridKeys_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("inFilterRow");
        // Insert and Enter open a dialog, which the driver sees. Delete asks through the message
        // sink, so its text is expected in the questions column.
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QStringList>("questions");

        const QStringList user{"Лесопользователь"};
        const QStringList post{"Должность"};
        QTest::newRow("users: Insert adds") << 2 << int(Qt::Key_Insert) << false << user << QStringList();
        QTest::newRow("users: Enter edits") << 2 << int(Qt::Key_Return) << false << user << QStringList();
        QTest::newRow("users: keypad Enter edits") << 2 << int(Qt::Key_Enter) << false << user << QStringList();
        QTest::newRow("users: Delete asks") << 2 << int(Qt::Key_Delete) << false << QStringList()
                                            << QStringList{"Удалить лесопользователя ЧТУП «БелЛесТорг»?"};
        QTest::newRow("posts: Insert adds") << 5 << int(Qt::Key_Insert) << false << post << QStringList();
        QTest::newRow("posts: Delete asks") << 5 << int(Qt::Key_Delete) << false << QStringList()
                                            << QStringList{"Удалить запись о должности?"};
        // The same key deletes in the grid itself, so an empty result here shows that the filter
        // field kept it.
        QTest::newRow("filter row: Delete stays there") << 2 << int(Qt::Key_Delete) << true << QStringList()
                                                        << QStringList();
        QTest::newRow("filter row: Insert stays there") << 2 << int(Qt::Key_Insert) << true << QStringList()
                                                        << QStringList();
    }

    void gridKeys()
    {
        QFETCH(int, view);
        QFETCH(int, key);
        QFETCH(bool, inFilterRow);
        QFETCH(QStringList, dialogs);
        QFETCH(QStringList, questions);
        startWindow();
        // Picks a row that can be edited and deleted in either view: user 2, whose name is in the
        // expected question, or post 19, which is above the built-in ones.
        select(view, view == UsersId ? 2 : 19);
        FForm->show();
        // Keys go to the widget with the focus, and that needs an active window. Hence the window
        // is shown and activated here, unlike in the tests that trigger actions directly.
        QApplication::setActiveWindow(FForm.get());
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        DataGrid *grid = FForm->GridOf(view);
        QWidget *target = grid;
        if (inFilterRow) {
            grid->setFilterRowVisible(true);
            // The filter row must be made visible first, because a hidden field cannot take the
            // focus.
            target = grid->filterHeader()->filterEdit(1);
            QVERIFY(target && target->isVisible());
        }
        target->setFocus();
        // Focus may arrive only after some events are handled, so this keeps trying until it does
        // or the time runs out.
        QTRY_COMPARE(QApplication::focusWidget(), target);
        // With No to the question and reject() for the dialogs, no key changes the table, so one
        // row count check fits all the cases.
        FMessages->answer(MsgButton::No);
        const int before = rows(view);
        ModalDriver driver([](QDialog *d) { d->reject(); });
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(driver.titles(), dialogs);
        QCOMPARE(FMessages->texts(), questions);
        QCOMPARE(rows(view), before);
    }

    // A storage error ends the command that raised it: shown once, nothing
    // stored, and the window goes on with the next command.
    void storageErrorStopsAtItsCommand()
    {
        startWindow();
        // Makes inserts into POSTS fail with this text, which must then reach the user inside the
        // error message.
        FDb->failWrites("NO_POSTS", "BEFORE INSERT", "POSTS", "диск заполнен");
        const int before = rows(PostsID);
        // Serves both commands below, pressing OK in each of the two dialogs.
        ModalDriver driver([](QDialog *d) { child<QPushButton>(d, "OKBtn")->click(); });
        trigger("InsertPost");
        // A single title shows that the dialog was not opened again after the error.
        QCOMPARE(driver.titles(), QStringList{"Должность"});
        QCOMPARE(FMessages->messages().size(), 1);
        QVERIFY2(FMessages->texts().first().contains(QStringLiteral("диск заполнен")),
                 qPrintable(FMessages->texts().first()));
        QCOMPARE(FMessages->messages().first().title, QStringLiteral("Ошибка"));
        QCOMPARE(FMessages->messages().first().kind, MsgKind::Error);
        QCOMPARE(rows(PostsID), before);
        // The list must match the table again, with no unsaved row left in it.
        QCOMPARE(DBModule->Posts->rowCount(), before);

        // The next command runs as usual.
        FDb->allowWrites("NO_POSTS", "POSTS");
        // Drops the recorded error, so that the empty check below speaks for the second command
        // alone.
        FMessages->clear();
        trigger("InsertPost");
        // The driver counts from its creation: one dialog from the failed command and one from
        // this one.
        QCOMPARE(driver.count(), 2);
        QVERIFY(FMessages->messages().isEmpty());
        QCOMPARE(rows(PostsID), before + 1);
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestRefCommands)
#include "tst_refcommands.moc"
