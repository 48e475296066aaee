// Act storage and the act editing module on a real database file: new acts
// and their defaults, deleting an act with its violations and its site's flag
// in one transaction, saving with the flag, violations, and the answers the
// checks rely on.
#include "ActModulesFixture.h"
#include "support/BothEngines.h"

#include "db/DataList.h"
#include "foundation/Errors.h"

#include <QtTest>

// Each case seeds rows through the fixture, brings the lists up to date where it needs them,
// drives DBModule or DMAct, and then compares two views of the result: what SQL reads from the
// database and what the in-memory lists show. Acts() is the list both modules work on, so its
// insert or edit state carries input that is not yet stored. openNew and openStored bring the
// editing module to the state a case starts from. Failures are provoked by making chosen writes
// fail in the database, and questions to the user are answered in advance through the fixture's
// messages.
class TestActStorage : public QObject
{
    Q_OBJECT

private:
    // Replaced by init and released by cleanup around each data row, so a key or list position
    // taken in one run means nothing in the next.
    std::unique_ptr<ActModulesFixture> F;
    TDataList *Acts() { return DBModule->Acts; }

    // Opens a new act of the site in the editing module, as the act dialog does.
    void openNew(int cut)
    {
        // The order matters: the module is opened, the act is created for the site, and only then
        // is the site list positioned on it. Tolerance and CutInfo answer from that site list, so
        // leaving out LocateCut would test them against whichever site happened to be current.
        DMAct->OpenAct();
        DMAct->InsertAct(cut);
        DMAct->LocateCut(cut);
    }

    // Reloads first, because the fixture writes acts straight to the database and the lists would
    // not hold them yet. The act has to be selected before OpenAct, and its site is then taken
    // from the act itself through ActCutID. EditAct comes last, so the case starts in edit state
    // with nothing changed.
    void openStored(int actID)
    {
        F->reload();
        F->selectAct(actID);
        DMAct->OpenAct();
        DMAct->LocateCut(DMAct->ActCutID());
        DMAct->EditAct();
    }

private Q_SLOTS:
    // Qt Test treats this as global data: each test function runs once per engine row, multiplied
    // by its own rows. A function with five rows therefore runs five times on each engine.
    void initTestCase_data() { AddEngineRows(); }
    void init() { F = std::make_unique<ActModulesFixture>(CurrentEngine()); }
    void cleanup()
    {
        // Qt Test calls cleanup even when a failed check has left the test early, so the clock is
        // put back here and not at the end of the test that fixed it.
        TDateTime::setClock({});
        F.reset();
    }

    // ---- InsertAct ---------------------------------------------------------

