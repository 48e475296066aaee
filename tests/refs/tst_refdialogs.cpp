// The staff/representative, job-title and power-of-attorney dialogs on a real
// database: what they show for a record, their checks, and the staff commands.
#include "db/DBMain.h"
#include "foundation/Errors.h"
#include "refs/DBPerson.h"
#include "refs/DBPower.h"
#include "refs/PersonProperty.h"
#include "refs/PostProperty.h"
#include "refs/PowerProperty.h"
#include "support/BothEngines.h"
#include "support/Keyboard.h"
#include "support/ModalDriver.h"
#include "support/MessageRecorder.h"
#include "support/TestDatabase.h"
#include "widgets/DateEdit.h"
#include "widgets/LookupBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace
{

// Each complaint in a warning ends with this pair, line feed before carriage return. The warnings
// are compared as whole strings, so the order matters: one complaint reads "Лесхоз не указан. "
// with its trailing blank and then the pair.
const QString LF_CR = QStringLiteral("\n\r");

} // namespace

// Exercises the dialogs through their named child widgets and checks the outcome in the recorded
// messages, the keyboard focus and the stored rows. Before each test init builds a message
// recorder, a filled database and a module on it, and publishes the module as the global DBModule;
// cleanup takes them down in reverse. Some tests build a form themselves, fill it, show it and
// click its button. The others call a command that runs its own modal dialog, so a ModalDriver
// must exist before the call to answer it.
class TestRefDialogs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> FDb;
    std::unique_ptr<TDBModule> FModule;
    std::unique_ptr<MessageRecorder> FMessages;

    // Reads one value of a query as an int, so it serves for keys such as ID_FORESTRY as well as
    // for COUNT(*). A value that does not convert comes back as 0.
    int count(const QString &sql) { return FDb->scalar(sql).toInt(); }

