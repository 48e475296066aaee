// Felling-site storage and the editing module on real database files: the
// key rule and the defaults of a new site, saving and dropping, deleting with
// the cleaning methods in one transaction, the cleaning methods of a site,
// the territorial cascade and the forest-user operations of the dialog.
#include "CutFixture.h"
#include "db/DataList.h"
#include "foundation/DateTime.h"
#include "support/BothEngines.h"
#include "support/MessageRecorder.h"

#include <QtTest>

// Each test runs in the same order: init() makes an empty register with two forest users, the test
// adds its rows, start() builds the modules on that file, and only then are DBModule and DMCut
// used. Results are checked twice where it matters, through the open list and by a query on the
// database, because a list can look right while the file is wrong.
class TestCutStorage : public QObject
{
    Q_OBJECT

private:
    // Declared in the order init() builds them, so the modules depend on what stands above them;
    // cleanup() takes them down in reverse.
    std::unique_ptr<MessageRecorder> FMessages;
    std::unique_ptr<TestDatabase> FDb;
    std::unique_ptr<CutModules> FModules;

    // Goes through the global DBModule, so it may be called only between start() and cleanup().
    TDataList *cuts() const { return DBModule->Cuts; }
    // A query that yields NULL or no row reads as 0 here, because QVariant::toInt() gives 0 for
    // both.
    int count(const QString &sql, const QVariantMap &binds = {}) const { return FDb->scalar(sql, binds).toInt(); }
    // Kept apart from init() so that a test can first store rows, install a failing write or set
    // ProgramOptions; the modules then start on a finished database.
    void start() { FModules = std::make_unique<CutModules>(*FDb); }

private Q_SLOTS:
    // This is Qt Test's global data table: every test function runs once for each row added here,
    // and init() asks CurrentEngine() which one applies. A function with its own data rows runs
    // all of them for each engine.
    void initTestCase_data() { AddEngineRows(); }
    void init()
    {
        FMessages = std::make_unique<MessageRecorder>();
        FDb = std::make_unique<TestDatabase>(false, CurrentEngine());
        FDb->exec("INSERT INTO USERS (ID_USER, NAME) VALUES (1, 'ООО «Бор»'), (2, 'ЧУП «Ель»')");
        // 17 May 2024, mid-morning.
        TDateTime::setClock([] { return QDateTime(QDate(2024, 5, 17), QTime(10, 30)); });
    }

    // The modules go before the database they work on, and the message recorder goes last. The
    // clock is a static setting, so it is given back here; otherwise 17 May 2024 would leak into
    // whatever runs next.
    void cleanup()
    {
        FModules.reset();
        FDb.reset();
        FMessages.reset();
        TDateTime::setClock({});
    }

    // The next key is the largest one plus one. With 1, 2 and 7 stored it is 8: neither the first
    // gap (3) nor the row count plus one (4).
    void insertCutTakesNextKeyAndDefaults_data()
    {
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("key");
        QTest::newRow("empty register") << QList<int>{} << 1;
        QTest::newRow("keys 1, 2, 7") << QList<int>{1, 2, 7} << 8;
    }

