/*
 * Drives the foundation value types and number helpers through Qt Test: deviation percentages and
 * tolerance verdicts, number texts, clamping setters, constructor defaults, permit dates and the
 * day-number date type. Where a test has a table, the function ending in _data fills it and its
 * partner runs once per row, fetching the columns by name, so column names and types must match on
 * both sides. Two settings are shared by the whole process: the default locale, fixed before the
 * first test, and the clock behind TDateTime, which a test may replace and cleanup() resets
 * afterwards.
 */
#include "foundation/BasicTypes.h"

#include <QLocale>
#include <QTest>
#include <cmath>

// Qt Test finds the tests through the meta-object: the private slots run in the order declared
// here, while initTestCase(), cleanup() and the _data names have a special role. A slot that is
// renamed has to be renamed together with its _data partner, or it runs without its table.
class TestBasicTypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test. Code that formats through the default QLocale then gives a
    // decimal comma on any machine, as the expected texts need.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    // Runs after each test function and each data row, even a failed one, so a clock fixed by
    // powerOnLeapDay() cannot leak into a later test.
    void cleanup() { TDateTime::setClock({}); }

    void volumeRules_data();
    void volumeRules();
    void inRangeEdges_data();
    void inRangeEdges();
    void percentStrRounding_data();
    void percentStrRounding();
    void fixedStr_data();
    void fixedStr();
    void sums_data();
    void sums();
    void clampingSetters();
    void constructorDefaults();
    void powerOnLeapDay();
    void permitDates_data();
    void permitDates();
    void cleaningOperation_data();
    void cleaningOperation();
    void dateValue();
    void damagedDateValue_data();
    void damagedDateValue();
};

// Each row checks verdict, deviation and text for the same pair of volumes. The deviation is (fact
// - plan) / plan * 100, so 250 against 199.9 gives -50.1 / 250 = -20.04 %.
void TestBasicTypes::volumeRules_data()
{
    QTest::addColumn<double>("plan");
    QTest::addColumn<double>("fact");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<bool>("inRange");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("text");

    QTest::newRow("upper bound included") << 100.0 << 110.0 << 10 << true << 10.0 << "+10,0%";
    QTest::newRow("past upper bound") << 100.0 << 110.5 << 10 << false << 10.5 << "+10,5%";
    QTest::newRow("below lower bound") << 100.0 << 89.99 << 10 << false << -10.01 << "-10,0%";
    QTest::newRow("lower bound included") << 250.0 << 200.0 << 20 << true << -20.0 << "-20,0%";
    // The text equals that of the row above while the verdict differs: the verdict has to come
    // from the unrounded volumes, not from the one decimal shown.
    QTest::newRow("past lower bound") << 250.0 << 199.9 << 20 << false << -20.04 << "-20,0%";
    QTest::newRow("wide tolerance") << 40.0 << 60.0 << 50 << true << 50.0 << "+50,0%";
    // The sign of the tolerance is ignored: -10 allows the same 90 to 110 as 10 does.
    QTest::newRow("negative tolerance") << 100.0 << 110.0 << -10 << true << 10.0 << "+10,0%";
    // With a plan of 0 there is nothing to divide by: the deviation is given as 0, and the volume
    // is in range if the actual one is 0 too.
    QTest::newRow("no plan, nothing cut") << 0.0 << 0.0 << 10 << true << 0.0 << "0,0%";
    QTest::newRow("no plan, something cut") << 0.0 << 0.1 << 10 << false << 0.0 << "0,0%";
    // Both volumes are raised to 0 first, so this becomes the "nothing cut" case rather than a
    // deviation of -80 %.
    QTest::newRow("negatives count as 0") << -5.0 << -1.0 << 10 << true << 0.0 << "0,0%";
    // 1 / 400 is 0.25 %, which a double holds exactly, so this is a true tie and tests the
    // rounding rule, not a representation error.
    QTest::newRow("half rounds away from zero") << 400.0 << 401.0 << 10 << true << 0.25 << "+0,3%";
    QTest::newRow("tiny negative shows no minus") << 100.0 << 99.96 << 10 << true << -0.04 << "0,0%";
    QTest::newRow("repeating fraction") << 3.0 << 4.0 << 50 << true << 33.333333333333 << "+33,3%";
}

