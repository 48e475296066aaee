// Forest users on a real database file: keys, the closed-list case, the
// in-use refusal, the refresh of the lists that show the name, and the dialog.
#include "cuts/UserProperty.h"
#include "db/DBMain.h"
#include "support/MessageRecorder.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

// Tests store their rows through FDb first and then call startModule(), so the module finds them
// when its lists are opened. Lists are not open by default: a test opens the ones it needs, and
// several check that the others stay closed.
class TestUsers : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> FDb;
    std::unique_ptr<TDBModule> FModule;
    std::unique_ptr<MessageRecorder> FMessages;

    // DBModule is a plain global pointer that owns nothing; FModule owns the module, and the two
    // must be set and cleared together.
    void startModule()
    {
        FModule = std::make_unique<TDBModule>(FDb->path());
        DBModule = FModule.get();
    }

private Q_SLOTS:
    void init()
    {
        FMessages = std::make_unique<MessageRecorder>();
        FDb = std::make_unique<TestDatabase>();
    }

    // The global pointer is cleared first, so that it never points to a destroyed module; the
    // module then goes before the database it has open.
    void cleanup()
    {
        DBModule = nullptr;
        FModule.reset();
        FDb.reset();
        FMessages.reset();
    }

    // The largest key plus one: 1, 2, 5 gives 6, not the gap at 3. The closed-list row shows that
    // the key does not depend on the list having been read.
    void userAddTakesNextKey_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<bool>("listOpen");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty table") << QString() << true << 1;
        QTest::newRow("keys 1, 2, 5") << "(1, 'А'), (2, 'Б'), (5, 'В')" << true << 6;
        QTest::newRow("keys 1, 2, 5, list closed") << "(1, 'А'), (2, 'Б'), (5, 'В')" << false << 6;
    }

    void userAddTakesNextKey()
    {
        QFETCH(QString, existing);
        QFETCH(bool, listOpen);
        QFETCH(int, expected);
        if (!existing.isEmpty())
            FDb->exec("INSERT INTO USERS (ID_USER, NAME) VALUES " + existing);
        startModule();
        if (listOpen)
            DBModule->OpenUsers();
        TUser user;
        user.Name = QStringLiteral("ООО «Новый»");
        DBModule->UserAdd(user);
        // UserAdd() writes the new key back into the object it is given, which is how a caller
        // learns it.
        QCOMPARE(user.ID(), expected);
        QCOMPARE(FDb->scalar("SELECT NAME FROM USERS WHERE ID_USER = :ID", {{"ID", expected}}).toString(), user.Name);
        // Adding a user neither opens a closed list nor closes an open one.
        QCOMPARE(DBModule->Users->isOpen(), listOpen);
        if (listOpen)
            QVERIFY(DBModule->Users->locate("ID_USER", expected));
    }

    void userDeleteRefusedWhileInUse_data()
    {
        QTest::addColumn<QString>("use");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("named by a felling site") << "INSERT INTO CUTS (ID_CUT, ID_USER) VALUES (1, 2)" << false;
        QTest::newRow("named by an act") << "INSERT INTO INSPECTIONS (ID_INSPECTION, ID_USER) VALUES (1, 2)" << false;
        QTest::newRow("has a representative")
            << "INSERT INTO USERPERSONS (ID_USERPERSON, ID_USER, ID_POST) VALUES (1, 2, 17)" << false;
        // Key 2 occurs here as ID_CUT, with ID_USER 1. The in-use check must look at the user
        // columns and not take an equal number in another key for a reference.
        QTest::newRow("key only as a felling site's key") << "INSERT INTO CUTS (ID_CUT, ID_USER) VALUES (2, 1)"
                                                        << true;
        QTest::newRow("named nowhere") << QString() << true;
    }

    void userDeleteRefusedWhileInUse()
    {
        QFETCH(QString, use);
        QFETCH(bool, deleted);
        FDb->exec("INSERT INTO USERS (ID_USER, NAME) VALUES (1, 'А'), (2, 'Б')");
        if (!use.isEmpty())
            FDb->exec(use);
        startModule();
        DBModule->OpenUsers();
        QVERIFY(DBModule->Users->locate("ID_USER", 2));
        // UserDelete() takes no key and works on the current row, so the locate() above decides
        // who is deleted.
        QCOMPARE(DBModule->UserDelete(), deleted);
        QCOMPARE(FDb->scalar("SELECT COUNT(*) FROM USERS WHERE ID_USER = 2").toInt(), deleted ? 0 : 1);
        QCOMPARE(DBModule->UsersCount(), deleted ? 1 : 2);
    }

    // The new name reaches every open list that shows it; closed ones stay closed.
    void userEditRefreshesListsShowingTheName()
    {
        FDb->exec("INSERT INTO USERS (ID_USER, NAME) VALUES (1, 'Старое имя')");
        FDb->exec("INSERT INTO USERPERSONS (ID_USERPERSON, ID_USER, ID_POST, FAMILY_NAME) VALUES (1, 1, 17, 'Жук')");
        // Stored so that Powers would have a row to show; the list is never opened, and the edit
        // must not open it.
        FDb->exec("INSERT INTO POWERS (ID_POFATTORNEY, ID_USERPERSON, NUMBER) VALUES (1, 1, '5')");
        startModule();
        DBModule->OpenUsers();
        DBModule->OpenUserPersons();
        TUser user;
        // Fills the object from the current user, key included, so UserEdit() below knows which
        // row to change.
        DBModule->UserValue(user);
        QCOMPARE(user.Name, QStringLiteral("Старое имя"));
        user.Name = QStringLiteral("Новое имя");
        DBModule->UserEdit(user);
        QCOMPARE(FDb->scalar("SELECT NAME FROM USERS WHERE ID_USER = 1").toString(), user.Name);
        QCOMPARE(DBModule->UserPersons->asString("UNAME"), user.Name);
        QVERIFY(!DBModule->Powers->isOpen());
    }

    void userDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("name") << "ООО «Лес»" << true;
        // Only an empty text is refused; a blank is accepted and comes back untrimmed.
        QTest::newRow("one blank") << " " << true;
        QTest::newRow("empty") << "" << false;
    }

    void userDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        TFormUser form;
        TUser user;
        user.Name = QStringLiteral("Новый пользователь");
        form.SetValue(user);
        QCOMPARE(form.windowTitle(), QStringLiteral("Лесопользователь"));
        auto *edit = form.findChild<QLineEdit *>("UserNameEdit");
        QCOMPARE(edit->text(), user.Name);
        form.show();
        // Keyboard focus is dependable only in an active window, and the empty case below checks
        // it.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Focus is moved away from the edit on purpose: only then does finding it there afterwards
        // show that the dialog put it back.
        form.findChild<QPushButton *>("CancelBtn")->setFocus();
        edit->setText(typed);
        // click() runs the button's handler before it returns, so the outcome can be checked on
        // the next line.
        form.findChild<QPushButton *>("OkBtn")->click();
        if (accepted) {
            QVERIFY(FMessages->messages().isEmpty());
            QCOMPARE(form.result(), int(QDialog::Accepted));
            form.GetValue(user);
            QCOMPARE(user.Name, typed);
        } else {
            QCOMPARE(FMessages->texts(), QStringList{"Наименование лесопользователь не должно быть пустым."});
            QCOMPARE(FMessages->titles(), QStringList{"Информация"});
            QCOMPARE(FMessages->messages().first().kind, MsgKind::Information);
            QVERIFY(form.isVisible());
            QCOMPARE(form.focusWidget(), edit);
        }
    }

    void userPropertyShowLeavesNameOnCancel()
    {
        TUser user;
        user.Name = QStringLiteral("Прежнее");
        bool ran = false;
        // UserPropertyShow() blocks in the dialog's own event loop. The zero timer fires inside
        // that loop, finds the dialog as the active modal widget, types and cancels.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // In a lambda QVERIFY leaves only the lambda, so the flag set next is checked again
            // after the dialog has closed.
            QVERIFY(d);
            ran = true;
            d->findChild<QLineEdit *>("UserNameEdit")->setText(QStringLiteral("Другое"));
            d->findChild<QPushButton *>("CancelBtn")->click();
        });
        QVERIFY(!UserPropertyShow(user));
        QVERIFY(ran);
        QCOMPARE(user.Name, QStringLiteral("Прежнее"));
    }
};

// The tests create widgets, which need a full QApplication.
QTEST_MAIN(TestUsers)
#include "tst_users.moc"