    void insertCutTakesNextKeyAndDefaults()
    {
        QFETCH(QList<int>, existing);
        QFETCH(int, key);
        for (int id : existing)
            addCut(*FDb, id);
        // Four different values, so that a default copied from the wrong option shows up in the
        // comparisons of the ID_ columns below. They are set before InsertCut(), which fills the
        // new row from them.
        ProgramOptions->SetRegionID(5);
        ProgramOptions->SetDistrictID(17);
        ProgramOptions->SetForestryID(31);
        ProgramOptions->SetSubForestryID(411);
        start();
        DMCut->InsertCut();
        // InsertCut() only opens a pending row with its defaults; the database gets it from
        // PostCut().
        QCOMPARE(cuts()->state(), TDataList::State::Insert);
        QCOMPARE(count("SELECT COUNT(*) FROM CUTS"), existing.size()); // nothing stored yet
        QVERIFY(DMCut->PostCut());
        const QVariantMap id{{"ID", key}};
        // The column name is put into the SQL text because a placeholder can stand only for a
        // value; the key is bound as usual.
        auto stored = [&](const char *column) {
            return FDb->scalar(QStringLiteral("SELECT %1 FROM CUTS WHERE ID_CUT = :ID").arg(QLatin1String(column)), id);
        };
        // With the clock at 17 May 2024 the cutting term ends on the last day of the same year,
        // the forwarding term on 31 March of the next, and the permit bears the current day.
        // left(10) keeps the date part of the stored text.
        QCOMPARE(stored("CUT_END").toString().left(10), QStringLiteral("2024-12-31"));
        QCOMPARE(stored("FORWARD_END").toString().left(10), QStringLiteral("2025-03-31"));
        QCOMPARE(stored("PERMIT_DATE").toString().left(10), QStringLiteral("2024-05-17"));
        QCOMPARE(stored("YEAR").toInt(), 2024);
        QCOMPARE(stored("ID_REGION").toInt(), 5);
        QCOMPARE(stored("ID_DISTRICT").toInt(), 17);
        QCOMPARE(stored("ID_FORESTRY").toInt(), 31);
        QCOMPARE(stored("ID_SUBFORESTRY").toInt(), 411);
        // Two forest users exist, yet none is preselected. A missing row would read as null too,
        // but the comparisons above have already shown that the row is there.
        QVERIFY(stored("ID_USER").isNull());
        // One query checks all fixed defaults: a single differing column, or a NULL in one, makes
        // the count 0. When it fails, compare the columns one at a time to find the culprit.
        QCOMPARE(count("SELECT COUNT(*) FROM CUTS WHERE ID_CUT = :ID AND COMPARTMENT = '1' AND STAND = '1' AND CUT = 1 "
                       "AND PERMIT_NUMBER = '1' AND ID_CUTKIND = 1 AND ID_CUTTYPE = 1 AND ID_CLEANING = 3 "
                       "AND ID_ACCOUNTINGTYPE = 1 AND AREA = 1.0 AND AREAHA = 1 AND AMOUNTPIECES = 1 "
                       "AND AREAUNDER = 0 AND AMOUNTUNDER = 0 AND TREES = 0 AND FORWARD_DATE_DEF = 1 "
                       "AND FORWARDED = 0 AND INSPECTED = 0 AND CLOSED = 0 AND VOLUMEBIG = 0 AND VOLUMEMED = 0 "
                       "AND VOLUMESML = 0 AND VOLUMEFIREWOOD = 0 AND VOLUMEBRUSH = 0",
                       id),
                 1);
        // The list shows the stored site with its joined names, current.
        QCOMPARE(cuts()->asInteger("ID_CUT"), key);
        // The name is not typed anywhere in the test; it comes from the join on subforestry 411,
        // so the posted row must have been read back.
        QCOMPARE(cuts()->asString("SUBFORESTRY_NAME"), QStringLiteral("Новогрудское лесничество"));
    }

    // Starting a new site while another is being edited must not store the half-typed one.
    // Compartment 99 is lost, site 1 keeps the 12 it was stored with, and just the new site is
    // added.
    void insertCutDropsAPendingEdit()
    {
        addCut(*FDb, 1);
        start();
        cuts()->edit();
        cuts()->setValue("COMPARTMENT", "99");
        DMCut->InsertCut();
        QVERIFY(DMCut->PostCut());
        QCOMPARE(FDb->scalar("SELECT COMPARTMENT FROM CUTS WHERE ID_CUT = 1").toString(), QStringLiteral("12"));
        QCOMPARE(count("SELECT COUNT(*) FROM CUTS"), 2);
    }

    // PostCut() returns true when there is nothing to save, so a caller can treat false purely as
    // a failed save.
    void postAndCancelWithNothingPendingChangeNothing()
    {
        addCut(*FDb, 1);
        start();
        DMCut->CancelCut();
        QVERIFY(DMCut->PostCut());
        QCOMPARE(cuts()->state(), TDataList::State::Browse);
        QCOMPARE(count("SELECT COUNT(*) FROM CUTS WHERE ID_CUT = 1 AND COMPARTMENT = '12'"), 1);
    }