void TestBasicTypes::volumeRules()
{
    QFETCH(double, plan);
    QFETCH(double, fact);
    QFETCH(int, tolerance);
    QFETCH(bool, inRange);
    QFETCH(double, percent);
    QFETCH(QString, text);

    QCOMPARE(TPercentCalculator::InRange(plan, fact, tolerance), inRange);
    // Values such as -10.01 have no exact binary form, so an absolute margin is used. On failure
    // the deviation is printed with 17 significant digits, enough to tell neighbouring doubles
    // apart.
    QVERIFY2(std::abs(TPercentCalculator::Percent(plan, fact) - percent) < 1e-9,
             qPrintable(QString::number(TPercentCalculator::Percent(plan, fact), 'g', 17)));
    QCOMPARE(TPercentCalculator::PercentStr(plan, fact), text);
}

// The bounds are tested with neighbouring doubles: near 110 the next value is about 1.4e-14 away.
// A comparison with some slack in InRange() would fail these rows.
void TestBasicTypes::inRangeEdges_data()
{
    QTest::addColumn<double>("plan");
    QTest::addColumn<double>("fact");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<bool>("inRange");

    QTest::newRow("smallest step above upper bound") << 100.0 << std::nextafter(110.0, 1e9) << 10 << false;
    QTest::newRow("smallest step below lower bound") << 100.0 << std::nextafter(90.0, 0.0) << 10 << false;
    QTest::newRow("tolerance 0, equal") << 123.4 << 123.4 << 0 << true;
    QTest::newRow("tolerance 0, a step above") << 123.4 << std::nextafter(123.4, 1e9) << 0 << false;
    QTest::newRow("tolerance 0, a step below") << 123.4 << std::nextafter(123.4, 0.0) << 0 << false;
    // Both volumes are cut to 2147483647 before the comparison, so they are equal and pass even
    // with tolerance 0.
    QTest::newRow("huge volumes count as the maximum") << 3e9 << 5e12 << 0 << true;
    QTest::newRow("maximum against more") << 2147483647.0 << 1e15 << 0 << true;
    // The plan is cut to 2147483647 and the actual volume is half of that, a deviation of -50 %
    // against an allowed 10 %.
    QTest::newRow("huge plan, actual far below") << 1e12 << 2147483647.0 * 0.5 << 10 << false;
}

void TestBasicTypes::inRangeEdges()
{
    QFETCH(double, plan);
    QFETCH(double, fact);
    QFETCH(int, tolerance);
    QFETCH(bool, inRange);
    QCOMPARE(TPercentCalculator::InRange(plan, fact, tolerance), inRange);
}

// Rows for the text alone. In the 64-bit row the plan is 2^-60, so the deviation is 2^60 * 100 =
// 115292150460684697600, well above 2^63; the whole part cannot go through a 64-bit integer.
void TestBasicTypes::percentStrRounding_data()
{
    QTest::addColumn<double>("plan");
    QTest::addColumn<double>("fact");
    QTest::addColumn<QString>("text");

    QTest::newRow("0.75 up") << 100.0 << 100.75 << "+0,8%";
    QTest::newRow("-0.25 away from zero") << 100.0 << 99.75 << "-0,3%";
    // The deviation is 0.00001 %. It rounds to zero but keeps its plus, unlike a tiny negative
    // one, which loses its minus; an exact zero has no sign at all.
    QTest::newRow("tiny positive keeps plus") << 100000.0 << 100000.01 << "+0,0%";
    QTest::newRow("exact zero") << 100.0 << 100.0 << "0,0%";
    QTest::newRow("nothing cut") << 100.0 << 0.0 << "-100,0%";
    QTest::newRow("no thousands separators") << 1.0 << 12000.0 << "+1199900,0%";
    // The actual volume is cut to 2147483647 first, so the text is (2147483647 - 1) * 100 and not
    // a number built from 1e12.
    QTest::newRow("clamped above maximum") << 1.0 << 1e12 << "+214748364600,0%";
    // 99.96 rounds up past the last tenth, so the carry must reach the whole part: 100,0 and not
    // 99,10 or 99,0.
    QTest::newRow("carry into the whole part") << 100.0 << 199.96 << "+100,0%";
    // A planned volume far below what a field can hold (a damaged file) made
    // the deviation pass the 64-bit integers, printed as "+0,0%", or overflow
    // to infinity, printed as "+0,-1%".
    QTest::newRow("deviation past 64 bits") << std::ldexp(1.0, -60) << 1.0 << "+115292150460684697600,0%";
    // 5e-324 is the smallest positive double, and dividing by it overflows. The expected digits,
    // joined from adjacent literals, are those of the largest finite double, so the result is held
    // there instead of becoming infinity.
    QTest::newRow("deviation past the doubles")
        << 5e-324 << 1.0
        << "+"
           "1797693134862315708145274237317043567980705675258449965989174768031572607800285387605895586327668781"
           "7154045895351438246423432132688946418276846754670353751698604991057655128207624549009038932894407586"
           "8508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184"
           "124858368"
           ",0%";
}

