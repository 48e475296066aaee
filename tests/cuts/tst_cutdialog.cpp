// The felling-site dialog on a real database file: the nine checks, the live
// totals, the limits and the haulage picker that follow their boxes, the
// region cascade through the box, the cleaning-method dialog, a failed save
// that keeps the dialog open, and CutPropertyShow's outcome.
#include "CutFixture.h"
#include "cuts/CleaningProperty.h"
#include "cuts/CutProperty.h"
#include "db/DataList.h"
#include "foundation/DateTime.h"
#include "support/BothEngines.h"
#include "support/MessageRecorder.h"
#include "support/ModalDriver.h"
#include "support/RegisterHold.h"
#include "widgets/DataGrid.h"
#include "widgets/DateEdit.h"
#include "widgets/LookupBox.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QListView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QtTest>

// Tests the felling-site dialog, the cleaning-method dialog and CutPropertyShow against a stored
// register, once per database engine. Most tests put a site row into edit state through DMCut,
// build TFormCut on it, act on its boxes by object name, and then compare three places: the boxes,
// the edited row in cuts(), and the database through count or FDb->scalar. The modules have to
// exist and the row has to be in edit or insert state before the form is made. cleanup cancels
// whatever edit a test leaves open.
class TestCutDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> FMessages;
    std::unique_ptr<TestDatabase> FDb;
    std::unique_ptr<CutModules> FModules;

    TDataList *cuts() const { return DBModule->Cuts; }
    int count(const QString &sql) const { return FDb->scalar(sql).toInt(); }

    // Site 1, valid in every respect, open for editing as the dialog finds it.
    void startOnValidSite()
    {
        // addCut leaves the forest user empty, which the dialog's checks refuse; with user 1 from
        // init the site passes them all.
        addCut(*FDb, 1, {{"ID_USER", 1}});
        FModules = std::make_unique<CutModules>(*FDb);
        DMCut->OpenCut();
        // EditCut takes the list's current row, so the site is located between opening and
        // editing.
        QVERIFY(cuts()->locate("ID_CUT", 1));
        DMCut->EditCut();
    }

    // Replaces the whole text by real key presses, so the edit sends the signals that typing
    // sends; setText would skip those that only a user's editing causes.
    static void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