private Q_SLOTS:
    // Rows of this global table make Qt Test repeat every test once per row; init hands the
    // current engine to the database it creates.
    void initTestCase_data() { AddEngineRows(); }
    void init()
    {
        // Created first and released last, so messages are recorded for as long as the module
        // exists.
        FMessages = std::make_unique<MessageRecorder>();
        FDb = std::make_unique<TestDatabase>(false, CurrentEngine());
        FDb->exec("INSERT INTO USERS (ID_USER, NAME) VALUES (1, 'ООО «Нарочанский лес»'), (2, 'ЧТУП «БелЛесТорг»')");
        // Representative 3 holds post 44, which no post has. The power dialog leaves him out of
        // its list for that reason, and powerChecks and newPowerShowsDefaults rely on it.
        FDb->exec("INSERT INTO USERPERSONS (ID_USERPERSON, ID_USER, ID_POST, FAMILY_NAME, NAME, PATRO_NAME) VALUES "
                  "(1, 1, 17, 'Ковальчук', 'Андрей', 'Викторович'), (2, 2, 16, 'Жук', 'Ольга', 'Николаевна'), "
                  "(3, 2, 44, 'Безпостов', 'Пётр', 'Ильич')");
        // Staff member 2 works at forest enterprise 10, which belongs to another association, so
        // editPersonByKey finds the enterprise box blank for him. Keys 1 and 2 are taken here,
        // which makes 3 the next one for AddPerson.
        FDb->exec("INSERT INTO PERSONS (ID_PERSON, ID_FORESTRY, ID_POST, FAMILY_NAME, NAME, PATRO_NAME) VALUES "
                  "(1, 61, 1, 'Гайдук', 'Василий', 'Иванович'), (2, 10, 15, 'Оршанский', 'Олег', 'Олегович')");
        FModule = std::make_unique<TDBModule>(FDb->path());
        // The global only borrows the module; FModule keeps the ownership.
        DBModule = FModule.get();
        // personDialogShows switches the association, so every test starts by putting the default
        // back. Under another association the forest enterprise list differs, and enterprise 55
        // would not be offered.
        ProgramOptions->SetPLHOID(TProgramOptions::DefPLHOID);
    }

    void cleanup()
    {
        // The global is cleared before the module behind it is destroyed, and the module goes
        // before the database whose file it was opened on.
        DBModule = nullptr;
        FModule.reset();
        FDb.reset();
        FMessages.reset();
    }

    // ---- Person dialog ----------------------------------------------------

    void personValidation_data()
    {
        QTest::addColumn<bool>("representative");
        QTest::addColumn<int>("postID");
        QTest::addColumn<bool>("clearPost");
        // Empties the post box after the dialog has been filled, because an unknown post key alone
        // does not count as a missing post.
        QTest::addColumn<int>("companyID");
        // The whole text of the single warning; an empty string means that the dialog must accept
        // the input.
        QTest::addColumn<QString>("message");
        // The widget left with the focus is that of the last failed check: with both values
        // missing the post complaint comes first in the text, yet the focus ends on ItemsList.
        QTest::addColumn<QString>("focus");

        // Enterprise 10 exists but lies outside the default association, so it is not in the list
        // and counts as not chosen.
        QTest::newRow("staff, both missing")
            << false << 15 << true << 10 << "Должность не указана. " + LF_CR + "Лесхоз не указан. " + LF_CR
            << "ItemsList";
        // For a representative the company key is a forest user. Only users 1 and 2 exist, so 99
        // leaves the box without a choice.
        QTest::newRow("representative, both missing")
            << true << 15 << true << 99 << "Должность не указана. " + LF_CR + "Организация не указана. " + LF_CR
            << "ItemsList";
        QTest::newRow("staff, post missing")
            << false << 15 << true << 55 << "Должность не указана. " + LF_CR << "PostList";
        QTest::newRow("staff of another association")
            << false << 15 << false << 10 << "Лесхоз не указан. " + LF_CR << "ItemsList";
        QTest::newRow("representative of an unknown user")
            << true << 17 << false << 99 << "Организация не указана. " + LF_CR << "ItemsList";
        QTest::newRow("staff, valid") << false << 15 << false << 55 << QString() << QString();
        QTest::newRow("representative, valid") << true << 17 << false << 2 << QString() << QString();
        // An unknown post is treated differently from an unknown organisation: key 99 passes the
        // check and must come back unchanged, so opening and confirming an old record does not
        // lose its post.
        QTest::newRow("post that no post has") << false << 99 << false << 61 << QString() << QString();
    }

    void personValidation()
    {
        QFETCH(bool, representative);
        QFETCH(int, postID);
        QFETCH(bool, clearPost);
        QFETCH(int, companyID);
        QFETCH(QString, message);
        QFETCH(QString, focus);

        // The form works on this data module by reference, so it is declared first and destroyed
        // last.
        TDMPerson dm;
        TFormPerson form(dm, representative);
        dm.Open();
        std::unique_ptr<TCustomPerson> person;
        if (representative)
            person = std::make_unique<TUserPerson>();
        else
            person = std::make_unique<TPerson>();
        person->SetPostID(postID);
        person->SetCompanyID(companyID);
        person->FamilyName = QStringLiteral("Петров");
        form.SetValue(*person);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        if (clearPost)
            child<LookupBox>(&form, "PostList")->clearValue();

        child<QPushButton>(&form, "OKBtn")->click();

        if (message.isEmpty()) {
            QVERIFY(FMessages->messages().isEmpty());
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QVERIFY(!form.isVisible());
            // The object is overwritten with values that none of the accepted rows use, so the
            // keys compared below can only have come from the dialog.
            person->SetPostID(1);
            person->SetCompanyID(0);
            form.GetValue(*person);
            QCOMPARE(person->PostID(), postID); // kept even when no post has it
            QCOMPARE(person->CompanyID(), companyID);
            QCOMPARE(person->FamilyName, QStringLiteral("Петров"));
        } else {
            // Comparing the full list also proves that several complaints share one message box
            // rather than appearing one after another.
            QCOMPARE(FMessages->texts(), QStringList{message});
            QCOMPARE(FMessages->messages().first().title, QStringLiteral("Неверные данные"));
            QCOMPARE(FMessages->messages().first().kind, MsgKind::Warning);
            // A refused OK must leave the dialog open with its input, so that the user can correct
            // it.
            QVERIFY(form.isVisible());
            QCOMPARE(form.focusWidget()->objectName(), focus);
        }
    }

    void personDialogShows_data()
    {
        QTest::addColumn<bool>("representative");
        QTest::addColumn<int>("plho");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("post");
        QTest::addColumn<QString>("organisation");

        QTest::newRow("new staff member") << false << 4 << "Сотрудник"
                                          << "Лесничий"
                                          << "ГЛХУ «Воложинский лесхоз»";
        // The default enterprise 55 does not belong to association 2. Its box therefore stays
        // blank, while the post does not depend on the association and is still shown.
        QTest::newRow("new staff member, other association") << false << 2 << "Сотрудник"
                                                             << "Лесничий"
                                                             << "";
        QTest::newRow("new representative") << true << 4 << "Представитель лесопользователя"
                                            << "Лесничий"
                                            << "ООО «Нарочанский лес»";
    }

    void personDialogShows()
    {
        QFETCH(bool, representative);
        QFETCH(int, plho);
        QFETCH(QString, title);
        QFETCH(QString, post);
        QFETCH(QString, organisation);

        // The association is set before the dialog's data is opened, so the enterprise list is
        // read under the one being tested.
        ProgramOptions->SetPLHOID(plho);
        TDMPerson dm;
        TFormPerson form(dm, representative);
        dm.Open();
        std::unique_ptr<TCustomPerson> person;
        if (representative)
            person = std::make_unique<TUserPerson>();
        else
            person = std::make_unique<TPerson>();
        // The defaults filled in here are the source of the names Иванов, Иван and Иванович and of
        // the post and organisation expected below.
        person->SetDef();
        form.SetValue(*person);
        QCOMPARE(form.windowTitle(), title);
        QCOMPARE(child<QLineEdit>(&form, "FamilyNameEdit")->text(), QStringLiteral("Иванов"));
        QCOMPARE(child<QLineEdit>(&form, "NameEdit")->text(), QStringLiteral("Иван"));
        QCOMPARE(child<QLineEdit>(&form, "PatroNameEdit")->text(), QStringLiteral("Иванович"));
        QCOMPARE(child<LookupBox>(&form, "PostList")->currentText(), post);
        QCOMPARE(child<LookupBox>(&form, "ItemsList")->currentText(), organisation);
    }

    // Over a focused lookup list the wheel steps the choice; elsewhere it does
    // nothing to the lists. A closed lookup box passes the wheel on to the
    // dialog; a synthetic event does not propagate, so it goes to the dialog.
    void wheelStepsFocusedLookup()
    {
        TDMPerson dm;
        TFormPerson form(dm, false);
        dm.Open();
        TPerson person;
        person.SetDef();
        form.SetValue(person);
        form.show();
        // Qt gives the keyboard focus only to widgets of the active window, so setFocus has to
        // wait for the activation.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto *posts = child<LookupBox>(&form, "PostList");
        posts->setFocus();
        // The positions are checked relative to this one. The default post must have a neighbour
        // on both sides in the list, or the steps below would stop at an end.
        const int before = posts->currentIndex();
        const QPoint at = posts->rect().center();
        // One wheel notch is 120 units. A negative vertical delta rolls towards the user and steps
        // to the next entry.
        QWheelEvent down(at, posts->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(&form, &down);
        QCOMPARE(posts->currentIndex(), before + 1);
        QWheelEvent up(at, posts->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        // Two notches up from before + 1 end at before - 1: starting at index 5, the choice goes
        // to 6, then 5, then 4. This shows that each event moves exactly one entry.
        QApplication::sendEvent(&form, &up);
        QApplication::sendEvent(&form, &up);
        QCOMPARE(posts->currentIndex(), before - 1);

        // With the focus in a line edit the same event must leave the post alone, so a roll over
        // the dialog cannot change a record unnoticed.
        child<QLineEdit>(&form, "NameEdit")->setFocus();
        QApplication::sendEvent(&form, &down);
        QCOMPARE(posts->currentIndex(), before - 1);
    }

    // Closing the dialog with a drop-down still open takes its highlighted entry.
    void closeTakesHighlightedEntry()
    {
        TDMPerson dm;
        TFormPerson form(dm, true);
        dm.Open();
        TUserPerson person;
        form.SetValue(person);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto *users = child<LookupBox>(&form, "ItemsList");
        // A representative without SetDef starts at user 1, so the 2 expected at the end can only
        // come from the highlighted entry.
        QCOMPARE(users->keyValue().toInt(), 1);
        users->showPopup();
        // The list may become visible only after some events have run, so the check polls instead
        // of testing once.
        QTRY_VERIFY(users->view()->isVisible());
        // Moves the highlight without choosing anything. Rows count from 0, so row 1 is the second
        // user, key 2.
        users->view()->setCurrentIndex(users->model()->index(1, 0));
        // Even a rejected dialog takes the highlighted entry into the box. Only the box is checked
        // here; nothing is read back into the person.
        form.reject();
        QVERIFY(!users->view()->isVisible());
        QCOMPARE(users->keyValue().toInt(), 2);
    }

    // Letters typed into the dialogs' lookups find by the shown text (the power
    // dialog's list shows the name and the post in columns of their own).
    void typingFindsByShownText_data()
    {
        QTest::addColumn<bool>("power"); // the power dialog, else the staff dialog
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");

        // Representative 2 is Жук Ольга Николаевна. The rows for her show that case is ignored and
        // that the first name is found as well as the family name.
        QTest::newRow("representative") << true << "UserPersonBox" << false << "жук" << 2;
        QTest::newRow("representative, first name") << true << "UserPersonBox" << false << "ОЛЬ" << 2;
        QTest::newRow("representative, open list") << true << "UserPersonBox" << true << "Жу" << 2;
        // The typed text here and in the enterprise row does not stand at the very start of the
        // name: a word after a hyphen or an opening quote must be found too.
        QTest::newRow("post, after a hyphen") << false << "PostList" << false << "таксатор" << 9;
        QTest::newRow("post, open list") << false << "PostList" << true << "ПОМОЩ" << 10;
        QTest::newRow("forest enterprise, inside quotes") << false << "ItemsList" << false << "вилей" << 61;
    }

    void typingFindsByShownText()
    {
        QFETCH(bool, power);
        QFETCH(QString, box);
        QFETCH(bool, dropped);
        QFETCH(QString, typed);
        QFETCH(int, key);

        // Both data modules are declared before the form, so whichever dialog a row builds is
        // destroyed before the module it refers to. Only the module in use is opened.
        TDMPower powerDm;
        TDMPerson personDm;
        std::unique_ptr<QDialog> form;
        if (power) {
            auto *f = new TFormPower(powerDm);
            form.reset(f);
            powerDm.Open();
            f->SetValues(TPower());
        } else {
            auto *f = new TFormPerson(personDm, false);
            form.reset(f);
            personDm.Open();
            TPerson person;
            person.SetDef();
            f->SetValue(person);
        }
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The temporary byte array lives until the end of the whole statement, so the pointer
        // stays valid during the call but must not be kept beyond it.
        auto *lookup = child<LookupBox>(form.get(), box.toUtf8().constData());
        // Guards the test itself: if the wanted entry were already chosen, the comparison at the
        // end would pass without any search.
        QVERIFY(lookup->keyValue().toInt() != key);
        QVERIFY(typeIntoDropDown(lookup, typed, dropped));
        QCOMPARE(lookup->keyValue().toInt(), key);
    }

    // ---- Staff commands ---------------------------------------------------

    void addPersonStoresNewStaffMember()
    {
        // AddPerson blocks in its modal dialog, so the driver has to be in place first. Only the
        // family name is changed; the other stored values must come from the defaults.
        ModalDriver driver([](QDialog *d) {
            child<QLineEdit>(d, "FamilyNameEdit")->setText(QStringLiteral("Новиков"));
            child<QPushButton>(d, "OKBtn")->click();
        });
        AddPerson();
        QCOMPARE(driver.count(), 1);
        QVERIFY(FMessages->messages().isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM PERSONS WHERE ID_PERSON = 3 AND FAMILY_NAME = 'Новиков' "
                       "AND NAME = 'Иван' AND ID_POST = 15 AND ID_FORESTRY = 55"),
                 1);
        // The command leaves the staff list open and positioned on the new row, not on the one
        // that was current before.
        QVERIFY(DBModule->Persons->isOpen());
        QCOMPARE(DBModule->Persons->asInteger("ID_PERSON"), 3);
    }

    void editPersonByKey()
    {
        {
            // Each driver lives in a block of its own, so it answers only the dialog of that block
            // and its count is not mixed with the next one.
            ModalDriver driver([](QDialog *d) {
                // Forest enterprise 10 belongs to another association.
                QCOMPARE(child<LookupBox>(d, "ItemsList")->currentText(), QString());
                // The dialog would refuse OK with a blank enterprise, so one of the default
                // association is chosen first.
                child<LookupBox>(d, "ItemsList")->setKeyValue(57);
                child<QPushButton>(d, "OKBtn")->click();
            });
            QVERIFY(EditPerson(2));
            QCOMPARE(driver.count(), 1);
            QCOMPARE(count("SELECT ID_FORESTRY FROM PERSONS WHERE ID_PERSON = 2"), 57);
        }
        {
            ModalDriver cancel([](QDialog *d) { child<QPushButton>(d, "CancelBtn")->click(); });
            QVERIFY(!EditPerson(1));
            QCOMPARE(cancel.count(), 1);
            // Cancelling changes no data, but the list has already moved to the person that was to
            // be edited.
            QCOMPARE(DBModule->Persons->asInteger("ID_PERSON"), 1);
            QCOMPARE(count("SELECT ID_FORESTRY FROM PERSONS WHERE ID_PERSON = 1"), 61);
        }
        // No driver is alive at this point, so the unknown key has to raise before a dialog opens.
        QVERIFY_THROWS_EXCEPTION(AppError, EditPerson(42));
    }

    void deletePerson_data()
    {
        // A statement run before the command to set up the case; empty when the rows from init are
        // enough.
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<MsgButton>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("left");

        const QString ask = QStringLiteral("Удалить запись о сотруднике Гайдук?");
        // Yes is prepared as the answer, yet no question may appear, because there is nobody to
        // delete.
        QTest::newRow("empty list asks nothing") << "DELETE FROM PERSONS" << MsgButton::Yes << QStringList() << 0;
        QTest::newRow("No changes nothing") << QString() << MsgButton::No << QStringList{ask} << 2;
        QTest::newRow("Yes deletes") << QString() << MsgButton::Yes << QStringList{ask} << 1;
        // The use in an act is reported only after the user has confirmed, so two messages are
        // expected and both staff members remain.
        QTest::newRow("Yes on a commission member is refused")
            << "INSERT INTO INSPECTIONS (ID_INSPECTION, ID_PERSON3) VALUES (1, 1)" << MsgButton::Yes
            << QStringList{ask, QStringLiteral("Включен в состав комисии. Удалить нельзя.")} << 2;
    }

    void deletePerson()
    {
        QFETCH(QString, arrange);
        QFETCH(MsgButton, answer);
        QFETCH(QStringList, messages);
        QFETCH(int, left);
        if (!arrange.isEmpty())
            FDb->exec(arrange);
        // The answer is set beforehand because DeletePerson waits for it inside the call.
        FMessages->answer(answer);
        DeletePerson(1);
        QCOMPARE(FMessages->texts(), messages);
        if (!messages.isEmpty()) {
            const RecordedMessage &q = FMessages->messages().first();
            QCOMPARE(q.title, QStringLiteral("Удаление"));
            QCOMPARE(q.kind, MsgKind::Question);
            QCOMPARE(q.buttons, MsgButton::Yes | MsgButton::No);
            QCOMPARE(q.defaultButton, MsgButton::Yes);
        }
        if (messages.size() > 1) {
            QCOMPARE(FMessages->messages().at(1).title, QStringLiteral("Удаление"));
            QCOMPARE(FMessages->messages().at(1).kind, MsgKind::Warning);
        }
        QCOMPARE(count("SELECT COUNT(*) FROM PERSONS"), left);
        // The open list must agree with the table after a deletion as well as after a refusal.
        QCOMPARE(DBModule->Persons->rowCount(), left);
    }

    // ---- Power dialog -----------------------------------------------------

    void powerChecks_data()
    {
        QTest::addColumn<int>("userPerson");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("endShift"); // days from the date of issue
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");

        const QString noRep = "Не выбран представитель лесопользователя. " + LF_CR;
        const QString noNumber = "Номер доверенности не указан. " + LF_CR;
        const QString badDate =
            "Дата окончания действия доверерннности указана ранее даты выдачи доверенности. " + LF_CR;
        QTest::newRow("valid") << 1 << "112" << 365 << QString() << QString();
        QTest::newRow("ends on the day of issue") << 1 << "112" << 0 << QString() << QString();
        // A single blank counts as a number: the text is neither trimmed for the check nor changed
        // when it is read back.
        QTest::newRow("one blank as number") << 2 << " " << 10 << QString() << QString();
        QTest::newRow("ends a day before issue") << 1 << "112" << -1 << badDate << "DateBox";
        QTest::newRow("empty number") << 1 << "" << 10 << noNumber << "NumberEdit";
        QTest::newRow("unknown representative") << 99 << "112" << 10 << noRep << "UserPersonBox";
        // Representative 3 exists, but his post 44 does not, so the list does not offer him and
        // the dialog sees no choice.
        QTest::newRow("representative without an existing post") << 3 << "112" << 10 << noRep << "UserPersonBox";
        // The complaints are joined in the order representative, number, date. The focus goes to
        // the last one, and for the dates that is the issue date box.
        QTest::newRow("all three") << 99 << "" << -1 << noRep + noNumber + badDate << "DateBox";
    }

    void powerChecks()
    {
        QFETCH(int, userPerson);
        QFETCH(QString, number);
        QFETCH(int, endShift);
        QFETCH(QString, message);
        QFETCH(QString, focus);

        TDMPower dm;
        TFormPower form(dm);
        dm.Open();
        TPower power;
        power.UserPerson().SetID(userPerson);
        power.Number = number;
        // The issue late in the day, the end at midnight: whole days count.
        power.Date = TDateTime::encode(2024, 5, 20, 17, 45);
        // With a shift of 0 the end lies 17 hours 45 minutes before the issue, yet both fall on 20
        // May and the dialog accepts. A shift of -1 gives 19 May and is refused.
        power.DateEnd = TDateTime::encode(2024, 5, 20).addDays(endShift);
        form.SetValues(power);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        child<QPushButton>(&form, "OkBtn")->click();

        if (message.isEmpty()) {
            QVERIFY(FMessages->messages().isEmpty());
            QCOMPARE(form.result(), int(QDialog::Accepted));
            TPower read;
            form.GetValues(read);
            QCOMPARE(read.UserPerson().ID(), userPerson);
            QCOMPARE(read.Number, number);
            // Only the calendar days are compared, since the dialog's check works on days too.
            QCOMPARE(read.Date.date(), QDate(2024, 5, 20));
            QCOMPARE(read.DateEnd.date(), QDate(2024, 5, 20).addDays(endShift));
        } else {
            QCOMPARE(FMessages->texts(), QStringList{message});
            QCOMPARE(FMessages->titles(), QStringList{QStringLiteral("Неверные данные")});
            QCOMPARE(FMessages->messages().first().kind, MsgKind::Warning);
            QVERIFY(form.isVisible());
            QCOMPARE(form.focusWidget()->objectName(), focus);
        }
    }

    void newPowerShowsDefaults()
    {
        TDMPower dm;
        TFormPower form(dm);
        dm.Open();
        TPower power;
        form.SetValues(power);
        auto *box = child<LookupBox>(&form, "UserPersonBox");
        // A power without a representative starts with the first one in the list.
        QCOMPARE(box->keyValue().toInt(), 1);
        QCOMPARE(box->currentText(), QStringLiteral("Ковальчук Андрей Викторович"));
        QCOMPARE(box->count(), 2); // the representative without an existing post is not offered
        QCOMPARE(child<QLineEdit>(&form, "NumberEdit")->text(), QStringLiteral("1"));
        QCOMPARE(child<DateEdit>(&form, "DateBox")->date(), QDate::currentDate());
        QCOMPARE(child<DateEdit>(&form, "DateEndBox")->date(), QDate::currentDate().addMonths(12));

        TPower read;
        form.GetValues(read);
        // The dialog hands back the joined full name in FamilyName, not the family name alone.
        QCOMPARE(read.UserPerson().FamilyName, QStringLiteral("Ковальчук Андрей Викторович"));
    }

    void powerPropertyShowLeavesValueOnCancel()
    {
        TPower power;
        power.Number = QStringLiteral("77");
        ModalDriver driver([](QDialog *d) {
            // The number is changed before cancelling, so the test would notice if the dialog
            // wrote its fields back regardless of the button.
            child<QLineEdit>(d, "NumberEdit")->setText(QStringLiteral("78"));
            child<QPushButton>(d, "CancelBtn")->click();
        });
        QVERIFY(!PowerPropertyShow(power));
        QCOMPARE(driver.count(), 1);
        QCOMPARE(power.Number, QStringLiteral("77"));
    }

    // ---- Post dialog ------------------------------------------------------

    void postEditDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("name");
        QTest::newRow("renamed") << "Вальщик" << true << true << "Вальщик";
        // Unlike the power's number, a post name may be empty: OK succeeds without a warning.
        QTest::newRow("empty name accepted") << "" << true << true << "";
        QTest::newRow("cancel") << "Вальщик" << false << false << "Новая должность";
    }

    void postEditDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(bool, result);
        QFETCH(QString, name);
        TPost post;
        QString shown;
        ModalDriver driver([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Должность"));
            auto *edit = child<QLineEdit>(d, "PostEdit");
            // The text is kept before it is overwritten, to be compared once the dialog has
            // closed. A failed check in here would return only from this function, not from the
            // test.
            shown = edit->text();
            edit->setText(typed);
            child<QPushButton>(d, ok ? "OKBtn" : "CancelBtn")->click();
        });
        QCOMPARE(PostEdit(post), result);
        QCOMPARE(driver.count(), 1);
        QCOMPARE(shown, QStringLiteral("Новая должность"));
        QCOMPARE(post.Name, name);
        QVERIFY(FMessages->messages().isEmpty());
    }

    // The test driver itself: a dialog its action left open (a failed check
    // returns early) is closed, so the test reports instead of hanging.
    void modalDriverClosesWhatItsActionLeftOpen()
    {
        TPost post;
        ModalDriver driver([](QDialog *) {}, 50);
        // Has to be announced before the dialog runs. Qt Test also fails the test if the expected
        // warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Должность.*still open"));
        // A dialog closed by the driver counts as cancelled.
        QVERIFY(!PostEdit(post));
        QCOMPARE(driver.titles(), QStringList{"Должность"});
        QCOMPARE(driver.leftOpen(), QStringList{"Должность"});
    }
};

// Supplies a main function with the application object that the widgets need. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestRefDialogs)
#include "tst_refdialogs.moc"