void TestBasicTypes::percentStrRounding()
{
    QFETCH(double, plan);
    QFETCH(double, fact);
    QFETCH(QString, text);
    QCOMPARE(TPercentCalculator::PercentStr(plan, fact), text);
}

// Numbers in messages and composed texts: the user's comma, no group
// separators, a fixed count of decimals.
void TestBasicTypes::fixedStr_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("comma") << 3.1 << 1 << "3,1";
    QTest::newRow("no group separator") << 12345.5 << 1 << "12345,5";
    QTest::newRow("padded") << 0.5 << 3 << "0,500";
    // 2.25 and -0.125 are exact in binary, so both are true ties. Rounding half to even would give
    // 2,2 and -0,12 here.
    QTest::newRow("half away from zero") << 2.25 << 1 << "2,3";
    QTest::newRow("negative half") << -0.125 << 2 << "-0,13";
    QTest::newRow("whole") << 7.0 << 0 << "7";
}

void TestBasicTypes::fixedStr()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(FixedStr(value, decimals), text);
}

// Timber is the sum of the first three values and the total adds the last two: 10 + 20 + 5 = 35,
// then + 3 + 2 = 40. Each value is limited to 0..2147483647 on its own; the sum is not, so two
// large ones give twice the maximum.
void TestBasicTypes::sums_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("timber");
    QTest::addColumn<double>("total");
    QTest::newRow("plain") << QList<double>{10, 20, 5, 3, 2} << 35.0 << 40.0;
    QTest::newRow("negative counts as 0") << QList<double>{10, -4, 5, 3, 2} << 15.0 << 20.0;
    QTest::newRow("all clamped above") << QList<double>{3e9, 0, 0, 3e9, 0} << 2147483647.0 << 2.0 * 2147483647.0;
}

void TestBasicTypes::sums()
{
    QFETCH(QList<double>, values);
    QFETCH(double, timber);
    QFETCH(double, total);
    TPercentCalculator calc;
    QCOMPARE(calc.Timber(), 0.0);
    // The five values are taken by position, so a row in the table must hold at least five.
    calc.SetValues(values[0], values[1], values[2], values[3], values[4]);
    QCOMPARE(calc.Timber(), timber);
    QCOMPARE(calc.Total(), total);
}

// The limits differ by type and field, so a setter cannot be swapped for another: some raise low
// values to 1, one keeps a range, others take negatives as they are.
void TestBasicTypes::clampingSetters()
{
    TPost post;
    post.SetID(0);
    QCOMPARE(post.ID(), 1);
    post.SetID(2147483647);
    QCOMPARE(post.ID(), 2147483647);

    TCustomPerson person;
    QCOMPARE(person.PostID(), 0); // a fresh object holds what the setter never gives
    person.SetID(-5);
    QCOMPARE(person.ID(), 1);
    person.SetPostID(0);
    QCOMPARE(person.PostID(), 1);
    // The company number has no lower limit here, unlike the person's own number and the post
    // number.
    person.SetCompanyID(-3);
    QCOMPARE(person.CompanyID(), -3);

    TCleaning cleaning;
    // The operation is held to 0..2: -1 becomes 0 and 7 becomes 2.
    cleaning.SetOperation(-1);
    QCOMPARE(cleaning.Operation(), 0);
    cleaning.SetOperation(7);
    QCOMPARE(cleaning.Operation(), 2);
    cleaning.SetOperation(1);
    QCOMPARE(cleaning.Operation(), 1);

    TPower power;
    power.SetID(-9);
    QCOMPARE(power.ID(), -9);
}