    void insertActFillsTheDefaultsWithTheTimeOfDay()
    {
        // With the clock fixed, the date fields can be compared exactly, down to 14:35:20. A
        // default that kept only the date would fail.
        TDateTime::setClock([] { return QDateTime(QDate(2024, 5, 10), QTime(14, 35, 20)); });
        const int rows = Acts()->rowCount();
        // Read before the insert, so the key the new act receives can be compared with the next
        // one the table would give.
        const int expectedKey = F->nextKey("INSPECTIONS", "ID_INSPECTION");
        // Site 0 is accepted and kept as ID_CUT; the refusal tested below concerns -1.
        DBModule->InsertAct(0);

        QVERIFY(Acts()->state() == TDataList::State::Insert);
        QCOMPARE(Acts()->asInteger("ID_INSPECTION"), expectedKey);
        QCOMPARE(Acts()->asInteger("ID_CUT"), 0);
        QCOMPARE(Acts()->asDateTime("DATE"), TDateTime::encode(2024, 5, 10, 14, 35, 20));
        QCOMPARE(Acts()->asDateTime("NOTIFICATION_DATE"), TDateTime::encode(2024, 5, 10, 14, 35, 20));
        QCOMPARE(Acts()->asInteger("ID_NOTIFICATION"), 1);
        QCOMPARE(Acts()->asInteger("ID_INSPECTIONTYPE"), 1);
        QCOMPARE(Acts()->asString("USER_CLAIM"), QStringLiteral("Нет"));
        QCOMPARE(Acts()->asString("OTHER_CLAIM"), QStringLiteral("Нет"));
        QCOMPARE(Acts()->asString("ANNEXES"), QStringLiteral("1.Справка о количестве заготовленой деловой древесины."));
        QCOMPARE(Acts()->asString("DECISION"), QStringLiteral("Акт утвердить."));
        // Zero and null are kept apart: these fields must hold a real 0.0, while those in the next
        // loop must be null. The field name is passed to QVERIFY2 so that a failure tells which
        // one broke.
        for (const char *zero : {"AREA_CUT", "AMOUNTUNDER_CUT", "TREES", "AREAUNDER_CUT", "VOLUMEBIG_CUT",
                                 "VOLUMEBRUSH_CUT", "VOLUMEBIG_NF", "VOLUMEBRUSH_NF"}) {
            QVERIFY2(!Acts()->isNull(zero), zero);
            QCOMPARE(Acts()->asFloat(zero), 0.0);
        }
        for (const char *empty : {"ID_CHAIRMAN", "ID_POWER", "VOLUME_CUT", "DENSITY", "ID_FRCONDITION", "INSPECTOR_CLAIM"})
            QVERIFY2(Acts()->isNull(empty), empty);
        // Not stored until saved.
        QCOMPARE(Acts()->rowCount(), rows);
        QCOMPARE(F->count("SELECT COUNT(*) FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", expectedKey}}), 0);
    }

    void insertActRefusesANegativeSite()
    {
        const int rows = Acts()->rowCount();
        try {
            DBModule->InsertAct(-1);
            QFAIL("no error");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QStringLiteral("Попытка создать акт с несуществующей лесосекой."));
        }
        // The refusal must leave the list out of insert state, otherwise a half-made act would
        // remain in it.
        QVERIFY(!Acts()->isEditing());
        QCOMPARE(Acts()->rowCount(), rows);
    }

    void anUnsavedNewActIsDiscardedByTheNext()
    {
        const int a = F->site();
        const int b = F->site();
        F->reload();
        const int before = F->count("SELECT COUNT(*) FROM INSPECTIONS");
        DBModule->InsertAct(a);
        const int key = Acts()->asInteger("ID_INSPECTION");
        // Called while the first act is still unsaved. The second call has to drop that input and
        // start again, and since nothing was stored, the next free key is still the same one.
        DBModule->InsertAct(b);
        QCOMPARE(Acts()->asInteger("ID_CUT"), b);
        QCOMPARE(Acts()->asInteger("ID_INSPECTION"), key); // the first left no trace, not even its key
        DMAct->CancelAct();
        QCOMPARE(F->count("SELECT COUNT(*) FROM INSPECTIONS"), before);
    }

    // ---- DeleteAct ---------------------------------------------------------

    void deleteActClearsTheFlagOnlyWithTheLastAct_data()
    {
        QTest::addColumn<int>("acts");
        QTest::addColumn<bool>("inspectedAfter");
        QTest::newRow("the only act") << 1 << false;
        QTest::newRow("one of two acts") << 2 << true;
    }

    void deleteActClearsTheFlagOnlyWithTheLastAct()
    {
        QFETCH(int, acts);
        QFETCH(bool, inspectedAfter);
        const int cut = F->site();
        const int doomed = F->act(cut);
        F->violation(doomed, 6);
        F->violation(doomed, 10);
        // The other act either shares the site, so the flag must stay, or gets a site of its own,
        // so the doomed act was the last one on its site. In both cases its violation must
        // survive, which shows that the delete is limited to one act.
        const int other = F->act(acts == 2 ? cut : F->site());
        const int kept = F->violation(other, 6);
        F->reload();
        F->selectAct(doomed);

        // DeleteAct takes no key; it works on the act selected just above.
        QVERIFY(DBModule->DeleteAct());

        QCOMPARE(F->count("SELECT COUNT(*) FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", doomed}}), 0);
        QCOMPARE(F->count("SELECT COUNT(*) FROM VIOLATIONS WHERE ID_INSPECTION = :ID", {{"ID", doomed}}), 0);
        QCOMPARE(F->count("SELECT COUNT(*) FROM VIOLATIONS WHERE ID_VIOLATION = :ID", {{"ID", kept}}), 1);
        QCOMPARE(F->stored("SELECT INSPECTED FROM CUTS WHERE ID_CUT = :ID", {{"ID", cut}}).toBool(), inspectedAfter);
        // The lists show what a full re-read would.
        QCOMPARE(DBModule->MainInspections->rowOfKey(doomed), -1);
        QCOMPARE(Acts()->rowOfKey(doomed), -1);
        // The site's row must stay in the list and only its flag may change. The test does not
        // reload here, so DeleteAct itself has to bring the lists up to date.
        const int row = DBModule->Cuts->rowOfKey(cut);
        QVERIFY(row >= 0);
        QCOMPARE(DBModule->Cuts->value(row, DBModule->Cuts->fieldIndex("INSPECTED")).toBool(), inspectedAfter);
        QVERIFY(F->messages.messages().isEmpty());
    }

    void deleteActOfAnActGoneFromActsDeletesNothing()
    {
        const int cut = F->site();
        const int gone = F->act(cut);
        F->violation(gone, 6);
        F->reload();
        F->selectAct(gone);
        // Removed meanwhile: the acts list no longer holds it, its violation is still stored.
        F->db().exec("DELETE FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", gone}});
        // Only Acts is refreshed, after the act was selected, so DeleteAct meets a selection whose
        // key Acts can no longer find. It must return false and leave the violation and the flag
        // as they were.
        Acts()->refresh();

        QVERIFY(!DBModule->DeleteAct());
        QCOMPARE(F->count("SELECT COUNT(*) FROM VIOLATIONS WHERE ID_INSPECTION = :ID", {{"ID", gone}}), 1);
        QVERIFY(F->stored("SELECT INSPECTED FROM CUTS WHERE ID_CUT = :ID", {{"ID", cut}}).toBool());
    }

    void deleteActThatFailsHalfWayChangesNothing()
    {
        // The act is the only one of its site, so the delete reaches the step that clears the
        // flag. With a second act there, the flag would stay and the forced failure would never
        // occur.
        const int cut = F->site();
        const int actID = F->act(cut);
        F->violation(actID, 6);
        F->reload();
        F->selectAct(actID);
        // The last step, clearing the site's flag, fails.
        F->db().failWrites("NO_CLEAR", "BEFORE UPDATE OF INSPECTED", "CUTS", "флаг не снять");

        QVERIFY(!DBModule->DeleteAct());
        QCOMPARE(F->count("SELECT COUNT(*) FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}}), 1);
        QCOMPARE(F->count("SELECT COUNT(*) FROM VIOLATIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}}), 1);
        QVERIFY(F->stored("SELECT INSPECTED FROM CUTS WHERE ID_CUT = :ID", {{"ID", cut}}).toBool());
        // The lists must keep the act as well; removing it from them before the transaction is
        // known to succeed would fail here.
        QVERIFY(Acts()->rowOfKey(actID) >= 0);
        QVERIFY(DBModule->MainInspections->rowOfKey(actID) >= 0);
    }

    // ---- Answers of the editing module -------------------------------------

    void thiningDefinedByCutKind_data()
    {
        // The rows sit on both sides of each limit: 7 and 10 count as thinning, 6 and 11 do not.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("thining");
        QTest::newRow("6") << 6 << false;
        QTest::newRow("7") << 7 << true;
        QTest::newRow("10") << 10 << true;
        QTest::newRow("11") << 11 << false;
    }

    void thiningDefinedByCutKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, thining);
        const int cut = F->site({{"ID_CUTKIND", kind}});
        openNew(cut);
        QCOMPARE(DMAct->ThiningDefined(), thining);
    }

    void undergrowthDefinedByAreaUnder_data()
    {
        QTest::addColumn<double>("areaUnder");
        QTest::addColumn<bool>("defined");
        // The smallest positive area already counts, so 0.001 must not be rounded down to nothing.
        QTest::newRow("0") << 0.0 << false;
        QTest::newRow("0.001") << 0.001 << true;
        QTest::newRow("2") << 2.0 << true;
    }

    void undergrowthDefinedByAreaUnder()
    {
        QFETCH(double, areaUnder);
        QFETCH(bool, defined);
        openNew(F->site({{"AREAUNDER", areaUnder}}));
        QCOMPARE(DMAct->UndergrowthDefined(), defined);
    }

    void toleranceOfTheSitesAccountingMethod()
    {
        DMAct->OpenAct();
        DMAct->Cuts->close(); // no site: the assumed tolerance
        QCOMPARE(DMAct->Tolerance(), 10);
        // Closed again so that openNew starts from a closed module. Accounting method 4 gives 20,
        // which differs from the assumed 10 and so proves that the site was read.
        DMAct->CloseAct();
        openNew(F->site({{"ID_ACCOUNTINGTYPE", 4}}));
        QCOMPARE(DMAct->Tolerance(), 20);
    }

    void isPowerValidOnTheActDate_data()
    {
        // Only calendar days count. 1 March 08:00 is valid although the power starts at 12:00, and
        // 31 March 18:00 is valid although it ends at 09:00. 29 February 23:00 and 1 April 00:00
        // fall outside.
        QTest::addColumn<TDateTime>("actDate");
        QTest::addColumn<bool>("otherPower");
        QTest::addColumn<bool>("valid");
        // The power runs from 1 March 2024 (noon) to 31 March 2024 (morning).
        QTest::newRow("first day, earlier hour") << TDateTime::encode(2024, 3, 1, 8) << false << true;
        QTest::newRow("last day, later hour") << TDateTime::encode(2024, 3, 31, 18) << false << true;
        QTest::newRow("the day after") << TDateTime::encode(2024, 4, 1) << false << false;
        QTest::newRow("the day before") << TDateTime::encode(2024, 2, 29, 23) << false << false;
        QTest::newRow("another power, same dates") << TDateTime::encode(2024, 3, 15) << true << false;
    }

    void isPowerValidOnTheActDate()
    {
        QFETCH(TDateTime, actDate);
        QFETCH(bool, otherPower);
        QFETCH(bool, valid);
        const int id = F->power("2024-03-01 12:00:00", "2024-03-31 09:00:00");
        // Has the same dates as the first power, so a refusal in the last row can only come from
        // the different key.
        const int other = F->power("2024-03-01 12:00:00", "2024-03-31 09:00:00");
        openNew(F->site());
        // The person is located before the power. The second locate is verified because the check
        // depends on the current power: asked about the other one on 15 March, it must say no
        // although the dates fit.
        DMAct->UserPerson->locate("ID_USERPERSON", 1);
        QVERIFY(DMAct->Power->locate("ID_POFATTORNEY", id));
        QCOMPARE(DMAct->IsPowerValid(otherPower ? other : id, actDate), valid);
    }

    // ---- PostAct -----------------------------------------------------------

    void postActEmptiesAssessmentsThatDoNotApply_data()
    {
        // Kind 8 is a thinning and kind 1 is not, while the area under decides about undergrowth.
        // A thinning without undergrowth is not among the rows.
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("areaUnder");
        QTest::addColumn<bool>("undergrowthKept");
        QTest::addColumn<bool>("thiningKept");
        QTest::newRow("neither") << 1 << 0.0 << false << false;
        QTest::newRow("thinning with undergrowth") << 8 << 1.5 << true << true;
        QTest::newRow("undergrowth only") << 1 << 1.5 << true << false;
    }

    void postActEmptiesAssessmentsThatDoNotApply()
    {
        QFETCH(int, kind);
        QFETCH(double, areaUnder);
        QFETCH(bool, undergrowthKept);
        QFETCH(bool, thiningKept);
        const int cut = F->site({{"ID_CUTKIND", kind}, {"AREAUNDER", areaUnder}});
        openNew(cut);
        const int actID = DMAct->ActID();
        // All the assessments are filled in beforehand, whether they apply or not, so a null found
        // in the database afterwards was put there by PostAct.
        for (const char *c : {"ID_FRCONDITION", "ID_FRPLACEMENT", "ID_FRRELIABILITY", "ID_FRMEASURES", "ID_QCLEANING",
                              "ID_QSTATE", "ID_QOFFER"})
            Acts()->setValue(c, 2);
        Acts()->setValue("UNDERGROWTH", "подрост");
        Acts()->setValue("DENSITY", 0.7);
        Acts()->setValue("CUT_QUALITY", "уход");

        QVERIFY(DMAct->PostAct());

        const QVariantMap id{{"ID", actID}};
        // ID_FRCONDITION and UNDERGROWTH stand for the undergrowth group; DENSITY, ID_QOFFER and
        // CUT_QUALITY stand for the thinning group. Each is read from the database, not from the
        // list that was just edited.
        QCOMPARE(!F->stored("SELECT ID_FRCONDITION FROM INSPECTIONS WHERE ID_INSPECTION = :ID", id).isNull(),
                 undergrowthKept);
        QCOMPARE(!F->stored("SELECT UNDERGROWTH FROM INSPECTIONS WHERE ID_INSPECTION = :ID", id).isNull(),
                 undergrowthKept);
        QCOMPARE(!F->stored("SELECT DENSITY FROM INSPECTIONS WHERE ID_INSPECTION = :ID", id).isNull(), thiningKept);
        QCOMPARE(!F->stored("SELECT ID_QOFFER FROM INSPECTIONS WHERE ID_INSPECTION = :ID", id).isNull(), thiningKept);
        QCOMPARE(!F->stored("SELECT CUT_QUALITY FROM INSPECTIONS WHERE ID_INSPECTION = :ID", id).isNull(), thiningKept);
        // Saved with its site marked, and both shown in the main lists at once.
        QVERIFY(F->stored("SELECT INSPECTED FROM CUTS WHERE ID_CUT = :ID", {{"ID", cut}}).toBool());
        QVERIFY(DBModule->MainInspections->rowOfKey(actID) >= 0);
        const int row = DBModule->Cuts->rowOfKey(cut);
        QVERIFY(DBModule->Cuts->value(row, DBModule->Cuts->fieldIndex("INSPECTED")).toBool());
    }

    void postActThatFailsStoresNeitherActNorFlag()
    {
        const int cut = F->site();
        // Brings the new site into the main list, where its flag is looked up after the failed
        // save.
        F->reload();
        F->db().failWrites("NO_ACT", "BEFORE INSERT", "INSPECTIONS", "диск полон");
        openNew(cut);
        const int actID = DMAct->ActID();

        QVERIFY(!DMAct->PostAct());

        QCOMPARE(F->messages.titles(), QStringList{"Ошибка"});
        // The database's own error text is appended to the fixed sentence, so the user sees the
        // cause as well.
        QCOMPARE(F->messages.texts(), QStringList{"Ошибка сохранения акта освидетельствования в БД. диск полон"});
        QCOMPARE(F->count("SELECT COUNT(*) FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}}), 0);
        // Act and flag are stored together or not at all, and the main list must not show a flag
        // that was never stored.
        QVERIFY(!F->stored("SELECT INSPECTED FROM CUTS WHERE ID_CUT = :ID", {{"ID", cut}}).toBool());
        QVERIFY(!DBModule->Cuts->value(DBModule->Cuts->rowOfKey(cut), DBModule->Cuts->fieldIndex("INSPECTED")).toBool());
        // The input waits for another try, which succeeds once the cause is gone.
        QVERIFY(Acts()->state() == TDataList::State::Insert);
        F->db().allowWrites("NO_ACT", "INSPECTIONS");
        QVERIFY(DMAct->PostAct());
        // Looked up by the key taken before the first attempt: the retry stores the same act and
        // does not create another.
        QCOMPARE(F->count("SELECT COUNT(*) FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}}), 1);
        QVERIFY(F->stored("SELECT INSPECTED FROM CUTS WHERE ID_CUT = :ID", {{"ID", cut}}).toBool());
    }

    void anUnchangedActIsNotWrittenAgain()
    {
        const int cut = F->site();
        const int actID = F->act(cut);
        // The flag serves as a probe. A real save would set it again, so finding it still 0 after
        // PostAct shows that nothing was written, although PostAct reports success. It is cleared
        // before openStored, which reloads the lists.
        F->db().exec("UPDATE CUTS SET INSPECTED = 0 WHERE ID_CUT = :ID", {{"ID", cut}});
        openStored(actID);
        QVERIFY(!DMAct->Modified());
        QVERIFY(DMAct->PostAct());
        QVERIFY(!F->stored("SELECT INSPECTED FROM CUTS WHERE ID_CUT = :ID", {{"ID", cut}}).toBool());
    }

    // ---- Violations --------------------------------------------------------

    void aViolationOfANewActStoresTheActAndStaysAfterCancel()
    {
        const int cut = F->site();
        F->reload();
        openNew(cut);
        const int actID = DMAct->ActID();
        TViolation v;
        v.TypeID = 6;
        v.Notice = QStringLiteral("сверх допуска");
        v.SetAmount(12.5);
        // Adding the violation stores the new act first, together with the site's flag, although
        // PostAct is not called here.
        const int id = DMAct->AddViolation(v);
        QVERIFY(id > 0);
        QCOMPARE(F->count("SELECT COUNT(*) FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}}), 1);
        QVERIFY(DMAct->ViolationCutOver());
        // ID_VIOLATION means two things: in VIOLATIONTYPES it is the type, 6 here, while in
        // VIOLATIONS it is the key of a single record, as in the last query with id.
        QCOMPARE(DMAct->Violations->asString("VIOL_NAME"),
                 F->stored("SELECT NAME FROM VIOLATIONTYPES WHERE ID_VIOLATION = 6").toString());

        // The act is already stored by now, so a new edit is opened. The cancel undoes only this
        // edit: the decision returns to its default, while the act, the violation and the flag
        // remain.
        DMAct->EditAct();
        Acts()->setValue("DECISION", "не сохранять");
        DMAct->CancelAct();
        DMAct->CloseAct();

        QCOMPARE(F->count("SELECT COUNT(*) FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}}), 1);
        QCOMPARE(F->stored("SELECT DECISION FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}}).toString(),
                 QStringLiteral("Акт утвердить."));
        QCOMPARE(F->stored("SELECT VOLUME FROM VIOLATIONS WHERE ID_VIOLATION = :ID", {{"ID", id}}).toDouble(), 12.5);
        QVERIFY(F->stored("SELECT INSPECTED FROM CUTS WHERE ID_CUT = :ID", {{"ID", cut}}).toBool());
    }

    void deletingAViolationDoesNotStoreTheActsEdits()
    {
        const int actID = F->act(F->site());
        const int doomed = F->violation(actID, 2);
        openStored(actID);
        // Leaves an unsaved edit pending while the violation is deleted.
        Acts()->setValue("DECISION", "правка");
        QVERIFY(DMAct->Violations->locate("ID_VIOLATION", doomed));
        // The answer has to be set before the call, since DeleteViolation asks its question while
        // it runs.
        F->messages.answer(MsgButton::Yes);

        QVERIFY(DMAct->DeleteViolation());

        QCOMPARE(F->messages.texts(), QStringList{"Удалить нарушение из акта?"});
        // Cancel is the default button, so pressing Enter by accident does not delete.
        QCOMPARE(F->messages.messages().first().defaultButton, MsgButton::Cancel);
        QCOMPARE(F->count("SELECT COUNT(*) FROM VIOLATIONS WHERE ID_VIOLATION = :ID", {{"ID", doomed}}), 0);
        QCOMPARE(F->stored("SELECT DECISION FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}}).toString(),
                 QStringLiteral("Акт утвердить."));
        // The edit is neither stored nor lost: the database holds the old decision and the module
        // still reports a change.
        QVERIFY(DMAct->Modified());
    }

    void deleteViolationAsksNothingWithoutViolationsAndKeepsOneOnNo()
    {
        const int actID = F->act(F->site());
        openStored(actID);
        // No answer is prepared here, because with an empty list the method must return false
        // before it asks.
        QVERIFY(!DMAct->DeleteViolation());
        QVERIFY(F->messages.messages().isEmpty());

        const int kept = F->violation(actID, 2);
        // The violation was written behind the module's back, so the list has to be read again
        // before there is anything to delete.
        DMAct->Violations->refresh();
        F->messages.answer(MsgButton::No);
        QVERIFY(!DMAct->DeleteViolation());
        QCOMPARE(F->count("SELECT COUNT(*) FROM VIOLATIONS WHERE ID_VIOLATION = :ID", {{"ID", kept}}), 1);
    }

    void violationsFollowTheAct()
    {
        const int cut = F->site();
        const int first = F->act(cut);
        F->violation(first, 6);
        F->reload();
        F->selectAct(first);
        DMAct->OpenAct();
        QCOMPARE(DMAct->Violations->rowCount(), 1);
        // A new act has no violations yet, whatever act was current before.
        DMAct->InsertAct(cut);
        // The new act belongs to the same site as the first, so the empty list comes from the
        // change of act, not of site. The first act's type 6 must not show through in any of the
        // three answers.
        QVERIFY(DMAct->IsEmptyViolation());
        QVERIFY(!DMAct->ViolationCutOver());
        QVERIFY(!DMAct->IsViolationInList(6));
    }

    // ---- CutInfo -----------------------------------------------------------

    void cutInfoDescribesTheSite_data()
    {
        // Area and user are QVariant columns so that a row can pass null, as the second one does
        // for the user.
        QTest::addColumn<QVariant>("area");
        QTest::addColumn<QVariant>("user");
        QTest::addColumn<QString>("areaLine");
        QTest::addColumn<QString>("userLine");
        // The area is shown with one decimal and a comma, the half rounded up: 2.25 becomes 2,3
        // and 12 becomes 12,0. Without a user the line keeps its label and the trailing space.
        QTest::newRow("2.25 ha") << QVariant(2.25) << QVariant(1) << "площадь 2,3 га"
                                 << "лесопользователь: ООО «Нарочанский лес»";
        QTest::newRow("12 ha, no forest user") << QVariant(12.0) << QVariant() << "площадь 12,0 га"
                                               << "лесопользователь: ";
    }

    void cutInfoDescribesTheSite()
    {
        QFETCH(QVariant, area);
        QFETCH(QVariant, user);
        QFETCH(QString, areaLine);
        QFETCH(QString, userLine);
        const int cut = F->site({{"AREA", area}, {"ID_USER", user}, {"ID_CUTKIND", 2}});
        openNew(cut);
        // Forestry 61, district 519 and the numbers 7, 12 and 3 are not passed to site() above, so
        // they must match what the fixture fills in by itself.
        const QString forestry = F->stored("SELECT NAME FROM FORESTRES WHERE ID_FORESTRY = 61").toString();
        const QString district = F->stored("SELECT NAME FROM SUBFORESTRES WHERE ID_SUBFORESTRY = 519").toString();
        const QString kind = F->stored("SELECT NAME FROM CUTKIND WHERE ID_CUTKIND = 2").toString();
        const QStringList lines{forestry + " лесхоз " + district + " лесничество", "квартал 7 выдел 12 лесосека 3",
                                areaLine, kind + " рубка", userLine};
        // The comparison is exact, including the order of the five lines and the \n\r between
        // them.
        QCOMPARE(DMAct->CutInfo(), lines.join("\n\r"));
    }

    void cutInfoWithoutASite()
    {
        DMAct->OpenAct();
        // With the site list closed, CutInfo must give this fixed text and not an error, much as
        // Tolerance falls back to 10.
        DMAct->Cuts->close();
        QCOMPARE(DMAct->CutInfo(), QStringLiteral("лесосека не выбрана"));
    }

    void locateCutOfASiteNotListed()
    {
        DMAct->OpenAct();
        try {
            // An unknown site must raise an error that names the key; returning quietly would
            // leave the module on some other site. QFAIL returns from the function, so it is
            // reached only when nothing was thrown.
            DMAct->LocateCut(987654);
            QFAIL("no error");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QStringLiteral("Лесосека с ID=987654 не найдена."));
        }
    }
};

// Creates the application object and runs the private slots. The .moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file and not in a header.
QTEST_MAIN(TestActStorage)
#include "tst_actstorage.moc"
