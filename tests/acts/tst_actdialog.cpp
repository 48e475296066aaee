// The act dialog and the violation dialog with real widgets on a real
// database file: the 21 checks, the deviation's colour, the close question, a
// failed save, the violation dialog's rules and wheel, and ActPropertyShow.
#include "ActModulesFixture.h"

#include "acts/ActDialog.h"
#include "acts/ActViolationProperty.h"
#include "db/DataList.h"
#include "support/BothEngines.h"
#include "support/Keyboard.h"
#include "support/ModalDriver.h"
#include "support/RegisterHold.h"
#include "widgets/DateEdit.h"
#include "widgets/LookupBox.h"
#include "widgets/NumberEdit.h"

#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWheelEvent>
#include <QtTest>

namespace {

// The numbers match the check numbers in the row names of checkValues_data(). Texts are compared
// character for character, including the trailing space, so any change to a message in the dialog
// has to be repeated here exactly.
const QString M1 = QStringLiteral("Председатель комисии не указан. ");
const QString M2 = QStringLiteral("Второй член комисии не указан. ");
const QString M3 = QStringLiteral("Третий член комисии не указан. ");
const QString M4 = QStringLiteral("Инженер по лесовосстановлению не указан. ");
const QString M5 = QStringLiteral("Директор не указан. ");
const QString M6 = QStringLiteral("Представитель лесопользователя не указан. ");
const QString M7 = QStringLiteral("Доверенность представителя лесопользователя не указана. ");
const QString M8 = QStringLiteral("Выбранная доверенность лесопользователя устарела. ");
const QString M9 =
    QStringLiteral("Дата уведомления и дата проведения освидетельствования отличаются более чем на 5 дней. ");
const QString M10 = QStringLiteral("Дата уведомления позже даты проведения освидетельствования. ");
const QString M11 = QStringLiteral("Состояние подроста не указано. ");
const QString M12 = QStringLiteral("Размещение подроста не указано. ");
const QString M13 = QStringLiteral("Надежность воспроизводтсва участка леса не указана. ");
const QString M14 = QStringLiteral("Необходимые меры по воспроизводству участка леса не указаны. ");
const QString M15 = QStringLiteral("Оценка качества очистки лесосеки не указана. ");
const QString M16 = QStringLiteral("Состояние насаждения после рубки леса не указано. ");
const QString M17 = QStringLiteral("Предложение по насаждению после проведения рубки леса не указано. ");
const QString M18 = QStringLiteral("Полнота насаждения после проведения рубки леса не указана. ");
const QString M19a = QStringLiteral("Объем фактической заготовки древесины превышает установленный допуск, требуется "
                                    "указать нарушение \"Незаконная рубка\". ");
const QString M19b = QStringLiteral("Объем фактической заготовки древесины меньше допустимого отклонения, требуется "
                                    "указать нарушение \"Объем заготовленной древесины меньше допустимого отклонения.\" ");
// The amount is part of this constant, so it fits only rows that leave exactly 0.002 on the site.
const QString M20 = QStringLiteral("На лесосеке зафиксирована не вывезенная древесина, требуется указать нарушение \"Не "
                                   "вывезенная с лесосеки древесина\" и объем 0,002 м.куб.");
const QString M21 = QStringLiteral("Площадь рубки больше площади лесосеки. Требуется указать нарушение "
                                   "\"Неудовлетворительное состояние границ лесосеки. Фактическая граница "
                                   "разработанной лесосеки не соответсвует карте-схеме с обозначенными границами "
                                   "участка лесного фонда, предоставленного для лесопользования\" ");

// TDateTime values count in days, so tests shift this moment by fractions: minus 2 is 8 May 10:00,
// and plus 0.2 is 4.8 hours later, 14:48 on the same day.
const TDateTime ActDay = TDateTime::encode(2024, 5, 10, 10, 0);

} // namespace

// The tests drive TFormAct and the violation dialog through their child widgets, found by object
// name, and through DMAct, which holds the act being edited. Most start from openNew() and
// fillValid(), which give an act that passes every check, and then spoil or change one thing.
// Results are read from the recorded messages, the widgets and the database.
class TestActDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ActModulesFixture> F;
    std::unique_ptr<TFormAct> Form;
    // Key of the power that fillValid() selects. init() sets it, and checkValues() replaces it for
    // rows that need another end date.
    int FPower = 0;

    // Looks the widget up in the current Form, so a test has to create the form first.
    template <typename T> T *w(const char *name) { return child<T>(Form.get(), name); }

    // A new act of the site in a shown dialog.
    void openNew(int cut)
    {
        // The order matters: the lists are reloaded so that they know rows the fixture has just
        // written, then the act is opened and inserted for the site, and only then is the form
        // built and filled from it.
        F->reload();
        DMAct->OpenAct();
        DMAct->InsertAct(cut);
        Form = std::make_unique<TFormAct>();
        Form->SetValue(cut);
        Form->show();
    }

    // Everything an act needs, entered as a user would.
    void fillValid()
    {
        w<DateEdit>("ActDate")->setValue(ActDay);
        // The representative stands before the power on purpose, because the power box offers the
        // powers of the representative chosen. Swapping the two could leave the power unselected.
        const QList<QPair<const char *, int>> boxes{
            {"ChairManBox", 1},    {"Person2Box", 2},     {"Person3Box", 3},       {"OtherBoxAlt", 4},
            {"DirectorBox", 5},    {"UserPersonBox", 1},  {"PowerBox", FPower},    {"NotificationTypeBox", 1},
            {"FRConditionBox", 1}, {"FRPlacementBox", 1}, {"FRReliabilityBox", 1}, {"FRMeasuresBox", 1},
            {"CQCleaningBox", 1},  {"CQStateBox", 1},     {"CQOfferBox", 1}};
        for (const auto &[name, key] : boxes) {
            w<LookupBox>(name)->setKeyValue(key);
            // A key without a matching row would leave the box empty, and a later check would then
            // fail for a misleading reason. Here the box is reported by name at once.
            QVERIFY2(w<LookupBox>(name)->hasValue(), name);
        }
        w<DateEdit>("NotificationDateEdit")->setValue(TDateTime(ActDay.value() - 2));
        // These figures equal the default site's plan of 100 and its area of 5, so neither the
        // volume check nor the area check has anything to report until a row changes them.
        w<NumberEdit>("VolumeBigCutEdit")->setValue(100);
        w<NumberEdit>("AreaCut")->setValue(5);
        w<NumberEdit>("CQDensityEdit")->setValue(0.5);
    }

    // Adding a violation to a new act also stores the act, as
    // yesAfterAddingAViolationKeepsWhatWasStored() shows. EditAct() then puts the act back into
    // editing, so the test can go on as the dialog would.
    void addViolation(int type)
    {
        TViolation v;
        v.TypeID = type;
        QVERIFY(DMAct->AddViolation(v) > 0);
        DMAct->EditAct();
    }