// Fixes the values a fresh object holds before any setter runs. They need not be values a setter
// would accept: a new TPost has ID 0, which SetID(0) turns into 1.
void TestBasicTypes::constructorDefaults()
{
    TPost post;
    QCOMPARE(post.Name, QStringLiteral("Новая должность"));
    QCOMPARE(post.ID(), 0);

    TCustomPerson custom;
    QCOMPARE(custom.ID(), 1);
    QCOMPARE(custom.CompanyID(), 0);
    QVERIFY(custom.Name.isEmpty() && custom.FamilyName.isEmpty() && custom.PatroName.isEmpty());

    TPerson person;
    QCOMPARE(person.CompanyID(), 55);
    QCOMPARE(person.PostID(), 0);

    TUserPerson rep;
    QCOMPARE(rep.CompanyID(), 1);
    QCOMPARE(rep.PostID(), 17);
    // SetDef() changes the post from 17 to 15 and fills in the name, but leaves the company at 1.
    rep.SetDef();
    QCOMPARE(rep.PostID(), 15);
    QCOMPARE(rep.Name, QStringLiteral("Иван"));
    QCOMPARE(rep.FamilyName, QStringLiteral("Иванов"));
    QCOMPARE(rep.PatroName, QStringLiteral("Иванович"));
    QCOMPARE(rep.CompanyID(), 1);

    TCleaning cleaning;
    QCOMPARE(cleaning.ID, 3);
    QCOMPARE(cleaning.Operation(), 2);

    TViolation violation;
    QCOMPARE(violation.TypeID, 1);
    QCOMPARE(violation.UnitID, 2);
    QCOMPARE(violation.Amount(), 0.0);
    QCOMPARE(violation.ID, 0);

    TUser user;
    QCOMPARE(user.ID(), 0);
    QVERIFY(user.Name.isEmpty());

    // These five defaults are what the settings file tests expect for keys that are absent: 4, 11,
    // 4, 61, 519.
    const TProgramOptions options;
    QCOMPARE(options.RegionID(), 4);
    QCOMPARE(options.DistrictID(), 11);
    QCOMPARE(options.PLHOID(), 4);
    QCOMPARE(options.ForestryID(), 61);
    QCOMPARE(options.SubForestryID(), 519);
}

// The clock must be fixed before TPower is constructed, because construction fills Date and
// DateEnd from it. The end is one year on with the time kept; 29 February 2024 has no match in
// 2025 and falls back to the 28th.
void TestBasicTypes::powerOnLeapDay()
{
    TDateTime::setClock([] { return QDateTime(QDate(2024, 2, 29), QTime(14, 30, 15)); });
    TPower power;
    QCOMPARE(power.Number, QStringLiteral("1"));
    QCOMPARE(power.UserPerson().ID(), 1);
    QCOMPARE(power.Date.toQDateTime(), QDateTime(QDate(2024, 2, 29), QTime(14, 30, 15)));
    QCOMPARE(power.DateEnd.toQDateTime(), QDateTime(QDate(2025, 2, 28), QTime(14, 30, 15)));

    TDateTime::setClock([] { return QDateTime(QDate(2023, 7, 10), QTime(8, 0)); });
    TPower ordinary;
    QCOMPARE(ordinary.DateEnd.toQDateTime(), QDateTime(QDate(2024, 7, 10), QTime(8, 0)));
}

// Cutting ends on 31 December of the permit's year. Hauling ends on 31 March of the next year when
// ForwardDateDef is set, otherwise on the same day as cutting.
void TestBasicTypes::permitDates_data()
{
    QTest::addColumn<QDate>("permit");
    QTest::addColumn<bool>("forwardDef");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("cutEnd");
    QTest::addColumn<QDate>("forwardEnd");
    QTest::newRow("May, hauling term set") << QDate(2024, 5, 17) << true << 2024 << QDate(2024, 12, 31) << QDate(2025, 3, 31);
    QTest::newRow("May, no hauling term") << QDate(2024, 5, 17) << false << 2024 << QDate(2024, 12, 31) << QDate(2024, 12, 31);
    QTest::newRow("last day of the year") << QDate(2023, 12, 31) << true << 2023 << QDate(2023, 12, 31) << QDate(2024, 3, 31);
}