    // A save shows the new names at once, in the sites' list and in the acts of the site.
    void postCutRefreshesTheRowsThatShowTheSite()
    {
        // Site 2 and its act 11 are the control: they must keep their old names when site 1
        // changes.
        addCut(*FDb, 1);
        addCut(*FDb, 2);
        addAct(*FDb, 10, 1);
        addAct(*FDb, 11, 2);
        start();
        QVERIFY(cuts()->locate("ID_CUT", 1));
        DMCut->EditCut();
        // Only the ids are set. The names shown beside them are joined columns, so they can change
        // only when the row is read again after the save.
        cuts()->setValue("ID_SUBFORESTRY", 516);
        cuts()->setValue("ID_USER", 2);
        QVERIFY(DMCut->PostCut());
        QCOMPARE(cuts()->asString("SUBFORESTRY_NAME"), QStringLiteral("Ижское лесничество"));
        QCOMPARE(cuts()->asString("USER_NAME"), QStringLiteral("ЧУП «Ель»"));
        // The acts are a separate list which this test never edits; act 10 shows the new name
        // because saving the site also brings its acts up to date.
        TDataList *acts = DBModule->MainInspections;
        QVERIFY(acts->locate("ID_INSPECTION", 10));
        QCOMPARE(acts->asString("SUBFORESTRY_NAME"), QStringLiteral("Ижское лесничество"));
        QVERIFY(acts->locate("ID_INSPECTION", 11));
        QCOMPARE(acts->asString("SUBFORESTRY_NAME"), QStringLiteral("Долгиновское лесничество"));
    }

    // A failed save is reported, not passed off as done, and keeps what was typed.
    void failedSaveKeepsTheRowPending()
    {
        addCut(*FDb, 1);
        // Every update of CUTS is now refused with this text, which must come back at the end of
        // the message shown to the user.
        FDb->failWrites("NO_UPDATE", "BEFORE UPDATE", "CUTS", "диск полон");
        start();
        DMCut->EditCut();
        cuts()->setValue("PERMIT_NUMBER", "А-15");
        QVERIFY(!DMCut->PostCut());
        QCOMPARE(FMessages->texts(), QStringList{"Ошибка сохранения лесосеки в БД №1. диск полон"});
        QCOMPARE(FMessages->titles(), QStringList{"Ошибка"});
        QCOMPARE(FMessages->messages().first().kind, MsgKind::Error);
        // The row stays in editing after the failure, so the user can try again or cancel without
        // typing anew, while the database still holds the old number 77.
        QVERIFY(cuts()->isEditing());
        QCOMPARE(cuts()->asString("PERMIT_NUMBER"), QStringLiteral("А-15"));
        QCOMPARE(FDb->scalar("SELECT PERMIT_NUMBER FROM CUTS WHERE ID_CUT = 1").toString(), QStringLiteral("77"));
    }

    // An act on the site forbids deleting it; cleaning methods do not, they go together with the
    // site.
    void deleteCut_data()
    {
        QTest::addColumn<bool>("withAct");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("site with an act") << true << false;
        QTest::newRow("site without acts") << false << true;
    }