private Q_SLOTS:
    // Rows added here are global data: Qt Test repeats each test function, with each of its own
    // rows, for every engine row.
    void initTestCase_data() { AddEngineRows(); }
    void init()
    {
        F = std::make_unique<ActModulesFixture>(CurrentEngine());
        // The power covers ActDay and belongs to the representative fillValid() picks, so check 8
        // passes unless a test replaces it.
        FPower = F->power("2024-01-01 00:00:00", "2024-12-31 00:00:00");
    }

    void cleanup()
    {
        // Cleanup also runs after a failed test, when the form may still be open on an unsaved
        // act. The form goes first because it works on DMAct, then the edit is cancelled and the
        // act closed, and the fixture with its database goes last.
        Form.reset();
        if (DMAct) {
            DMAct->CancelAct();
            DMAct->CloseAct();
        }
        F.reset();
    }

    void checkValues_data()
    {
        // "site" overrides columns of the felling site and "input" overrides what fillValid()
        // entered. "failed" lists the expected texts in order; an empty list means the check
        // passes. An empty "focus" or "colour" is not compared.
        QTest::addColumn<QVariantMap>("site");
        QTest::addColumn<QVariantMap>("input");
        QTest::addColumn<QStringList>("failed");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("colour");

        const QVariantMap none;
        // An undergrowth area on the site brings checks 4 and 11 to 14 into play, and this kind of
        // cut brings in checks 15 to 18. Without them the same empty boxes are accepted, which the
        // "not assessed" rows prove.
        const QVariantMap undergrowth{{"AREAUNDER", 1.0}};
        const QVariantMap thinning{{"ID_CUTKIND", 7}};
        auto empty = [](const char *box) { return QVariantMap{{"empty", QStringList{box}}}; };
        const QString members = "MembersPage";
        const QString state = "StatePage";
        const QString violations = "ViolationsPage";

        QTest::newRow("a complete act") << none << none << QStringList() << "" << "" << "normal";
        QTest::newRow("1 chairman") << none << empty("ChairManBox") << QStringList{M1} << members << "ChairManBox" << "";
        QTest::newRow("2 second member") << none << empty("Person2Box") << QStringList{M2} << members << "Person2Box" << "";
        QTest::newRow("3 third member") << none << empty("Person3Box") << QStringList{M3} << members << "Person3Box" << "";
        QTest::newRow("4 other, no undergrowth") << none << empty("OtherBoxAlt") << QStringList() << "" << "" << "";
        QTest::newRow("4 other, undergrowth kept")
            << undergrowth << empty("OtherBoxAlt") << QStringList{M4} << members << "OtherBoxAlt" << "";
        QTest::newRow("5 director") << none << empty("DirectorBox") << QStringList{M5} << members << "DirectorBox" << "";
        QTest::newRow("6 representative")
            << none << empty("UserPersonBox") << QStringList{M6} << members << "UserPersonBox" << "";
        QTest::newRow("7 power") << none << empty("PowerBox") << QStringList{M7} << members << "PowerBox" << "";
        // The comparison goes by calendar day. A power that ended on 9 May at 23:00 is outdated
        // for an act of 10 May 10:00, while one ending on 10 May at 00:00 still counts, although
        // that moment is ten hours before the act.
        QTest::newRow("8 power ended the day before")
            << none << QVariantMap{{"power", "2024-05-09 23:00:00"}} << QStringList{M8} << members << "PowerBox" << "";
        QTest::newRow("8 power ends on the act's day")
            << none << QVariantMap{{"power", "2024-05-10 00:00:00"}} << QStringList() << "" << "" << "";
        // The limit is five whole days, counted from the full time and not from the dates. Minus
        // 5.9 days is 4 May 12:24, six dates back but only five complete days, so it passes; minus
        // 6.0 fails.
        QTest::newRow("9 five whole days") << none << QVariantMap{{"notify", -5.0}} << QStringList() << "" << "" << "";
        QTest::newRow("9 six whole days")
            << none << QVariantMap{{"notify", -6.0}} << QStringList{M9} << members << "NotificationDateEdit" << "";
        QTest::newRow("9 six calendar days, later hour")
            << none << QVariantMap{{"notify", -5.9}} << QStringList() << "" << "" << "";
        // The five-day rule belongs to notification type 1, which fillValid() selects. With type 2
        // even thirty days raise no message.
        QTest::newRow("9 another means, 30 days")
            << none << QVariantMap{{"notify", -30.0}, {"NotificationTypeBox", 2}} << QStringList() << "" << "" << "";
        // A notification later than the act is accepted within the same day: plus 0.2 is 14:48 on
        // 10 May. Plus 1.0 falls on 11 May and is refused.
        QTest::newRow("10 later the same day") << none << QVariantMap{{"notify", 0.2}} << QStringList() << "" << "" << "";
        QTest::newRow("10 the next day")
            << none << QVariantMap{{"notify", 1.0}} << QStringList{M10} << members << "NotificationDateEdit" << "";
        QTest::newRow("11 condition")
            << undergrowth << empty("FRConditionBox") << QStringList{M11} << state << "FRConditionBox" << "";
        QTest::newRow("12 placement")
            << undergrowth << empty("FRPlacementBox") << QStringList{M12} << state << "FRPlacementBox" << "";
        QTest::newRow("13 reliability")
            << undergrowth << empty("FRReliabilityBox") << QStringList{M13} << state << "FRReliabilityBox" << "";
        QTest::newRow("14 measures")
            << undergrowth << empty("FRMeasuresBox") << QStringList{M14} << state << "FRMeasuresBox" << "";
        QTest::newRow("11-14 not assessed without undergrowth")
            << none
            << QVariantMap{{"empty", QStringList{"FRConditionBox", "FRPlacementBox", "FRReliabilityBox", "FRMeasuresBox"}}}
            << QStringList() << "" << "" << "";
        QTest::newRow("15 cleaning") << thinning << empty("CQCleaningBox") << QStringList{M15} << state << "CQCleaningBox"
                                     << "";
        QTest::newRow("16 stand") << thinning << empty("CQStateBox") << QStringList{M16} << state << "CQStateBox" << "";
        QTest::newRow("17 proposals") << thinning << empty("CQOfferBox") << QStringList{M17} << state << "CQOfferBox"
                                      << "";
        // Zero counts as not given, and the small value 0.1 is already enough.
        QTest::newRow("18 density 0.1") << thinning << QVariantMap{{"CQDensityEdit", 0.1}} << QStringList() << "" << ""
                                        << "";
        QTest::newRow("18 density 0") << thinning << QVariantMap{{"CQDensityEdit", 0.0}} << QStringList{M18} << state
                                      << "CQDensityEdit" << "";
        QTest::newRow("15-18 not assessed but for thinnings")
            << none << QVariantMap{{"empty", QStringList{"CQCleaningBox", "CQStateBox", "CQOfferBox"}}, {"CQDensityEdit", 0.0}}
            << QStringList() << "" << "" << "";
        // The tolerance includes its edge. With 100 planned, 110 is exactly 10 % over and passes,
        // 110.5 is 10.5 % over and fails, and 89.99 is 10.01 % under and fails on the other side.
        QTest::newRow("19 110 of 100 is within 10 %")
            << none << QVariantMap{{"VolumeBigCutEdit", 110.0}} << QStringList() << "" << "" << "normal";
        QTest::newRow("19a 110.5 of 100") << none << QVariantMap{{"VolumeBigCutEdit", 110.5}} << QStringList{M19a}
                                          << violations << "" << "red";
        // Recording the violation silences the message but leaves the colour, because the colour
        // shows the deviation itself and not whether it has been accounted for.
        QTest::newRow("19a with the illegal felling recorded")
            << none << QVariantMap{{"VolumeBigCutEdit", 110.5}, {"violations", QVariantList{6}}} << QStringList() << ""
            << "" << "red";
        QTest::newRow("19b 89.99 of 100") << none << QVariantMap{{"VolumeBigCutEdit", 89.99}} << QStringList{M19b}
                                          << violations << "" << "blue";
        QTest::newRow("19b with the shortfall recorded")
            << none << QVariantMap{{"VolumeBigCutEdit", 89.99}, {"violations", QVariantList{7}}} << QStringList() << ""
            << "" << "blue";
        QTest::newRow("19b nothing planned, 5 cut")
            << QVariantMap{{"VOLUMEBIG", 0.0}} << QVariantMap{{"VolumeBigCutEdit", 5.0}} << QStringList{M19b}
            << violations << "" << "blue";
        QTest::newRow("19 nothing planned, nothing cut")
            << QVariantMap{{"VOLUMEBIG", 0.0}} << QVariantMap{{"VolumeBigCutEdit", 0.0}} << QStringList() << "" << ""
            << "normal";
        // One thousandth is tolerated and two thousandths are not. The three rows put the
        // remainder into three different columns, so the check cannot be satisfied by looking at a
        // single one.
        QTest::newRow("20 0.001 left") << none << QVariantMap{{"VolumeBigNotFEdit", 0.001}} << QStringList() << "" << ""
                                       << "";
        QTest::newRow("20 0.002 left") << none << QVariantMap{{"VolumeFirewoodNotFEdit", 0.002}} << QStringList{M20}
                                       << violations << "" << "";
        QTest::newRow("20 with the timber left recorded")
            << none << QVariantMap{{"VolumeBushNotFEdit", 0.002}, {"violations", QVariantList{10}}} << QStringList()
            << "" << "" << "";
        QTest::newRow("21 equal areas") << none << QVariantMap{{"AreaCut", 5.0}} << QStringList() << "" << "" << "";
        // The area has no tolerance of the kind the volume has: one thousandth above the site's 5
        // is enough to fail, and equal areas pass.
        QTest::newRow("21 a larger area") << none << QVariantMap{{"AreaCut", 5.001}} << QStringList{M21} << violations
                                          << "" << "";
        QTest::newRow("21 with the boundaries recorded")
            << none << QVariantMap{{"AreaCut", 5.001}, {"violations", QVariantList{4}}} << QStringList() << "" << ""
            << "";
        // With several failures the texts come in the order of the checks, but the page shown is
        // that of the last one: the violations page for check 21, not the members page for check
        // 1.
        QTest::newRow("1 and 21 in order")
            << none << QVariantMap{{"empty", QStringList{"ChairManBox"}}, {"AreaCut", 6.0}} << QStringList{M1, M21}
            << violations << "" << "";
    }

    void checkValues()
    {
        QFETCH(QVariantMap, site);
        QFETCH(QVariantMap, input);
        QFETCH(QStringList, failed);
        QFETCH(QString, page);
        QFETCH(QString, focus);
        QFETCH(QString, colour);

        // The new power must exist before openNew() reloads the lists and before fillValid()
        // selects FPower; made later, it could not be picked in the box.
        if (input.contains("power"))
            FPower = F->power("2024-01-01 00:00:00", input.value("power").toString());
        openNew(F->site(site));
        fillValid();
        // A QVariantMap is walked in ascending key order, and capitals sort before small letters.
        // Widget names such as "VolumeBigCutEdit" are therefore applied before "violations", so
        // the numbers are in place when a violation is added.
        for (auto it = input.cbegin(); it != input.cend(); ++it) {
            const QByteArray name = it.key().toLatin1();
            if (it.key() == "empty") {
                for (const QString &box : it.value().toStringList())
                    w<LookupBox>(box.toLatin1().constData())->clearValue();
            } else if (it.key() == "notify") {
                w<DateEdit>("NotificationDateEdit")->setValue(TDateTime(ActDay.value() + it.value().toDouble()));
            } else if (it.key() == "violations") {
                for (const QVariant &type : it.value().toList())
                    addViolation(type.toInt());
            } else if (auto *box = Form->findChild<LookupBox *>(it.key())) {
                box->setKeyValue(it.value());
            } else if (auto *number = Form->findChild<NumberEdit *>(it.key())) {
                number->setValue(it.value().toDouble());
            } else {
                // "power" was dealt with above. Any other key that reaches this branch is neither
                // a special word nor a LookupBox or NumberEdit of the form, so a mistyped row
                // fails instead of passing untested.
                QVERIFY2(it.key() == "power", name.constData());
            }
        }
        Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
        // The check starts from a fixed page, so that the page compared below is the one
        // CheckValues() turned to and not a leftover of filling in the form.
        w<QTabWidget>("PageControl")->setCurrentIndex(0);
        F->messages.clear();

        const bool passed = Form->CheckValues();
        QVERIFY2(passed == failed.isEmpty(), qPrintable(F->messages.texts().join(" | ")));

        if (failed.isEmpty()) {
            QVERIFY(F->messages.messages().isEmpty());
        } else {
            // All failures arrive in a single warning. Each text is followed by "\n\r", the last
            // one too, so checks 1 and 21 together give M1, "\n\r", M21, "\n\r".
            QCOMPARE(F->messages.messages().size(), 1);
            const RecordedMessage &m = F->messages.messages().first();
            QCOMPARE(m.text, failed.join("\n\r") + "\n\r");
            QCOMPARE(m.title, QStringLiteral("Неверные данные"));
            QCOMPARE(m.kind, MsgKind::Warning);
            QCOMPARE(w<QTabWidget>("PageControl")->currentWidget()->objectName(), page);
            // The volume, timber and area checks lead to the violations page without a particular
            // field, so their rows leave the focus empty and it is not compared.
            if (!focus.isEmpty())
                QCOMPARE(Form->focusWidget() ? Form->focusWidget()->objectName() : QString(), focus);
        }
        if (!colour.isEmpty()) {
            // The normal colour is taken from the form's own palette instead of a fixed black, so
            // the test holds under any desktop theme.
            const QColor shown = w<QLabel>("VolumeDif")->palette().color(QPalette::WindowText);
            const QColor expected = colour == "red"    ? QColor(Qt::red)
                                    : colour == "blue" ? QColor(Qt::blue)
                                                       : Form->palette().color(QPalette::WindowText);
            QCOMPARE(shown, expected);
        }
    }

    void pageKeysTurnPagesAndLeaveFieldsAlone_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("step");
        // The last number is the expected page step. Ctrl+Shift+Tab is given as Key_Backtab, since
        // that is how Qt reports Tab together with Shift.
        const QList<std::tuple<const char *, Qt::Key, Qt::KeyboardModifiers, int>> keys{
            {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
            {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
            {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, 1},
            {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, -1}};
        // Five fields of different kinds times four keys give twenty rows, because each widget
        // class handles keys in its own way and might swallow the combination or change its value.
        for (const char *field : {"InspectionTypeBox", "ActDate", "VolumeBigCutEdit", "UnderGrowthEdit", "DecigionEdit"})
            for (const auto &[name, key, modifiers, step] : keys)
                QTest::addRow("%s in %s", name, field) << field << int(key) << int(modifiers) << step;
    }

    // The page keys work from every kind of field and never change its value.
    void pageKeysTurnPagesAndLeaveFieldsAlone()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, step);
        openNew(F->site({{"AREAUNDER", 1.0}}));
        fillValid();
        Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
        auto *pages = w<QTabWidget>("PageControl");
        QWidget *edit = w<QWidget>(field.toLatin1().constData());
        pages->setCurrentIndex(pages->indexOf(pages->widget(0)));
        // Only a field on the current page can take the focus, so the page that holds it is
        // searched for and opened first.
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(edit))
                pages->setCurrentIndex(i);
        const int page = pages->currentIndex();
        edit->setFocus();
        QVERIFY(edit->hasFocus());
        // The Qt user property is the one a class declares as its main value. Reading it through
        // the meta-object lets one test compare a box, a date, a number and a text without knowing
        // their types.
        const QMetaProperty user = edit->metaObject()->userProperty();
        QVERIFY(user.isValid());
        const QVariant before = user.read(edit);

        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        // Pages wrap round at both ends. Adding the count before the remainder keeps the value
        // from going negative: with three pages, stepping back from page 0 gives (0 - 1 + 3) % 3 =
        // 2.
        QCOMPARE(pages->currentIndex(), (page + step + pages->count()) % pages->count());
        QCOMPARE(user.read(edit), before);
        // The focus has to move along to the new page; otherwise the next key would go to a field
        // that is no longer visible.
        QVERIFY(pages->currentWidget()->isAncestorOf(Form->focusWidget()));
    }

    // After a new act is saved, the acts view and the sites view stand on it
    // and its site, so "Печать ..." prints the act just saved.
    void theSavedActIsTheCurrentRow()
    {
        const int cut = F->site();
        const int other = F->site();
        // Two acts of another site are stored, and both lists are then moved away from the new
        // act, so they can stand on it at the end only because the save moved them there.
        F->act(other);
        F->act(other);
        openNew(cut);
        DBModule->MainInspections->first();
        DBModule->Cuts->locate("ID_CUT", other);
        fillValid();
        const int actID = DMAct->ActID();
        w<QPushButton>("OkBtn")->click();
        QCOMPARE(Form->result(), int(QDialog::Accepted));
        QCOMPARE(DBModule->MainInspections->asInteger("ID_INSPECTION"), actID);
        QCOMPARE(DBModule->Cuts->asInteger("ID_CUT"), cut);
    }

    // A stored act whose power belongs to another representative than the one
    // shown: the box keeps the power, and the check calls it outdated.
    void aPowerOfAnotherRepresentativeIsOutdated()
    {
        const int cut = F->site();
        const int foreign = F->nextKey("POWERS", "ID_POFATTORNEY");
        // The power belongs to representative 2 while the act below names representative 1. Its
        // dates cover the whole year, so the "outdated" answer comes from the holder and not from
        // the end date.
        F->insert("POWERS", {{"ID_POFATTORNEY", foreign}, {"ID_USERPERSON", 2}, {"NUMBER", "56/2"},
                             {"DATE", "2024-01-01 00:00:00"}, {"DATE_END", "2024-12-31 00:00:00"}});
        // The remaining figures are chosen to satisfy the other checks, which is why M8 is
        // expected as the only text.
        const int actID = F->act(cut, {{"ID_CHAIRMAN", 1}, {"ID_PERSON2", 2}, {"ID_PERSON3", 3}, {"ID_DIRECTOR", 5},
                                       {"ID_USERPERSON", 1}, {"ID_POWER", foreign}, {"AREA_CUT", 5.0},
                                       {"VOLUMEBIG_CUT", 100.0}, {"VOLUME_CUT", 100.0},
                                       {"NOTIFICATION_DATE", "2024-05-08 10:00:00"}});
        F->reload();
        F->selectAct(actID);
        DMAct->OpenAct();
        Form = std::make_unique<TFormAct>();
        Form->SetValue(cut);
        Form->show();
        QVERIFY(w<LookupBox>("PowerBox")->hasValue());
        QCOMPARE(w<LookupBox>("PowerBox")->keyValue().toInt(), foreign);
        F->messages.clear();
        QVERIFY(!Form->CheckValues());
        QCOMPARE(F->messages.texts(), QStringList{M8 + "\n\r"});

        // The representative who holds it makes it valid.
        w<LookupBox>("UserPersonBox")->setKeyValue(2);
        // The power is set again after the representative has changed, in the same order as in
        // fillValid(), since the choice of powers depends on the representative.
        w<LookupBox>("PowerBox")->setKeyValue(foreign);
        F->messages.clear();
        QVERIFY2(Form->CheckValues(), qPrintable(F->messages.texts().join('|')));
    }

    void totalsFollowTheColumnsAndAreStored()
    {
        // The site's 100 of big timber comes from the fixture. All columns give 100 + 20 + 5 =
        // 125, and timber leaves the 5 out: 100 + 20 = 120.
        const int cut = F->site({{"VOLUMEMED", 20.0}, {"VOLUMEBRUSH", 5.0}});
        openNew(cut);
        QCOMPARE(w<NumberEdit>("VolumeEdit")->value(), 125.0);
        QCOMPARE(w<NumberEdit>("VolumeTimberEdit")->value(), 120.0);
        fillValid();
        w<NumberEdit>("VolumeMedCutEdit")->setValue(20);
        // Cut in all is 100 + 20 + 4.5 = 124.5, against 125 planned. The deviation is -0.5 / 125 =
        // -0.4 %, shown with a decimal comma. Firewood does not count as timber, so that total is
        // 120.
        w<NumberEdit>("VolumeFirewoodCutEdit")->setValue(4.5);
        w<NumberEdit>("VolumeBushNotFEdit")->setText("0,5"); // typed, not yet left
        QCOMPARE(w<NumberEdit>("VolumeCutEdit")->value(), 124.5);
        QCOMPARE(w<NumberEdit>("VolumeTimberCutEdit")->value(), 120.0);
        QCOMPARE(w<QLabel>("VolumeDif")->text(), QStringLiteral("-0,4%"));
        w<NumberEdit>("VolumeBushNotFEdit")->setValue(0.5);
        QCOMPARE(w<NumberEdit>("VolumeNotFEdit")->value(), 0.5);
        // Half a cubic metre left on the site is above the limit of check 20, so without violation
        // 10 the OK below would be refused.
        addViolation(10);
        const int actID = DMAct->ActID();
        w<QPushButton>("OkBtn")->click();
        QCOMPARE(Form->result(), int(QDialog::Accepted));
        const QVariantMap id{{"ID", actID}};
        QCOMPARE(F->stored("SELECT VOLUME_CUT FROM INSPECTIONS WHERE ID_INSPECTION = :ID", id).toDouble(), 124.5);
        QCOMPARE(F->stored("SELECT VOLUMETIMBER_CUT FROM INSPECTIONS WHERE ID_INSPECTION = :ID", id).toDouble(), 120.0);
        QCOMPARE(F->stored("SELECT VOLUME_NF FROM INSPECTIONS WHERE ID_INSPECTION = :ID", id).toDouble(), 0.5);
        // The remainder was entered in the bush column alone, so it appears in the overall total
        // but not in the timber total.
        QCOMPARE(F->stored("SELECT VOLUMETIMBER_NF FROM INSPECTIONS WHERE ID_INSPECTION = :ID", id).toDouble(), 0.0);
    }

    // A save by a key that leaves the focus in a number field (no focus-out)
    // checks and stores the number as typed.
    void numberTypedNotLeftIsSaved()
    {
        const int cut = F->site({{"VOLUMEMED", 20.0}, {"VOLUMEBRUSH", 5.0}});
        openNew(cut);
        fillValid();
        w<NumberEdit>("VolumeMedCutEdit")->setValue(20);
        w<NumberEdit>("VolumeFirewoodCutEdit")->setValue(4.5);
        // The violation is added before the typing, so nothing but accept() stands between the
        // uncommitted text and the save.
        addViolation(10);
        w<NumberEdit>("VolumeBushNotFEdit")->setText("0,5"); // typed, not yet left
        const int actID = DMAct->ActID();
        // accept() is called directly and no other field is focused first. The save itself has to
        // pick up the text, for check 20 as well as for the stored total.
        Form->accept();
        QCOMPARE(Form->result(), int(QDialog::Accepted));
        QCOMPARE(F->stored("SELECT VOLUME_NF FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}}).toDouble(),
                 0.5);
    }

    void assessmentGroupsFollowTheSite_data()
    {
        QTest::addColumn<QVariantMap>("site");
        QTest::addColumn<bool>("undergrowth");
        QTest::addColumn<bool>("quality");
        // Each row switches one group on at most, so a group tied to the wrong site column would
        // show up. Kind 9 enables the quality group just as kind 7 does in the check rows.
        QTest::newRow("neither") << QVariantMap{} << false << false;
        QTest::newRow("undergrowth") << QVariantMap{{"AREAUNDER", 0.5}} << true << false;
        QTest::newRow("thinning") << QVariantMap{{"ID_CUTKIND", 9}} << false << true;
    }

    void assessmentGroupsFollowTheSite()
    {
        QFETCH(QVariantMap, site);
        QFETCH(bool, undergrowth);
        QFETCH(bool, quality);
        openNew(F->site(site));
        QCOMPARE(w<LookupBox>("FRConditionBox")->isEnabled(), undergrowth);
        QCOMPARE(w<QLineEdit>("UnderGrowthEdit")->isEnabled(), undergrowth);
        QCOMPARE(w<NumberEdit>("CQDensityEdit")->isEnabled(), quality);
        QCOMPARE(w<LookupBox>("CQOfferBox")->isEnabled(), quality);
        // The site was fixed when the act was created, so in these rows it cannot be chosen again
        // from inside the dialog.
        QVERIFY(!w<QPushButton>("CutSelectBtn")->isEnabled());
    }

    // ---- The close question ------------------------------------------------

    // Letters typed into a lookup find the row by what it shows, never by its
    // key: from the start of the text, else of a word in it, in any case.
    void typingFindsByShownText_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("dropped"); // typed into the open list, taken with Enter
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key"); // 0: nothing found, the box stays empty
        QTest::addColumn<QString>("shown"); // "" : not compared

        const QString staff = QStringLiteral("ChairManBox");
        const QString rep = QStringLiteral("UserPersonBox");
        const QString power = QStringLiteral("PowerBox");
        const QString ref = QStringLiteral("NotificationTypeBox");
        QTest::newRow("staff, start of the name") << staff << false << QStringLiteral("Сор") << 6
                                                  << QStringLiteral("Сорокин Михаил Юрьевич — Лесничий");
        QTest::newRow("staff, mixed case") << staff << false << QStringLiteral("сОрОк") << 6 << QString();
        QTest::newRow("staff, a word inside the name") << staff << false << QStringLiteral("свет") << 9
                                                       << QStringLiteral("Климович Светлана Александровна — "
                                                                         "Инженер по охране леса");
        QTest::newRow("staff, the post") << staff << false << QStringLiteral("мастер") << 8 << QString();
        // Nine is the key of the employee found by "свет" above, so this row proves that keys are
        // not searched.
        QTest::newRow("staff, a key is not shown") << staff << false << QStringLiteral("9") << 0 << QString();
        QTest::newRow("staff, open list") << staff << true << QStringLiteral("нав") << 5 << QString();
        QTest::newRow("representative") << rep << false << QStringLiteral("жук") << 3
                                        << QStringLiteral("Жук Ольга Николаевна — Представитель лесопользователя");
        QTest::newRow("representative, first name in capitals") << rep << false << QStringLiteral("ДМИТ") << 9
                                                                << QString();
        QTest::newRow("representative, open list") << rep << true << QStringLiteral("рад") << 6 << QString();
        QTest::newRow("power, its number") << power << false << QStringLiteral("112") << 2 << QString();
        // The fixture's power gets its key in init(), which runs after the data rows are built.
        // The row therefore holds -1, and the test puts FPower in its place.
        QTest::newRow("power, number in other case") << power << false << QStringLiteral("t-1") << -1
                                                     << QStringLiteral("№ T-1 с 01.01.2024 по 31.12.2024");
        QTest::newRow("reference") << ref << false << QStringLiteral("тел") << 2 << QStringLiteral("Телеграмма");
        QTest::newRow("reference, second word") << ref << false << QStringLiteral("ПОЧ") << 4
                                                << QStringLiteral("Эл. почта");
    }

    void typingFindsByShownText()
    {
        QFETCH(QString, box);
        QFETCH(bool, dropped);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, shown);
        if (key < 0)
            key = FPower;
        openNew(F->site());
        auto *lookup = w<LookupBox>(box.toUtf8().constData());
        if (box == QLatin1String("PowerBox"))
            w<LookupBox>("UserPersonBox")->setKeyValue(1); // the powers of representative 1
        // The box is emptied so that a value left from opening the act cannot pass for a found
        // one.
        lookup->clearValue();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        QVERIFY(typeIntoDropDown(lookup, typed, dropped));
        if (key == 0) {
            QVERIFY(!lookup->hasValue());
            return;
        }
        QCOMPARE(lookup->keyValue().toInt(), key);
        if (!shown.isEmpty())
            QCOMPARE(lookup->currentText(), shown);
    }

    void closingANewActAsks()
    {
        openNew(F->site());
        // Of the three answers only Yes closes the window. Cancel, given by default, and No both
        // leave it open, and each attempt asks again, which makes three equal questions.
        Form->reject(); // the recorder answers with the default, Cancel
        QVERIFY(Form->isVisible());
        F->messages.answer(MsgButton::No);
        Form->reject();
        QVERIFY(Form->isVisible());
        F->messages.answer(MsgButton::Yes);
        Form->reject();
        QVERIFY(!Form->isVisible());
        QCOMPARE(F->messages.texts(), QStringList(3, "Закрыть окно без сохранения данных?"));
        QCOMPARE(F->messages.titles().first(), QStringLiteral("Подтверждение"));
        QCOMPARE(F->messages.messages().first().defaultButton, MsgButton::Cancel);
    }

    void closingAStoredActAsksOnlyWhenChanged()
    {
        const int actID = F->act(F->site(), {{"DECISION", "Акт утвердить."}});
        F->reload();
        F->selectAct(actID);
        DMAct->OpenAct();
        Form = std::make_unique<TFormAct>();
        Form->SetValue(DMAct->ActCutID());
        Form->show();
        // Nothing has been edited since SetValue(), so filling the widgets from a stored act must
        // not count as a change.
        Form->reject();
        QVERIFY(!Form->isVisible());
        QVERIFY(F->messages.messages().isEmpty());

        // The same form is shown again and one text is altered. Now the question comes, and the
        // default answer, Cancel, keeps the dialog open.
        Form->show();
        w<QPlainTextEdit>("DecigionEdit")->setPlainText("Акт не утвердить.");
        Form->reject();
        QVERIFY(Form->isVisible());
        QCOMPARE(F->messages.texts(), QStringList{"Закрыть окно без сохранения данных?"});
    }

    void yesAfterAddingAViolationKeepsWhatWasStored()
    {
        const int cut = F->site();
        openNew(cut);
        fillValid();
        const int actID = DMAct->ActID();
        {
            // The inner block ends the driver's life before the close question. The violation is
            // confirmed with its defaults, which is why kind 1 is looked for in the database
            // below.
            ModalDriver driver([](QDialog *d) { child<QPushButton>(d, "OkBtn")->click(); });
            w<QPushButton>("AddBtn")->click();
            QCOMPARE(driver.titles(), QStringList{"Нарушение"});
        }
        QVERIFY(Form->ViolationsModified());
        // Yes gives up what is still unsaved in the dialog, but the act and its violation were
        // stored when the violation was added. They survive both the closing and CancelAct(), and
        // the site stays marked as inspected.
        F->messages.answer(MsgButton::Yes);
        Form->reject();
        QVERIFY(!Form->isVisible());
        QCOMPARE(F->messages.texts(), QStringList{"Закрыть окно без сохранения данных?"});
        DMAct->CancelAct();
        QCOMPARE(F->count("SELECT COUNT(*) FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}}), 1);
        QCOMPARE(F->count("SELECT COUNT(*) FROM VIOLATIONS WHERE ID_INSPECTION = :ID AND ID_VIOLATIONTYPE = 1",
                          {{"ID", actID}}),
                 1);
        QVERIFY(F->stored("SELECT INSPECTED FROM CUTS WHERE ID_CUT = :ID", {{"ID", cut}}).toBool());
    }

    // ---- A failed save -----------------------------------------------------

    void aFailedSaveKeepsTheDialogOpenWithTheInput()
    {
        const int cut = F->site();
        openNew(cut);
        fillValid();
        w<QPlainTextEdit>("DecigionEdit")->setPlainText("Принять.");
        const int actID = DMAct->ActID();
        // Inserting into the acts table is made to fail with a given text. That text has to reach
        // the user at the end of the message, so the reason of a failed save is not lost.
        F->db().failWrites("NO_ACT", "BEFORE INSERT", "INSPECTIONS", "нет места");

        w<QPushButton>("OkBtn")->click();

        QVERIFY(Form->isVisible());
        QVERIFY(Form->result() != QDialog::Accepted);
        QCOMPARE(F->messages.texts(), QStringList{"Ошибка сохранения акта освидетельствования в БД. нет места"});
        QCOMPARE(F->count("SELECT COUNT(*) FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}}), 0);
        // The site's mark must not be set when the act was not stored, so the save counts as a
        // whole or not at all.
        QVERIFY(!F->stored("SELECT INSPECTED FROM CUTS WHERE ID_CUT = :ID", {{"ID", cut}}).toBool());
        QCOMPARE(w<QPlainTextEdit>("DecigionEdit")->toPlainText(), QStringLiteral("Принять."));

        // Once writing is allowed again, a second OK on the same dialog must succeed with the
        // input still in place and nothing typed anew.
        F->db().allowWrites("NO_ACT", "INSPECTIONS");
        w<QPushButton>("OkBtn")->click();
        QCOMPARE(Form->result(), int(QDialog::Accepted));
        QCOMPARE(F->stored("SELECT DECISION FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}}).toString(),
                 QStringLiteral("Принять."));
        QVERIFY(F->stored("SELECT INSPECTED FROM CUTS WHERE ID_CUT = :ID", {{"ID", cut}}).toBool());
    }

    // Another program holds the file while the user presses OK: the save is
    // refused with the reason, the dialog keeps the site's figures, and once
    // the file is free OK stores exactly what was typed.
    void aSaveUnderALockLeavesTheDialogAsItWas()
    {
        const int cut = F->site({{"VOLUMEBIG", 685.5}, {"VOLUMETIMBER", 685.5}, {"VOLUME", 685.5}, {"AREAUNDER", 0.5}});
        openNew(cut);
        fillValid();
        // The difference from the plan is 45.5 / 685.5, about 6.6 %. That is within the 10 %
        // tolerance, so the volume check does not stop the save before it reaches the lock.
        w<NumberEdit>("VolumeBigCutEdit")->setValue(731);
        w<QLineEdit>("UnderGrowthEdit")->setText("ель");
        const int actID = DMAct->ActID();
        RegisterHold::waitBriefly(DBModule->MainConnection);

        // The hold is taken after the form is filled and ActID() read, so the press of OK is what
        // meets the lock.
        RegisterHold other(F->db().path());
        QVERIFY(other.isHeld());
        w<QPushButton>("OkBtn")->click();
        QVERIFY(Form->isVisible());
        const QString told = "Ошибка сохранения акта освидетельствования в БД. " + RegisterHold::reason(F->db().path());
        QCOMPARE(F->messages.texts().size(), 1);
        QVERIFY2(F->messages.texts().first().startsWith(told), qPrintable(F->messages.texts().first()));
        // On a server the message may go on after the expected beginning, so the exact comparison
        // is made only for a database file.
        if (!F->db().onServer())
            QCOMPARE(F->messages.texts().first(), told);
        // A refused save must not reload or blank the form. The planned volume, the typed volume
        // and the enabled undergrowth group show that the site's data is still there.
        QCOMPARE(w<NumberEdit>("VolumeEdit")->value(), 685.5);
        QCOMPARE(w<NumberEdit>("VolumeBigCutEdit")->value(), 731.0);
        QVERIFY(w<LookupBox>("FRConditionBox")->isEnabled());
        other.release();

        F->messages.clear();
        // The messages were cleared first, so a warning from this second attempt cannot be
        // mistaken for the earlier one. Nothing is typed in between.
        w<QPushButton>("OkBtn")->click();
        QVERIFY2(F->messages.texts().isEmpty(), qPrintable(F->messages.texts().join('|')));
        QCOMPARE(Form->result(), int(QDialog::Accepted));
        const QVariantMap id{{"ID", actID}};
        QCOMPARE(F->stored("SELECT VOLUMEBIG_CUT FROM INSPECTIONS WHERE ID_INSPECTION = :ID", id).toDouble(), 731.0);
        QCOMPARE(F->stored("SELECT ID_FRCONDITION FROM INSPECTIONS WHERE ID_INSPECTION = :ID", id).toInt(), 1);
        QCOMPARE(F->stored("SELECT UNDERGROWTH FROM INSPECTIONS WHERE ID_INSPECTION = :ID", id).toString(),
                 QStringLiteral("ель"));
        QCOMPARE(F->count("SELECT COUNT(*) FROM VIOLATIONS WHERE ID_INSPECTION = :ID", id), 0);
        QVERIFY(F->stored("SELECT INSPECTED FROM CUTS WHERE ID_CUT = :ID", {{"ID", cut}}).toBool());
    }

    // ---- The violation dialog ------------------------------------------------

    void aNewViolationOpensWithItsDefaults()
    {
        openNew(F->site());
        TViolation v;
        TFormActViolationProperty dialog;
        dialog.SetValue(v);
        QCOMPARE(dialog.SelectedKind().toInt(), 1);
        QCOMPARE(child<LookupBox>(&dialog, "UnitsBox")->keyValue().toInt(), 2);
        QCOMPARE(child<NumberEdit>(&dialog, "VolumeEdit")->value(), 0.0);
        QVERIFY(child<QPlainTextEdit>(&dialog, "NoticeEdit")->toPlainText().isEmpty());
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        TViolation out;
        // Both keys are zeroed so that the values compared below must have been written by
        // GetValue() and are not the defaults of TViolation.
        out.TypeID = 0;
        out.UnitID = 0;
        dialog.GetValue(out);
        QCOMPARE(out.TypeID, 1);
        QCOMPARE(out.UnitID, 2);
        QVERIFY(F->messages.messages().isEmpty());
    }

    void aKindAlreadyInTheActIsRefused()
    {
        const int actID = F->act(F->site());
        F->violation(actID, 6);
        F->violation(actID, 2);
        F->reload();
        F->selectAct(actID);
        DMAct->OpenAct();
        TViolation v;
        // The dialog edits the violation of kind 2 while the act also holds kind 6. Choosing 6
        // would put that kind into the act twice; keeping 2 has to be allowed, although it too is
        // already in the act.
        v.TypeID = 2;
        TFormActViolationProperty dialog;
        dialog.SetValue(v);
        dialog.show();
        dialog.SelectKind(6);
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QCOMPARE(F->messages.texts(), QStringList{"Выбранное нарушение уже имеется в акте. \n\r"});
        dialog.SelectKind(2); // its own kind
        dialog.accept();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void noKindAndNoUnitAreRefused()
    {
        openNew(F->site());
        TViolation v;
        // Keys without a row leave both selections empty. The two complaints come in one message,
        // the kind before the unit, and the dialog is not accepted.
        v.TypeID = 999; // no such kind
        v.UnitID = 999;
        TFormActViolationProperty dialog;
        dialog.SetValue(v);
        dialog.accept();
        QCOMPARE(F->messages.texts(),
                 QStringList{"Нарушение не выбрано. \n\rЕдиница измерения нарушения не выбрана. \n\r"});
        QVERIFY(dialog.result() != QDialog::Accepted);
    }

    void cancelLeavesTheViolationUnchanged()
    {
        openNew(F->site());
        TViolation v;
        v.TypeID = 3;
        v.Notice = QStringLiteral("было");
        v.SetAmount(2);
        // The driver changes two fields before pressing Cancel. ActViolationPropertyShow() must
        // return false and leave the caller's violation with its old kind, notice and amount.
        ModalDriver driver([](QDialog *d) {
            child<QPlainTextEdit>(d, "NoticeEdit")->setPlainText("стало");
            child<NumberEdit>(d, "VolumeEdit")->setValue(7);
            child<QPushButton>(d, "CancelBtn")->click();
        });
        QVERIFY(!ActViolationPropertyShow(v));
        QCOMPARE(driver.count(), 1);
        QCOMPARE(v.TypeID, 3);
        QCOMPARE(v.Notice, QStringLiteral("было"));
        QCOMPARE(v.Amount(), 2.0);
    }

    void theWheelMovesTheFocusedKindList()
    {
        openNew(F->site());
        TViolation v;
        // Starting from kind 3 is meant to leave a row on either side, since the test moves one
        // below the start and then one above it.
        v.TypeID = 3;
        TFormActViolationProperty dialog;
        dialog.SetValue(v);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *list = child<QListView>(&dialog, "ViolationsList");
        list->setFocus();
        const int row = list->currentIndex().row();
        // The event goes to the viewport, where a scroll area receives its wheel events. A delta
        // of 120 is one notch, negative for turning down the list.
        auto turn = [&](int delta) {
            const QPointF at(list->viewport()->rect().center());
            QWheelEvent e(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(list->viewport(), &e);
        };
        turn(-120);
        QCOMPARE(list->currentIndex().row(), row + 1);
        // Two notches up from row + 1 end on row - 1, so each notch moves the selection by exactly
        // one row in both directions.
        turn(120);
        turn(120);
        QCOMPARE(list->currentIndex().row(), row - 1);
        // The selected kind has to follow the highlighted row: it is compared with the key the
        // model holds for that row under the edit role.
        QCOMPARE(dialog.SelectedKind().toInt(),
                 list->model()->index(row - 1, list->model()->columnCount() > 0 ? 0 : 0).data(Qt::EditRole).toInt());
    }

    // ---- ActPropertyShow ---------------------------------------------------

    void editingAStoredActThroughTheDialog()
    {
        const int cut = F->site();
        const int actID = F->act(cut, {{"ID_CHAIRMAN", 1}, {"ID_PERSON2", 2}, {"ID_PERSON3", 3}, {"ID_DIRECTOR", 5},
                                       {"ID_USERPERSON", 1}, {"ID_POWER", FPower}, {"AREA_CUT", 5.0},
                                       {"VOLUMEBIG_CUT", 100.0}, {"VOLUME_CUT", 100.0}});
        F->reload();
        F->selectAct(actID);
        // ActPropertyShow() does not return until the dialog is closed, so the driver that fills
        // it in and presses OK has to exist before the call.
        ModalDriver driver([](QDialog *d) {
            child<QPlainTextEdit>(d, "DecigionEdit")->setPlainText("Утвердить с правкой.");
            child<DateEdit>(d, "ActDate")->setValue(TDateTime::encode(2024, 5, 11, 10));
            child<QPushButton>(d, "OkBtn")->click();
        });
        // False asks for the current stored act, which is why selectAct() comes first; true, as in
        // noSiteAtAllShowsNothing(), asks for a new one. Here -1 names no site.
        QVERIFY(ActPropertyShow(false, -1));
        QCOMPARE(driver.titles(), QStringList{"Акт освидетельствования"});
        QVERIFY(F->messages.messages().isEmpty());
        QCOMPARE(F->stored("SELECT DECISION FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}}).toString(),
                 QStringLiteral("Утвердить с правкой."));
        TDataList *main = DBModule->MainInspections;
        // The acts view shows the new date at once.
        QCOMPARE(TDateTime::fromIso(main->value(main->rowOfKey(actID), main->fieldIndex("DATE")).toString()),
                 TDateTime::encode(2024, 5, 11, 10));
        // However the dialog ends, the list must not be left in editing, or the next command would
        // find an act still open.
        QVERIFY(!DBModule->Acts->isEditing());
    }

    void cancellingAStoredActDropsTheEdits()
    {
        const int actID = F->act(F->site());
        F->reload();
        F->selectAct(actID);
        // The changed text brings up the close question, and Yes lets the dialog go. The database
        // must then still hold the decision the fixture wrote.
        F->messages.answer(MsgButton::Yes);
        ModalDriver driver([](QDialog *d) {
            child<QPlainTextEdit>(d, "DecigionEdit")->setPlainText("черновик");
            child<QPushButton>(d, "CancelBtn")->click();
        });
        QVERIFY(!ActPropertyShow(false, -1));
        QCOMPARE(F->stored("SELECT DECISION FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}}).toString(),
                 QStringLiteral("Акт утвердить."));
        QVERIFY(!DBModule->Acts->isEditing());
    }

    void noSiteAtAllShowsNothing()
    {
        F->db().exec("DELETE FROM CUTS");
        F->reload();
        // No dialog is expected. If one did open, the driver would reject it, so the test would
        // fail on the count instead of hanging.
        ModalDriver driver([](QDialog *d) { d->reject(); });
        QVERIFY(!ActPropertyShow(true, -1));
        QCOMPARE(driver.count(), 0);
        QVERIFY(!DBModule->Acts->isEditing());
    }
};

// The class is declared in a source file and uses Q_OBJECT, so the moc output has to be included
// at the end of this same file, after the class.
QTEST_MAIN(TestActDialog)
#include "tst_actdialog.moc"