void TestBasicTypes::permitDates()
{
    QFETCH(QDate, permit);
    QFETCH(bool, forwardDef);
    QFETCH(int, year);
    QFETCH(QDate, cutEnd);
    QFETCH(QDate, forwardEnd);
    TDateCreator creator;
    QVERIFY(creator.ForwardDateDef);
    // One minute before midnight, so a time of day carried over into the computed ends would show
    // up in the comparisons.
    creator.PermitDate = TDateTime::fromDateTime(permit, QTime(23, 59));
    creator.ForwardDateDef = forwardDef;
    QCOMPARE(creator.Year(), year);
    QCOMPARE(creator.CutEnd(), TDateTime::fromDate(cutEnd)); // no time of day
    QCOMPARE(creator.ForwardEnd(), TDateTime::fromDate(forwardEnd));
}

// Codes other than 0 and 1 fall to the third text. So -1 reads as "и(или)" here, although
// TCleaning::SetOperation(-1) stores 0.
void TestBasicTypes::cleaningOperation_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "и";
    QTest::newRow("1") << 1 << "или";
    QTest::newRow("2") << 2 << "и(или)";
    QTest::newRow("3") << 3 << "и(или)";
    QTest::newRow("-1") << -1 << "и(или)";
}

void TestBasicTypes::cleaningOperation()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(CleaningOperationToStr(code), text);
}

// A date is a count of days from 30 December 1899, with the time of day as the fraction: 1 January
// 1900 is 2.0 and noon adds 0.5.
void TestBasicTypes::dateValue()
{
    QCOMPARE(TDateTime().date(), QDate(1899, 12, 30));
    QCOMPARE(TDateTime::fromDate(QDate(1900, 1, 1)).value(), 2.0);
    // The calendar's ends are kept.
    QCOMPARE(TDateTime::fromDate(QDate(1, 1, 1)).toIso(), QStringLiteral("0001-01-01 00:00:00"));
    QCOMPARE(TDateTime::fromDate(QDate(9999, 12, 31)).toIso(), QStringLiteral("9999-12-31 00:00:00"));
    const TDateTime noon = TDateTime::encode(2024, 3, 30, 12, 0);
    QCOMPARE(noon.value() - std::floor(noon.value()), 0.5);
    // A day added over the spring clock change keeps the wall-clock time.
    QCOMPARE(noon.addDays(1).toQDateTime(), QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    // daysTo() counts calendar dates, not elapsed time: from noon on 30 March to 00:01 on 1 April
    // is little more than a day and a half, yet the answer is 2.
    QCOMPARE(noon.daysTo(TDateTime::encode(2024, 4, 1, 0, 1)), 2);
    QCOMPARE(TDateTime::fromIso(QStringLiteral("2024-05-17 10:20:30")).toIso(), QStringLiteral("2024-05-17 10:20:30"));
    QCOMPARE(TDateTime::fromIso(QStringLiteral("2024-05-17")), TDateTime::encode(2024, 5, 17));
    // Empty or unreadable text gives the empty date instead of an error.
    QCOMPARE(TDateTime::fromIso(QString()), TDateTime());
    QCOMPARE(TDateTime::fromIso(QStringLiteral("нет")), TDateTime());
}

// With 30 December 1899 as day 0, 1 January 0001 is -693593 and 31 December 9999 is 2958465, so
// 2958466 and -693594 lie one day outside. The first two rows exceed a 64-bit integer, to which
// such a double cannot be converted with a defined result.
void TestBasicTypes::damagedDateValue_data()
{
    QTest::addColumn<double>("days");
    QTest::newRow("beyond the integer range") << 1.0e19;
    QTest::newRow("far below it") << -9.3e18;
    QTest::newRow("past year 9999") << 2958466.0;
    QTest::newRow("before year 1") << -693595.0;
    // Found by fuzzing: read as 31 December of 1 BC, whose ISO text did not read back.
    QTest::newRow("the day before 1 January 0001") << -693594.0;
    QTest::newRow("infinity") << double(INFINITY);
    QTest::newRow("not a number") << double(NAN);
}

// A date column of a damaged file may hold any number: it reads as the empty date,
// and arithmetic on it stays defined.
void TestBasicTypes::damagedDateValue()
{
    QFETCH(double, days);
    const TDateTime d(days);
    QVERIFY(d.isEmpty());
    QCOMPARE(d.date(), QDate(1899, 12, 30));
    // The empty date counts as day 0, so 1 January 1900 is 2 days after it, and -2 the other way
    // round.
    QCOMPARE(d.daysTo(TDateTime::encode(1900, 1, 1)), 2);
    QCOMPARE(TDateTime::encode(1900, 1, 1).daysTo(d), -2);
}

// Supplies main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because a Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBasicTypes)
#include "tst_basictypes.moc"