    void deleteCut()
    {
        QFETCH(bool, withAct);
        QFETCH(bool, deleted);
        addCut(*FDb, 1);
        addCut(*FDb, 2);
        // Two methods belong to site 1 and one to site 2, so the counts below tell a deletion
        // limited to the site from one that empties the table.
        addCleaning(*FDb, 1, 1);
        addCleaning(*FDb, 2, 1, 2, 1);
        addCleaning(*FDb, 3, 2);
        if (withAct)
            addAct(*FDb, 1, 1);
        start();
        QVERIFY(cuts()->locate("ID_CUT", 1));
        QCOMPARE(DMCut->IsCutUsed(), withAct);
        // DeleteCut() takes the current row, hence the locate() above. It refuses a used site by
        // returning false and shows no message of its own in either case.
        QCOMPARE(DMCut->DeleteCut(), deleted);
        QCOMPARE(count("SELECT COUNT(*) FROM CUTS WHERE ID_CUT = 1"), deleted ? 0 : 1);
        QCOMPARE(count("SELECT COUNT(*) FROM CLEANING WHERE ID_CUT = 1"), deleted ? 0 : 2);
        QCOMPARE(count("SELECT COUNT(*) FROM CLEANING WHERE ID_CUT = 2"), 1);
        QCOMPARE(cuts()->rowCount(), deleted ? 1 : 2);
        QCOMPARE(cuts()->rowOfKey(1) >= 0, !deleted);
        QVERIFY(FMessages->messages().isEmpty());
    }

