// The act's and the felling site's rules as plain functions: which rules an
// input fails, in order, with their pages and fields; no widget, no database.
#include "acts/ActChecks.h"
#include "cuts/CutChecks.h"

#include <QLocale>
#include <QTest>

#include <functional>

namespace {

using ActChange = std::function<void(TActCheckInput &)>;
using CutChange = std::function<void(TCutCheckInput &)>;

// An act that passes every rule: everyone chosen, notified two days before,
// 100 m³ planned and cut on a 5 ha site, no undergrowth, not a thinning.
TActCheckInput validAct()
{
    TActCheckInput in;
    in.chairman = in.person2 = in.person3 = in.otherPerson = in.director = in.userPerson = in.power = true;
    in.powerValid = true;
    in.actDate = TDateTime::encode(2024, 5, 10, 10);
    in.notified = TDateTime::encode(2024, 5, 8, 10);
    // Kind 1 is notice by hand, which the cases for rule 9 hold to five whole days; kind 2, by
    // post, allows the six days tried there.
    in.notificationKind = 1;
    in.siteArea = 5;
    in.areaCut = 5;
    in.planned = 100;
    in.cut = 100;
    // A percentage of the planned volume: with 100 planned, anything from 90 to 110 cut passes
    // rule 19.
    in.tolerance = 10;
    return in;
}

// A site that passes every rule: the permit falls in the site's year, the undergrowth takes 1 of 5
// ha, and the harvest ends before the haulage does. Each case changes only what its rule looks at.
TCutCheckInput validCut()
{
    TCutCheckInput in;
    in.permitNumber = QStringLiteral("ЛБ-0457/2026");
    in.year = 2024;
    in.permitDate = TDateTime::encode(2024, 1, 10);
    in.user = in.district = in.subForestry = true;
    in.compartment = QStringLiteral("7");
    in.stand = QStringLiteral("12");
    in.areaInHectares = true;
    in.area = 5;
    in.areaUnder = 1;
    in.cutEnd = TDateTime::encode(2024, 12, 31);
    in.forwardDateDefined = true;
    in.forwardEnd = TDateTime::encode(2025, 3, 31);
    return in;
}

// Keeps the order in which the checks reported the rules, so comparing the lists tests the order
// as well as the selection.
QStringList numbers(const TFailedRules &failed)
{
    QStringList n;
    for (const TFailedRule &r : failed)
        n << r.number;
    return n;
}

} // namespace

// Lets QTest carry the functions through its data table as QVariant values. The macro has to stand
// outside any namespace and ahead of the first use as a column type.
Q_DECLARE_METATYPE(ActChange)
Q_DECLARE_METATYPE(CutChange)

class TestChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One expected message contains "0,500"; a fixed locale keeps the decimal comma independent of
    // the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Each row holds a change to the valid act and the rule numbers it must then fail; an empty
    // list means that the changed act still passes.
    void actRules_data()
    {
        QTest::addColumn<ActChange>("change");
        QTest::addColumn<QStringList>("failed");
        QTest::newRow("a complete act") << ActChange([](TActCheckInput &) {}) << QStringList{};
        // Rule 4 is absent although otherPerson is cleared, because the valid act has no
        // undergrowth area. Rule 8 stays quiet too, as powerValid is still true.
        QTest::newRow("nobody chosen") << ActChange([](TActCheckInput &in) {
            in.chairman = in.person2 = in.person3 = in.otherPerson = in.director = in.userPerson = in.power = false;
        }) << QStringList{"1", "2", "3", "5", "6", "7"};
        QTest::newRow("4 other member only where undergrowth is kept")
            << ActChange([](TActCheckInput &in) { in.otherPerson = false; in.siteAreaUnder = 0.5; }) << QStringList{"4"};
        QTest::newRow("8 power not in force") << ActChange([](TActCheckInput &in) { in.powerValid = false; })
                                              << QStringList{"8"};
        // From 5 May 10:00 to 10 May 10:01 is five days and a minute; the odd minute does not
        // count as a sixth day.
        QTest::newRow("9 five whole days and a minute") << ActChange([](TActCheckInput &in) {
            in.notified = TDateTime::encode(2024, 5, 5, 10, 0);
            in.actDate = TDateTime::encode(2024, 5, 10, 10, 1);
        }) << QStringList{};
        // Exactly six days, 4 May 10:00 to 10 May 10:00, is the first whole day too many for kind
        // 1.
        QTest::newRow("9 six whole days by hand") << ActChange([](TActCheckInput &in) {
            in.notified = TDateTime::encode(2024, 5, 4, 10);
        }) << QStringList{"9"};
        QTest::newRow("9 six days by post") << ActChange([](TActCheckInput &in) {
            in.notified = TDateTime::encode(2024, 5, 4, 10);
            in.notificationKind = 2;
        }) << QStringList{};
        // The notice at 18:00 is later than the act at 10:00, yet it passes: rule 10 compares
        // days, not hours.
        QTest::newRow("10 notified later the same day passes") << ActChange([](TActCheckInput &in) {
            in.notified = TDateTime::encode(2024, 5, 10, 18);
        }) << QStringList{};
        QTest::newRow("10 notified the day after") << ActChange([](TActCheckInput &in) {
            in.notified = TDateTime::encode(2024, 5, 11, 9);
        }) << QStringList{"10"};
        // The single flag switches on four assessments, and the valid act has none of them filled
        // in.
        QTest::newRow("11-14 undergrowth unassessed") << ActChange([](TActCheckInput &in) { in.undergrowth = true; })
                                                      << QStringList{"11", "12", "13", "14"};
        QTest::newRow("15-18 thinning unassessed") << ActChange([](TActCheckInput &in) { in.thining = true; })
                                                   << QStringList{"15", "16", "17", "18"};
        // Rules 15 to 17 are met by the three flags, which leaves the density alone to decide rule
        // 18.
        QTest::newRow("18 density 0,1 passes") << ActChange([](TActCheckInput &in) {
            in.thining = in.cqCleaning = in.cqState = in.cqOffer = true;
            in.density = 0.1;
        }) << QStringList{};
        // The upper bound is 100 + 10 % = 110, so 110.5 is over it. The next case shows that
        // recording the violation is enough to satisfy the rule.
        QTest::newRow("19a over the tolerance") << ActChange([](TActCheckInput &in) { in.cut = 110.5; })
                                                << QStringList{"19a"};
        QTest::newRow("19a with its violation") << ActChange([](TActCheckInput &in) {
            in.cut = 110.5;
            in.violationCutOver = true;
        }) << QStringList{};
        // The lower bound is 100 - 10 % = 90 and belongs to the allowed range; 89.9 in the next
        // case does not.
        QTest::newRow("19 the bound itself passes") << ActChange([](TActCheckInput &in) { in.cut = 90; })
                                                    << QStringList{};
        QTest::newRow("19b under the tolerance") << ActChange([](TActCheckInput &in) { in.cut = 89.9; })
                                                 << QStringList{"19b"};
        // With nothing planned, a cut of 1 is reported as 19b, not as 19a, although more was cut
        // than planned.
        QTest::newRow("19b a cut site with no plan") << ActChange([](TActCheckInput &in) { in.planned = 0; in.cut = 1; })
                                                     << QStringList{"19b"};
        // Together with the next case this fixes the threshold: 0.002 is reported, 0.001 is not.
        QTest::newRow("20 timber left") << ActChange([](TActCheckInput &in) { in.notHauled = 0.002; })
                                        << QStringList{"20"};
        QTest::newRow("20 a thousandth is nothing") << ActChange([](TActCheckInput &in) { in.notHauled = 0.001; })
                                                    << QStringList{};
        // The volume tolerance does not extend to the area: 5.001 against 5 already fails.
        QTest::newRow("21 felled beyond the site") << ActChange([](TActCheckInput &in) { in.areaCut = 5.001; })
                                                   << QStringList{"21"};
    }

    // Starts from a fresh valid act for each row, so no change carries over into the next.
    void actRules()
    {
        QFETCH(ActChange, change);
        QFETCH(QStringList, failed);
        TActCheckInput in = validAct();
        change(in);
        QCOMPARE(numbers(ActChecks(in)), failed);
    }

    // Where each rule takes the user, and the one message with a figure in it.
    void actRulesPlaces()
    {
        // Breaks three rules at once: the missing chairman, the one undergrowth assessment left
        // open (frMeasures) and the timber left behind. The results are then read by index, which
        // relies on the order of the rules.
        TActCheckInput in = validAct();
        in.chairman = false;
        in.undergrowth = true;
        in.frCondition = in.frPlacement = in.frReliability = true;
        in.notHauled = 0.5;
        const TFailedRules failed = ActChecks(in);
        // A failed QCOMPARE leaves the function, so the indexes below are reached only with three
        // entries present.
        QCOMPARE(failed.size(), 3);
        QCOMPARE(failed[0], (TFailedRule{"1", "Председатель комисии не указан. ", "MembersPage", "ChairManBox"}));
        QCOMPARE(failed[1].page, QStringLiteral("StatePage"));
        QCOMPARE(failed[1].field, QStringLiteral("FRMeasuresBox"));
        // The 0.5 set above must appear with three decimals and a comma.
        QCOMPARE(failed[2].message, QStringLiteral("На лесосеке зафиксирована не вывезенная древесина, требуется "
                                                   "указать нарушение \"Не вывезенная с лесосеки древесина\" и объем "
                                                   "0,500 м.куб."));
        QCOMPARE(failed[2].page, QStringLiteral("ViolationsPage"));
        // This rule leads to a page only; no single field there can be pointed at.
        QVERIFY(failed[2].field.isEmpty());
    }

    // Built like the act's table, with changes applied to validCut().
    void cutRules_data()
    {
        QTest::addColumn<CutChange>("change");
        QTest::addColumn<QStringList>("failed");
        QTest::newRow("a complete site") << CutChange([](TCutCheckInput &) {}) << QStringList{};
        QTest::newRow("1 no permit number") << CutChange([](TCutCheckInput &in) { in.permitNumber.clear(); })
                                            << QStringList{"1"};
        QTest::newRow("2 permit of the year before passes")
            << CutChange([](TCutCheckInput &in) { in.permitDate = TDateTime::encode(2023, 12, 31); }) << QStringList{};
        // A permit of 1 January 2026 is too late for the year 2024, and it also falls after the
        // harvest's end on 31 December 2024, hence rule 8 as well.
        QTest::newRow("2 permit two years after")
            << CutChange([](TCutCheckInput &in) { in.permitDate = TDateTime::encode(2026, 1, 1); })
            << QStringList{"2", "8"};
        QTest::newRow("3-5 no user, district, subforestry") << CutChange([](TCutCheckInput &in) {
            in.user = in.district = in.subForestry = false;
        }) << QStringList{"3", "4", "5"};
        QTest::newRow("6 no stand") << CutChange([](TCutCheckInput &in) { in.stand.clear(); }) << QStringList{"6"};
        QTest::newRow("7 undergrowth larger than the site")
            << CutChange([](TCutCheckInput &in) { in.areaUnder = 5.5; }) << QStringList{"7"};
        // The same 5.5 against 5 as in the case before; with the area not in hectares the two
        // figures are not compared.
        QTest::newRow("7 counted in pieces: no area rule") << CutChange([](TCutCheckInput &in) {
            in.areaUnder = 5.5;
            in.areaInHectares = false;
        }) << QStringList{};
        QTest::newRow("8 harvest ends the day of the permit passes")
            << CutChange([](TCutCheckInput &in) { in.cutEnd = TDateTime::encode(2024, 1, 10, 8); }) << QStringList{};
        // Haulage ends on 30 December, one day before the harvest does. The next case keeps these
        // dates and only clears forwardDateDefined, which turns the rule off.
        QTest::newRow("9 haulage before harvest")
            << CutChange([](TCutCheckInput &in) { in.forwardEnd = TDateTime::encode(2024, 12, 30); })
            << QStringList{"9"};
        QTest::newRow("9 no haulage term: no rule") << CutChange([](TCutCheckInput &in) {
            in.forwardEnd = TDateTime::encode(2024, 12, 30);
            in.forwardDateDefined = false;
        }) << QStringList{};
    }

    void cutRules()
    {
        // The names given to QFETCH must match the column names in cutRules_data().
        QFETCH(CutChange, change);
        QFETCH(QStringList, failed);
        TCutCheckInput in = validCut();
        change(in);
        QCOMPARE(numbers(CutChecks(in)), failed);
    }
};

// Runs the tests under a QCoreApplication, which is enough because the rules need no widgets.
QTEST_GUILESS_MAIN(TestChecks)
#include "tst_actchecks.moc"