private Q_SLOTS:
    // Global data rows: Qt Test repeats each test of the class for every engine listed here, and
    // init asks CurrentEngine which one is due.
    void initTestCase_data() { AddEngineRows(); }
    void init()
    {
        FMessages = std::make_unique<MessageRecorder>();
        FDb = std::make_unique<TestDatabase>(false, CurrentEngine());
        FDb->exec("INSERT INTO USERS (ID_USER, NAME) VALUES (1, 'ООО «Бор»')");
        // Holds the program's clock at 17 May 2024, 10:30, so that whatever is derived from today
        // comes out the same on any day. cleanup gives the real clock back.
        TDateTime::setClock([] { return QDateTime(QDate(2024, 5, 17), QTime(10, 30)); });
    }

    void cleanup()
    {
        // DMCut is null when a test stopped before making its modules. Otherwise the edit is
        // dropped and the tables are closed while the modules and the database still exist.
        if (DMCut) {
            DMCut->CancelCut();
            DMCut->CloseCut();
        }
        FModules.reset();
        FDb.reset();
        FMessages.reset();
        TDateTime::setClock({});
    }

    // Each row changes a few columns of the valid site. An empty message means that Validate must
    // accept it; page -1 and the empty focus are then not looked at.
    void checks_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focus");
        const QString day = QStringLiteral("2024-05-17 00:00:00");
        QTest::newRow("valid") << QVariantMap{} << QString() << -1 << QString();
        // The permit may be a year away from the site's year on either side, so 2025 and 2023 both
        // pass for 2024. The harvest and haulage terms move along here, or they would end before
        // the permit and fail checks of their own.
        QTest::newRow("permit a year after") << QVariantMap{{"PERMIT_DATE", "2025-05-17 00:00:00"},
                                                            {"CUT_END", "2025-12-31 00:00:00"},
                                                            {"FORWARD_END", "2026-03-31 00:00:00"}}
                                             << QString() << -1 << QString();
        QTest::newRow("permit a year before") << QVariantMap{{"PERMIT_DATE", "2023-05-17 00:00:00"}} << QString() << -1
                                              << QString();
        // Year numbers are compared, not the time passed: 2 January 2026 is less than two years
        // after May 2024, yet 2026 - 2024 = 2 is refused. 31 December 2022 in the next row fails
        // the same way.
        QTest::newRow("permit two years after")
            << QVariantMap{{"PERMIT_DATE", "2026-01-02 00:00:00"}, {"CUT_END", "2026-12-31 00:00:00"},
                           {"FORWARD_END", "2026-12-31 00:00:00"}}
            << "Дата л/б не соответсвует году рубки. " << 0 << "PermitDateEdit";
        QTest::newRow("permit two years before") << QVariantMap{{"PERMIT_DATE", "2022-12-31 00:00:00"}}
                                                 << "Дата л/б не соответсвует году рубки. " << 0 << "PermitDateEdit";
        // A single space passes as a number: the check does not trim the text before testing for
        // emptiness.
        QTest::newRow("blank permit number counts") << QVariantMap{{"PERMIT_NUMBER", " "}} << QString() << -1
                                                    << QString();
        // Failures are gathered into one warning in the order of the checks, not reported one by
        // one. Most texts end in a space, which separates them when joined and remains when a text
        // stands alone.
        QTest::newRow("two failures, focus on the last")
            << QVariantMap{{"PERMIT_NUMBER", ""}, {"PERMIT_DATE", "2022-05-17 00:00:00"}}
            << "Номер л/б не указан. Дата л/б не соответсвует году рубки. " << 0 << "PermitDateEdit";
        QTest::newRow("no forest user") << QVariantMap{{"ID_USER", QVariant()}} << "Лесопользователь не указан. " << 0
                                        << "UserBox";
        QTest::newRow("no district") << QVariantMap{{"ID_DISTRICT", QVariant()}} << "Район не указан. " << 0
                                     << "DistrictEdit";
        QTest::newRow("no forestry district") << QVariantMap{{"ID_SUBFORESTRY", QVariant()}}
                                              << "Лесничество не указано. " << 0 << "SubForestryBox";
        QTest::newRow("empty stand") << QVariantMap{{"STAND", ""}} << "Квартал или выдел не указаны. " << 0
                                     << "CompartmentEdit";
        QTest::newRow("undergrowth equal to the area") << QVariantMap{{"AREA", 2.5}, {"AREAUNDER", 2.5}} << QString()
                                                       << -1 << QString();
        QTest::newRow("undergrowth 0.1 over the area")
            << QVariantMap{{"AREA", 2.5}, {"AREAUNDER", 2.6}} << "Площадь сохранения подроста больше площади лесосеки."
            << 1 << "AreaUnderEdit";
        // The same 2.6 that fails in hectares passes here: with AREAHA off it means 2.6 percent,
        // which is not comparable with an area of 2.5 ha.
        QTest::newRow("undergrowth over the area as percent")
            << QVariantMap{{"AREA", 2.5}, {"AREAUNDER", 2.6}, {"AREAHA", false}} << QString() << -1 << QString();
        // Only the days count. Compared with their times, the harvest end at 00:00 would lie
        // before the permit at 15:45 of the same day and be refused.
        QTest::newRow("harvest ends on the permit day")
            << QVariantMap{{"PERMIT_DATE", "2024-05-17 15:45:00"}, {"CUT_END", day}, {"FORWARD_END", day}} << QString()
            << -1 << QString();
        QTest::newRow("harvest ends before the permit")
            << QVariantMap{{"CUT_END", "2024-05-16 00:00:00"}}
            << "Срок окончания заготовки менее срока выписки л/б." << 1 << "HarvestingDateBox";
        QTest::newRow("haulage ends before the harvest")
            << QVariantMap{{"FORWARD_END", "2024-12-30 00:00:00"}}
            << "Срок окончания вывозки менее срока окончания заготовки древесины." << 1 << "ForwardingDateBox";
        // The same dates as in the row before, but with FORWARD_DATE_DEF off the haulage date has
        // no meaning and is not checked.
        QTest::newRow("haulage before the harvest without a haulage term")
            << QVariantMap{{"FORWARD_END", "2024-12-30 00:00:00"}, {"FORWARD_DATE_DEF", false}} << QString() << -1
            << QString();
        // Both texts are shown, but only one page can be. The later check wins, so page 1 opens
        // although the first fault is on page 0.
        QTest::newRow("page 0 and page 1 failures: the last one decides")
            << QVariantMap{{"COMPARTMENT", ""}, {"CUT_END", "2024-05-16 00:00:00"}}
            << "Квартал или выдел не указаны. Срок окончания заготовки менее срока выписки л/б." << 1
            << "HarvestingDateBox";
    }

    void checks()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QString, message);
        QFETCH(int, page);
        QFETCH(QString, focus);
        startOnValidSite();
        TFormCut form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The values go straight into the row being edited, not through the boxes, so limits and
        // follow-up actions of the boxes do not come between the data and the check.
        for (auto it = values.begin(); it != values.end(); ++it)
            cuts()->setValue(it.key(), it.value());
        // Page 2 is not the page of any failure above, so landing on page 0 or 1 proves that
        // Validate switched the page itself.
        form.PageControl()->setCurrentIndex(2);
        QCOMPARE(form.Validate(), message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(FMessages->messages().isEmpty());
            return;
        }
        QCOMPARE(FMessages->texts(), QStringList{message});
        QCOMPARE(FMessages->titles(), QStringList{"Неверные данные"});
        QCOMPARE(FMessages->messages().first().kind, MsgKind::Warning);
        QCOMPARE(form.PageControl()->currentIndex(), page);
        QVERIFY(form.focusWidget());
        QCOMPARE(form.focusWidget()->objectName(), focus);
    }

    void volumesAddUpAsTyped_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("timber");
        // The total takes all five volumes, 10 + 20 + 5 + 3 + 2 = 40. Timber leaves out firewood
        // and brush: 10 + 20 + 5 = 35.
        QTest::newRow("whole numbers") << QStringList{"10", "20", "5", "3", "2"} << 40.0 << 35.0;
        // Comma and point are both decimal separators, whatever the locale: 10.5 + 20.25 + 5 =
        // 35.75 of timber, and 3 + 2 more make 40.75.
        QTest::newRow("decimal comma and point") << QStringList{"10,5", "20.25", "5", "3", "2"} << 40.75 << 35.75;
    }

    void volumesAddUpAsTyped()
    {
        QFETCH(QStringList, typed);
        QFETCH(double, total);
        QFETCH(double, timber);
        startOnValidSite();
        TFormCut form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.PageControl()->setCurrentIndex(1);
        const char *fields[] = {"VolumeBigEdit", "VolumeMedEdit", "VolumeSMLEdit", "VolumeFireWoodEdit",
                                "VolumeBushEdit"};
        for (int i = 0; i < 5; ++i)
            typeInto(child<NumberEdit>(&form, fields[i]), typed[i]);
        // Still in the last field: the totals follow the keystrokes.
        QCOMPARE(child<NumberEdit>(&form, "VolumeEdit")->value(), total);
        QCOMPARE(child<NumberEdit>(&form, "VolumeTimberEdit")->value(), timber);
        QVERIFY(child<NumberEdit>(&form, "VolumeEdit")->isReadOnly());
        child<QPushButton>(&form, "OkBtn")->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(FDb->scalar("SELECT VOLUME FROM CUTS WHERE ID_CUT = 1").toDouble(), total);
        QCOMPARE(FDb->scalar("SELECT VOLUMETIMBER FROM CUTS WHERE ID_CUT = 1").toDouble(), timber);
        // Brush was the last field typed into, and no other field was entered after it; its 2 must
        // reach the database all the same when OK is clicked.
        QCOMPARE(FDb->scalar("SELECT VOLUMEBRUSH FROM CUTS WHERE ID_CUT = 1").toDouble(), 2.0);
    }

    void limitsFollowTheirBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("field");
        QTest::newRow("area") << "AreaCheckBox" << "AreaUnderEdit";
        QTest::newRow("amount") << "AmountCheckBox" << "AmountEdit";
    }

    void limitsFollowTheirBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, field);
        startOnValidSite();
        TFormCut form;
        auto *check = child<QCheckBox>(&form, box.toLatin1().constData());
        auto *edit = child<NumberEdit>(&form, field.toLatin1().constData());
        QVERIFY(check->isChecked());
        // A ticked box means an absolute figure with a limit of 10000; an unticked one means a
        // percentage, which ends at 100.
        QCOMPARE(edit->maximum(), 10000.0);
        check->click();
        QCOMPARE(edit->maximum(), 100.0);
        edit->setText(QStringLiteral("500"));
        // setText does not send editingFinished, so the signal is sent by hand, as leaving the
        // field would do. That is the moment when 500 is cut down to the limit of 100.
        Q_EMIT edit->editingFinished();
        QCOMPARE(edit->value(), 100.0);
        check->click();
        QCOMPARE(edit->maximum(), 10000.0);
    }

    void haulagePickerFollowsItsBox()
    {
        startOnValidSite();
        TFormCut form;
        auto *defined = child<QCheckBox>(&form, "ForwardingDefinedBox");
        auto *picker = child<DateEdit>(&form, "ForwardingDateBox");
        QVERIFY(picker->isEnabled());
        defined->click();
        QVERIFY(!picker->isEnabled());
        // Unticking the box only disables the picker and turns FORWARD_DATE_DEF off. The date
        // stays in the box and in the row, so ticking it again brings the same day back.
        QCOMPARE(picker->value(), TDateTime::encode(2024, 12, 31));
        QCOMPARE(cuts()->asDateTime("FORWARD_END").datePart(), TDateTime::encode(2024, 12, 31));
        QVERIFY(!cuts()->asBoolean("FORWARD_DATE_DEF"));
        defined->click();
        QVERIFY(picker->isEnabled());
        QCOMPARE(picker->value(), TDateTime::encode(2024, 12, 31));
    }

    // A site stored without a haulage term opens with the picker disabled.
    void haulagePickerDisabledOnOpening()
    {
        addCut(*FDb, 1, {{"ID_USER", 1}, {"FORWARD_DATE_DEF", 0}, {"AREAHA", 0}});
        FModules = std::make_unique<CutModules>(*FDb);
        DMCut->OpenCut();
        DMCut->EditCut();
        TFormCut form;
        QVERIFY(!child<DateEdit>(&form, "ForwardingDateBox")->isEnabled());
        // The percent limit, too, has to come from the stored AREAHA, since nobody has clicked the
        // box yet.
        QCOMPARE(child<NumberEdit>(&form, "AreaUnderEdit")->maximum(), 100.0);
        // Setting up the boxes from the row must not write back to it, or merely opening the
        // dialog would count as a change.
        QVERIFY(!cuts()->isModified());
    }

    // Choosing a region in its box, by the mouse or the arrow keys, sets its first district.
    void regionBoxCascade()
    {
        // The name is chosen to sort ahead of the other regions, so that the arrow key below can
        // reach it from region 1; no district refers to it.
        FDb->exec("INSERT INTO REGIONS (ID_REGION, NAME) VALUES (7, 'Ааа без районов')");
        startOnValidSite();
        TFormCut form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto *region = child<LookupBox>(&form, "RegionBox");
        auto *district = child<LookupBox>(&form, "DistrictEdit");
        QCOMPARE(region->keyValue().toInt(), 4);
        QCOMPARE(district->keyValue().toInt(), 11); // the stored district, shown
        QVERIFY(!cuts()->isModified());

        // A district picked by hand, then the same region chosen again.
        district->setCurrentIndex(district->rowOfKey(13));
        QCOMPARE(cuts()->asInteger("ID_DISTRICT"), 13);
        // Choosing the entry that is already current changes no index, so QComboBox sends only
        // activated. The cascade has to hang on that signal: it replaces the hand-picked district
        // 13 by 10, the region's first.
        Q_EMIT region->activated(region->currentIndex());
        QCOMPARE(cuts()->asInteger("ID_DISTRICT"), 10);
        QCOMPARE(district->keyValue().toInt(), 10);

        // A region without districts leaves none, and the check names it.
        region->setFocus();
        region->setCurrentIndex(region->rowOfKey(1));
        // A real key press makes the combo box send activated as for a user. The setCurrentIndex
        // before it merely brings the box next to the wanted entry.
        QTest::keyClick(region, Qt::Key_Up); // to the region before it in name order
        QCOMPARE(region->keyValue().toInt(), 7);
        QCOMPARE(cuts()->asInteger("ID_REGION"), 7);
        // The old district must not remain under the new region. The column becomes null, not
        // zero, and that is what the district check reports.
        QVERIFY(cuts()->isNull("ID_DISTRICT"));
        QVERIFY(!district->hasValue());
        QVERIFY(!form.Validate());
        QCOMPARE(FMessages->texts(), QStringList{"Район не указан. "});
    }

    // Two ways for the INSERT to fail: a trigger that refuses it with a reason of its own, and a
    // lock held by another connection. The engine's reason follows the dialog's fixed text in
    // both.
    void failedSaveKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused by the engine") << "trigger" << "Ошибка сохранения лесосеки в БД №1. нет места";
        QTest::newRow("register held by another program")
            << "lock" << "Ошибка сохранения лесосеки в БД №1. "; // and the engine's reason
    }

    void failedSaveKeepsTheDialogOpen()
    {
        QFETCH(QString, cause);
        QFETCH(QString, message);
        if (cause == "lock")
            message += RegisterHold::reason(FDb->path());
        FModules = std::make_unique<CutModules>(*FDb);
        RegisterHold::waitBriefly(DBModule->MainConnection);
        std::unique_ptr<RegisterHold> other;
        // Takes other by reference because the hold is made only later, just before OK is clicked;
        // a copy taken here would be empty, and a unique_ptr cannot be copied anyway.
        const auto release = [&] {
            if (cause == "trigger")
                FDb->allowWrites("NO_INSERT", "CUTS");
            else
                other->release();
        };
        DMCut->OpenCut();
        DMCut->InsertCut();
        TFormCut form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        typeInto(child<QLineEdit>(&form, "PermitNumberEdit"), QStringLiteral("G-3"));
        child<LookupBox>(&form, "UserBox")->setKeyValue(1);
        child<NumberEdit>(&form, "VolumeBigEdit")->setValue(685.5);
        // The obstacle is set up only now, after opening the tables and starting the insert, so
        // that the save is the first step to meet it.
        if (cause == "trigger")
            FDb->failWrites("NO_INSERT", "BEFORE INSERT", "CUTS", "нет места");
        else
            QVERIFY((other = std::make_unique<RegisterHold>(FDb->path()))->isHeld());
        child<QPushButton>(&form, "OkBtn")->click();
        QCOMPARE(FMessages->texts().size(), 1);
        QVERIFY2(FMessages->texts().first().startsWith(message), qPrintable(FMessages->texts().first()));
        // A server may add words of its own after the reason, so there only the beginning is
        // compared, and the full text is compared for the file engine.
        if (!FDb->onServer())
            QCOMPARE(FMessages->texts().first(), message);
        QVERIFY(form.isVisible());
        QCOMPARE(form.result(), 0);
        QCOMPARE(child<QLineEdit>(&form, "PermitNumberEdit")->text(), QStringLiteral("G-3"));
        QCOMPARE(child<NumberEdit>(&form, "VolumeBigEdit")->value(), 685.5);
        // The row has to stay in insert state. Had the failed save ended it, the second OK would
        // have nothing left to store.
        QCOMPARE(cuts()->state(), TDataList::State::Insert);
        // Released before counting, because the test's own query could not be relied on while the
        // register is held.
        release();
        QCOMPARE(count("SELECT COUNT(*) FROM CUTS"), 0);

        // Once the cause is gone, OK stores what was typed.
        FMessages->clear();
        child<QPushButton>(&form, "OkBtn")->click();
        QVERIFY2(FMessages->texts().isEmpty(), qPrintable(FMessages->texts().join('|')));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(count("SELECT COUNT(*) FROM CUTS WHERE PERMIT_NUMBER = 'G-3' AND ID_USER = 1 AND VOLUMEBIG = 685.5"), 1);
        // The new site is the sites view's current row.
        QCOMPARE(cuts()->asString("PERMIT_NUMBER"), QStringLiteral("G-3"));
    }

    // A cleaning row refers to its site by ID_CUT, so adding one needs the site stored first. That
    // is why cancelling leaves no site in the first row but one site in the second, where a method
    // was added.
    void cutPropertyShowOutcome_data()
    {
        QTest::addColumn<bool>("addCleaning");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("sites");
        QTest::newRow("new site cancelled at once") << false << false << 0;
        QTest::newRow("new site with a cleaning method, cancelled") << true << false << 1;
        QTest::newRow("new site confirmed") << false << true << 1;
        QTest::newRow("new site with a cleaning method, confirmed") << true << true << 1;
    }

    void cutPropertyShowOutcome()
    {
        QFETCH(bool, addCleaning);
        QFETCH(bool, ok);
        QFETCH(int, sites);
        FModules = std::make_unique<CutModules>(*FDb);
        QStringList titles;
        ModalDriver driver([&](QDialog *d) {
            titles << d->windowTitle();
            if (qobject_cast<TFormCleaning *>(d)) {
                auto *list = child<QListView>(d, "CleaningBox");
                // Picks the second entry and touches nothing else. The row counted below has type
                // 2 and operation 2, so 2 is the operation the dialog gives when it is left alone.
                list->setCurrentIndex(list->model()->index(1, list->modelColumn()));
                child<QPushButton>(d, "OkBtn")->click();
                return;
            }
            child<LookupBox>(d, "UserBox")->setKeyValue(1);
            // Outside the driver's own tick, so that it sees the cleaning dialog this opens.
            QTimer::singleShot(0, d, [=] {
                // AddBtn returns after its cleaning dialog has been served by the branch above, so
                // the site dialog is on top again when OK or Cancel is clicked.
                if (addCleaning)
                    child<QPushButton>(d, "AddBtn")->click();
                child<QPushButton>(d, ok ? "OkBtn" : "CancelBtn")->click();
            });
        });
        QCOMPARE(CutPropertyShow(true), ok);
        QCOMPARE(count("SELECT COUNT(*) FROM CUTS"), sites);
        // The outcome of the site dialog does not matter here: a method confirmed in its own
        // dialog stays stored even after Cancel.
        QCOMPARE(count("SELECT COUNT(*) FROM CLEANING WHERE ID_CUT = 1 AND ID_CLEANINGTYPE = 2 AND OPERATION = 2"),
                 addCleaning ? 1 : 0);
        QCOMPARE(titles.first(), QStringLiteral("Свойства лесосеки "));
        QCOMPARE(titles.size(), addCleaning ? 2 : 1);
        QVERIFY(driver.leftOpen().isEmpty());
        // CutPropertyShow has to clean up after itself however it ends: no edit pending, no dialog
        // left, and the lookup tables closed. The sites list stays open and shows what was stored.
        QVERIFY(!cuts()->isEditing());
        QCOMPARE(cuts()->rowCount(), sites);
        QVERIFY(!DMCut->IsOpen());
        QVERIFY(!DMCut->Users->isOpen());
    }

    void cleaningDialog()
    {
        FModules = std::make_unique<CutModules>(*FDb);
        DMCut->OpenCut();
        // The form is never shown; accept is called directly. A result of 0 after it means that
        // the dialog refused to close.
        TFormCleaning form(DMCut->CleaningTypes);
        TCleaning value;
        value.ID = 99; // no such type: nothing selected
        form.SetValue(value);
        form.accept();
        QCOMPARE(form.result(), 0);
        QCOMPARE(FMessages->texts(), QStringList{"Способ очистки не выбран. "});
        QCOMPARE(FMessages->titles(), QStringList{"Неверные данные"});

        value.ID = 4;
        value.SetOperation(0);
        form.SetValue(value);
        form.accept();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        TCleaning chosen;
        form.GetValue(chosen);
        QCOMPARE(chosen.ID, 4);
        QCOMPARE(chosen.Operation(), 0);
        // No caption was set on the value passed in, so the one that comes back was looked up from
        // the chosen type.
        QVERIFY(!chosen.Caption.isEmpty());
        QCOMPARE(child<QListView>(&form, "CleaningBox")->toolTip(), chosen.Caption);
    }

    // One method for each operation code, so that the three words can be checked in order: 0 is
    // "И", 1 is "ИЛИ", 2 is "И(ИЛИ)".
    void cleaningGridShowsOperationsAsWords()
    {
        addCut(*FDb, 1, {{"ID_USER", 1}});
        addCleaning(*FDb, 1, 1, 1, 0);
        addCleaning(*FDb, 2, 1, 2, 1);
        addCleaning(*FDb, 3, 1, 3, 2);
        FModules = std::make_unique<CutModules>(*FDb);
        DMCut->OpenCut();
        DMCut->EditCut();
        TFormCut form;
        auto *grid = child<DataGrid>(&form, "ClearGrid");
        QCOMPARE(grid->columnTitles(), QStringList({"Код", "Наименование", "Операция"}));
        QStringList shown;
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            const QModelIndex index = grid->model()->index(r, 2);
            // The model holds the bare number; the word is made only by the delegate of column 2.
            // Hence the test asks the delegate for its text, since the model's data would give 0,
            // 1 and 2.
            shown << static_cast<QStyledItemDelegate *>(grid->itemDelegateForColumn(2))
                         ->displayText(index.data(Qt::EditRole), QLocale());
        }
        QCOMPARE(shown, QStringList({"И", "ИЛИ", "И(ИЛИ)"}));
    }
};

QTEST_MAIN(TestCutDialog)
#include "tst_cutdialog.moc"