    // The site row cannot go: its cleaning methods stay with it.
    void deleteCutFailingHalfWayKeepsTheCleaningMethods()
    {
        addCut(*FDb, 1);
        addCleaning(*FDb, 1, 1);
        addCleaning(*FDb, 2, 1);
        // The refusal hits the CUTS row alone; deleting from CLEANING would succeed by itself.
        // That both methods are still there afterwards shows the two deletions stand or fall
        // together.
        FDb->failWrites("KEEP_CUTS", "BEFORE DELETE", "CUTS", "запрещено");
        start();
        QVERIFY(!DMCut->DeleteCut());
        QCOMPARE(count("SELECT COUNT(*) FROM CLEANING WHERE ID_CUT = 1"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM CUTS"), 1);
        // The list must agree with the database after the failure, so the site may not vanish from
        // it either.
        QCOMPARE(cuts()->rowCount(), 1);
        QVERIFY(FMessages->messages().isEmpty());
    }

    void cleaningMethodsFollowTheSite()
    {
        addCut(*FDb, 1);
        addCleaning(*FDb, 1, 1, 1, 0);
        addCleaning(*FDb, 2, 1, 2, 5);
        start();
        // OpenCut() and CloseCut() bracket the work of the dialog; Cleanings is used only between
        // them.
        DMCut->OpenCut();
        QVERIFY(cuts()->locate("ID_CUT", 1));
        QCOMPARE(DMCut->Cleanings->rowCount(), 2);
        QVERIFY(DMCut->Cleanings->locate("ID_CLEANING", 2));
        // TCleaning::ID carries the cleaning type, not the key of the CLEANING row: see how it
        // lands in ID_CLEANINGTYPE in the tests below.
        TCleaning value;
        DMCut->GetCleaningValue(value);
        QCOMPARE(value.ID, 2);
        QCOMPARE(value.Operation(), 2); // an OPERATION of 5 reads as 2
        // A new site has no cleaning methods; the last site's are not offered for editing.
        DMCut->InsertCut();
        QVERIFY(DMCut->IsEmptyCleaning());
        // The pending site is empty of methods, so this call must do nothing; were site 1's
        // methods still current, one of them would be lost and the count would drop to 1.
        DMCut->DeleteCleaning(); // nothing to delete
        QCOMPARE(count("SELECT COUNT(*) FROM CLEANING"), 2);
        DMCut->CancelCut();
        // Cancelling makes the stored site current again, and its two methods come back with it.
        QCOMPARE(DMCut->Cleanings->rowCount(), 2);
        DMCut->CloseCut();
    }

    // A cleaning row needs the key of its site, so adding the first method to a new site has to
    // store the site first. Site 1 exists, so the new one gets key 2, while the method gets key 1
    // in the still empty CLEANING table.
    void firstCleaningMethodStoresANewSite()
    {
        addCut(*FDb, 1);
        start();
        DMCut->OpenCut();
        DMCut->InsertCut();
        cuts()->setValue("PERMIT_NUMBER", "Б-7");
        TCleaning cleaning;
        cleaning.ID = 2;
        cleaning.SetOperation(1);
        // The returned key is that of the cleaning row, not of the site.
        const int key = DMCut->AddCleaning(cleaning);
        QCOMPARE(key, 1);
        QCOMPARE(count("SELECT COUNT(*) FROM CUTS WHERE ID_CUT = 2 AND PERMIT_NUMBER = 'Б-7'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM CLEANING WHERE ID_CLEANING = 1 AND ID_CUT = 2 AND ID_CLEANINGTYPE = 2 "
                       "AND OPERATION = 1"),
                 1);
        QCOMPARE(DMCut->Cleanings->rowCount(), 1);
        QCOMPARE(DMCut->Cleanings->asString("SHORT_NAME"), QStringLiteral("Сжигание"));
        // The dialog goes on editing the stored site; Cancel drops only what came after.
        QVERIFY(cuts()->isEditing());
        // The site was stored with number Б-7 when the method was added. This later change is
        // dropped by CancelCut(), but neither the site nor its method is taken back.
        cuts()->setValue("PERMIT_NUMBER", "Б-8");
        DMCut->CancelCut();
        DMCut->CloseCut();
        QCOMPARE(count("SELECT COUNT(*) FROM CUTS WHERE ID_CUT = 2 AND PERMIT_NUMBER = 'Б-7'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM CLEANING WHERE ID_CUT = 2"), 1);
    }

    // Changes to cleaning methods reach the database at once, while the site itself is still being
    // edited: the type goes from 1 to 4 and the operation from 0 to 1 before any PostCut().
    void editCleaningChangesTheCurrentMethod()
    {
        addCut(*FDb, 1);
        addCleaning(*FDb, 1, 1, 1, 0);
        start();
        DMCut->OpenCut();
        DMCut->EditCut();
        TCleaning value;
        value.ID = 4;
        value.SetOperation(1);
        DMCut->EditCleaning(value);
        QCOMPARE(count("SELECT COUNT(*) FROM CLEANING WHERE ID_CLEANING = 1 AND ID_CLEANINGTYPE = 4 AND OPERATION = 1"),
                 1);
        QCOMPARE(DMCut->Cleanings->asInteger("ID_CLEANINGTYPE"), 4);
        DMCut->DeleteCleaning();
        QCOMPARE(count("SELECT COUNT(*) FROM CLEANING"), 0);
        DMCut->CancelCut();
        DMCut->CloseCut();
    }

    void cascadeSetsTheFirstDistrict()
    {
        // A region without districts and a forestry without subforestries, for the branch where
        // there is no first entry to choose.
        FDb->exec("INSERT INTO REGIONS (ID_REGION, NAME) VALUES (7, 'Без районов')");
        FDb->exec("INSERT INTO FORESTRES (ID_FORESTRY, ID_PLHO, NAME) VALUES (62, 4, 'Пустой лесхоз')");
        addCut(*FDb, 1);
        start();
        DMCut->OpenCut();
        DMCut->EditCut();
        // Region 4's districts in name order: Борисовский (10) comes first.
        QVERIFY(DMCut->Regions->locate("ID_REGION", 4));
        cuts()->setValue("ID_DISTRICT", 13); // picked by hand
        // The lookup list is moved to the hand-picked district as well, so SetDistrict() cannot
        // pass merely by finding the list already on its first row.
        DMCut->Districts->locate("ID_DISTRICT", 13);
        DMCut->SetDistrict();
        QCOMPARE(cuts()->asInteger("ID_DISTRICT"), 10);
        QVERIFY(DMCut->Regions->locate("ID_REGION", 7));
        // With no district to offer, the field becomes NULL; keeping 10 would leave a district of
        // another region on the site.
        DMCut->SetDistrict();
        QVERIFY(cuts()->isNull("ID_DISTRICT"));

        // The same rule one level down: the subforestry follows the current forestry, and a
        // forestry without any clears the field.
        QVERIFY(DMCut->Forestry->locate("ID_FORESTRY", 55));
        DMCut->SetSubforestry();
        QCOMPARE(cuts()->asInteger("ID_SUBFORESTRY"), 480); // Воложинское, first by name
        QVERIFY(DMCut->Forestry->locate("ID_FORESTRY", 62));
        DMCut->SetSubforestry();
        QVERIFY(cuts()->isNull("ID_SUBFORESTRY"));
        DMCut->CancelCut();
        DMCut->CloseCut();
    }

    // Each row gives the chosen user, the button the user will press, whether the deletion happens
    // and the messages expected. The first two rows answer Yes on purpose, so a refusal there
    // cannot be put down to the answer.
    void userDeleteFromTheDialog_data()
    {
        QTest::addColumn<QVariant>("user");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QStringList>("texts");
        const QStringList question{"Удалить лесопользователя?"};
        QTest::newRow("nothing selected") << QVariant() << int(MsgButton::Yes) << false << QStringList();
        QTest::newRow("named by a site")
            << QVariant(1) << int(MsgButton::Yes) << false
            << QStringList{"Нельзя удалить лесопользователя - запись используется."};
        QTest::newRow("unused, yes") << QVariant(2) << int(MsgButton::Yes) << true << question;
        QTest::newRow("unused, no") << QVariant(2) << int(MsgButton::No) << false << question;
        // Cancel counts as No: only Yes deletes.
        QTest::newRow("unused, cancel") << QVariant(2) << int(MsgButton::Cancel) << false << question;
    }

    void userDeleteFromTheDialog()
    {
        QFETCH(QVariant, user);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        QFETCH(QStringList, texts);
        addCut(*FDb, 1, {{"ID_USER", 1}});
        start();
        // The main module and the dialog keep separate lists of forest users; both are opened so
        // that both can be compared at the end.
        DBModule->OpenUsers();
        DMCut->OpenCut();
        // The answer must be set beforehand, as the question is asked inside UserDelete().
        FMessages->answer(MsgButton(answer));
        QCOMPARE(DMCut->UserDelete(user), deleted);
        QCOMPARE(FMessages->texts(), texts);
        QCOMPARE(count("SELECT COUNT(*) FROM USERS"), deleted ? 1 : 2);
        // Brings both user lists in line with the database; after a refusal they still hold two
        // rows.
        DMCut->UserUpdate();
        QCOMPARE(DBModule->Users->rowCount(), deleted ? 1 : 2);
        QCOMPARE(DMCut->Users->rowCount(), deleted ? 1 : 2);
        DMCut->CloseCut();
    }

    // A forest user renamed in the dialog shows under the new name everywhere once the dialog is done.
    void userRenamedFromTheDialog()
    {
        addCut(*FDb, 1, {{"ID_USER", 1}});
        addAct(*FDb, 1, 1);
        start();
        DBModule->OpenUsers();
        DMCut->OpenCut();
        DMCut->EditCut();
        // A site edit is pending while the user is renamed, because re-reading the lists must not
        // throw away what was typed.
        cuts()->setValue("PERMIT_NUMBER", "В-1");
        TUser user;
        user.SetID(1);
        user.Name = QStringLiteral("ООО «Сосна»");
        DMCut->UserEdit(user);
        DMCut->UserUpdate();
        QVERIFY(cuts()->isEditing()); // what was typed is still there
        QCOMPARE(cuts()->asString("PERMIT_NUMBER"), QStringLiteral("В-1"));
        QVERIFY(DBModule->Users->locate("ID_USER", 1));
        QCOMPARE(DBModule->Users->asString("NAME"), user.Name);
        // The act names its forest user through a joined column, so its list had to be read again
        // too.
        QCOMPARE(DBModule->MainInspections->asString("USER_NAME"), user.Name);
        QVERIFY(DMCut->PostCut());
        DMCut->CloseCut();
        // The site list's own name column is checked only now, when the row is posted and no
        // longer a pending edit.
        QCOMPARE(cuts()->asString("USER_NAME"), user.Name);
    }
};

QTEST_MAIN(TestCutStorage)
#include "tst_cutstorage.moc"
