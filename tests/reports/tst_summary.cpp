// The period summary: its figures against SQL of their own on the demo
// register and on a register of edge cases, the printed page read back from
// its PDF, the template's faults, the spreadsheet read back by openpyxl, and
// the window with its chart and preview.
#include "db/DBMain.h"
#include "db/Engine.h"
#include "foundation/DateTime.h"
#include "foundation/Errors.h"
#include "foundation/FileUtils.h"
#include "printing/ActPrint.h"
#include "printing/ActReport.h"
#include "reports/PeriodSummary.h"
#include "reports/SummaryReport.h"
#include "support/AppGlobals.h"
#include "support/ModalDriver.h"
#include "support/PdfText.h"
#include "support/TestDatabase.h"
#include "support/XlsxReader.h"
#include "ui/Main.h"
#include "ui/SummaryWindow.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtTest>

#include <cmath>
#include <map>

namespace {

constexpr int kForestry = 61; // the enterprise of the settings' defaults
// The filter has no field for the region, so it is handed to BuildPeriodSummary separately.
constexpr int kRegion = 4;

// Felling sites and acts around the second quarter of 2025: both ends of the
// period (the last one late in the day), the days just outside it, an act
// without violations, a site inspected twice, several kinds, sizes in
// hectares, cubic metres and pieces, a violation whose unit and one whose kind
// have no row, and a site of another enterprise.
void arrangeEdges(const TestDatabase &db)
{
    // The first name holds a semicolon and both sorts of quotes; the spreadsheet test expects it
    // back unchanged.
    db.exec("INSERT INTO USERS (ID_USER, NAME) VALUES (1, 'ООО «Лес; \"Бор\"»'), (2, 'ИП Иванов')");
    // Sites 1 and 3 share district 515 and user 1, site 2 has district 516 and user 2, so each
    // optional condition of the filter picks out a different part. Site 4 belongs to enterprise 1
    // and must stay out of every figure.
    db.exec("INSERT INTO CUTS (ID_CUT, YEAR, ID_REGION, ID_DISTRICT, ID_FORESTRY, ID_SUBFORESTRY, COMPARTMENT, STAND, "
            "CUT, ID_USER, ID_CUTKIND, ID_CUTTYPE, ID_ACCOUNTINGTYPE, ID_CLEANING, AREA, VOLUME) VALUES "
            "(1, 2024, 4, 11, 61, 515, '12', '3', 1, 1, 1, 1, 1, 3, 2.5, 100),"
            "(2, 2024, 4, 11, 61, 516, '40', '7а', 2, 2, 1, 1, 1, 3, 1.0, 50),"
            "(3, 2024, 4, 11, 61, 515, '13', '1', 1, 1, 1, 1, 1, 3, 3.0, 80),"
            "(4, 2024, 1, 1, 1, 101, '1', '1', 1, 1, 1, 1, 1, 3, 1.0, 10)");
    // Acts 1, 3, 4 and 2 fall into the quarter, in that order of days; 5 and 6 miss it by a day at
    // either end, and 7 is on the other enterprise's site. The volumes give the deviations checked
    // later: 104 cut against the site's 100 is +4,0%, 45 against 50 is -10,0%.
    db.exec("INSERT INTO INSPECTIONS (ID_INSPECTION, ID_CUT, DATE, VOLUME_CUT) VALUES "
            "(1, 1, '2025-04-01 00:00:00', 104),"
            "(2, 2, '2025-06-30 17:45:00', 45),"
            "(3, 3, '2025-05-10 00:00:00', 80),"
            "(4, 1, '2025-05-20 00:00:00', 100),"
            "(5, 2, '2025-03-31 23:59:59', 50),"
            "(6, 3, '2025-07-01 00:00:00', 80),"
            "(7, 4, '2025-05-01 00:00:00', 10)");
    // Of the quarter's seven violations five count: 1, 2, 3, 4 and 5. Number 6 has unit 99 and
    // number 7 has kind 99, which the expected figures leave out. Number 3 is in unit 3 (pieces),
    // so it counts as a case but adds to neither size column.
    db.exec("INSERT INTO VIOLATIONS (ID_VIOLATION, ID_INSPECTION, ID_VIOLATIONTYPE, NOTICE, VOLUME, ID_UNIT) VALUES "
            "(1, 1, 6, '', 3.5, 2), (2, 1, 1, '', 0.25, 1), (3, 1, 1, '', 2, 3),"
            "(4, 2, 10, '', 1.5, 2),"
            "(5, 4, 6, '', 2.0, 2), (6, 4, 2, '', 9, 99), (7, 4, 99, '', 9, 2),"
            "(8, 5, 6, '', 1, 2), (9, 6, 1, '', 1, 1), (10, 7, 6, '', 1, 2)");
}

// A connection of the test's own to a register (a file or a server database).
class Connection
{
public:
    // The object's address makes the connection's name, so two of these living at once cannot
    // share one.
    explicit Connection(const QString &location) : FName(QStringLiteral("summary-%1").arg(quintptr(this)))
    {
        QSqlDatabase db = AddRegisterConnection(location, FName);
        db.open();
    }
    // Qt wants no handle or query left on a connection when it is removed. Handles from db() and
    // queries made on them must therefore be gone before this object is.
    ~Connection() { QSqlDatabase::removeDatabase(FName); }
    QSqlDatabase db() const { return QSqlDatabase::database(FName); }

private:
    QString FName;
};

// The same figures by SQL of the test's own: implicit joins, the day compared
// as text, the optional conditions added only when chosen.
struct Expected {
    // Filled by bySql. The map keeps the kinds in ascending key order, which lets figuresMatchSql
    // walk it side by side with the summary's own list.
    int sites = 0;
    QList<int> acts;
    std::map<int, std::array<double, 3>> kinds; // cases, hectares, cubic metres
};

Expected bySql(const QSqlDatabase &db, const TSummaryFilter &f)
{
    // Only the first ten characters of a date count, so '2025-06-30 17:45:00' is compared as
    // '2025-06-30' and still belongs to a period ending on that day.
    QString where = "I.ID_CUT = C.ID_CUT AND substr(I.DATE, 1, 10) >= :F AND substr(I.DATE, 1, 10) <= :T "
                    "AND C.ID_FORESTRY = :FO";
    // Zero stands for every district, and likewise for every user below. The keys are integers, so
    // they can be put into the text directly.
    if (f.SubForestryID)
        where += " AND C.ID_SUBFORESTRY = " + QString::number(f.SubForestryID);
    if (f.UserID)
        where += " AND C.ID_USER = " + QString::number(f.UserID);
    const auto run = [&](const QString &sql) {
        QSqlQuery q(db);
        q.prepare(sql);
        q.bindValue(":F", f.From.toString(Qt::ISODate));
        q.bindValue(":T", f.To.toString(Qt::ISODate));
        q.bindValue(":FO", f.ForestryID);
        // A plain function cannot fail the test by QVERIFY, so a broken statement stops the
        // program instead of passing for an empty result.
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
        return q;
    };
    Expected e;
    // Counts sites, not acts: site 1 is inspected twice in the quarter, so its four acts give
    // three sites.
    QSqlQuery sites = run("SELECT COUNT(DISTINCT I.ID_CUT) FROM INSPECTIONS I, CUTS C WHERE " + where);
    sites.next();
    e.sites = sites.value(0).toInt();
    // Acts of one day are ordered by key, whatever their time of day; the test compares the
    // sequence as well as the set.
    QSqlQuery acts = run("SELECT I.ID_INSPECTION FROM INSPECTIONS I, CUTS C WHERE " + where +
                         " ORDER BY substr(I.DATE, 1, 10), I.ID_INSPECTION");
    while (acts.next())
        e.acts << acts.value(0).toInt();
    // TOTAL gives 0.0 where SUM would give NULL, so a kind without any size in hectares or cubic
    // metres still has a number. The joins to VIOLATIONTYPES and UNITS drop a violation whose kind
    // or unit has no row.
    QSqlQuery kinds = run("SELECT V.ID_VIOLATIONTYPE, COUNT(*), TOTAL(CASE WHEN V.ID_UNIT = 1 THEN V.VOLUME END), "
                          "TOTAL(CASE WHEN V.ID_UNIT = 2 THEN V.VOLUME END) "
                          "FROM VIOLATIONS V, INSPECTIONS I, CUTS C, VIOLATIONTYPES T, UNITS N "
                          "WHERE V.ID_INSPECTION = I.ID_INSPECTION AND T.ID_VIOLATION = V.ID_VIOLATIONTYPE "
                          "AND N.ID_UNIT = V.ID_UNIT AND " + where + " GROUP BY V.ID_VIOLATIONTYPE");
    while (kinds.next())
        e.kinds[kinds.value(0).toInt()] = {kinds.value(1).toDouble(), kinds.value(2).toDouble(),
                                           kinds.value(3).toDouble()};
    return e;
}

// Gives an empty string when the template cannot be opened; printedPage checks for that before it
// uses the text.
QString sourceTemplate()
{
    QFile file(QStringLiteral(GLADEMARK_REPORTS_TEMPLATE));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Text read back from a PDF may have blanks and line ends wherever the layout put them. With all
// of them removed, a table row can be looked up as one run of characters.
QString withoutBlanks(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

// The connection is closed when this returns, so the summary has to carry all its data by itself.
TPeriodSummary edgesSummary(const TestDatabase &db, const TSummaryFilter &f)
{
    Connection c(db.path());
    return BuildPeriodSummary(c.db(), f, kRegion);
}

// The two zeros leave district and user open. On the edge register this filter gives 3 sites, 4
// acts and 5 cases.
const TSummaryFilter kQuarter{QDate(2025, 4, 1), QDate(2025, 6, 30), kForestry, 0, 0};

} // namespace

// Lets a whole filter be a column of test data, as serverFiguresEqualTheFiles_data uses it.
Q_DECLARE_METATYPE(TSummaryFilter)

class TestSummary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected texts have decimal commas. Setting the default locale before the first test
    // keeps whatever is formatted by it independent of the machine's own settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void figuresMatchSql_data();
    void figuresMatchSql();
    void edgeFigures();
    void serverFiguresEqualTheFiles_data();
    void serverFiguresEqualTheFiles();
    void quarterOfDay_data();
    void quarterOfDay();
    void printedPage();
    void templateFaults_data();
    void templateFaults();
    void longListKeepsTablesShort();
    void longListPrintsRowsWhole();
    void spreadsheet();
    void window();
    void windowFromMenu();
};

void TestSummary::figuresMatchSql_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("district");
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("sites"); // known for the edge register, -1 for the demo's
    QTest::addColumn<int>("acts");
    QTest::addColumn<int>("cases");

    // The demo rows that follow the calendar are worked out from today, so their figures cannot be
    // written down here; they are checked against bySql alone.
    const QDate today = QDate::currentDate();
    QTest::newRow("demo, whole register") << true << QDate(2000, 1, 1) << QDate(2100, 12, 31) << 0 << 0 << -1 << -1 << -1;
    QTest::newRow("demo, this year") << true << QDate(today.year(), 1, 1) << QDate(today.year(), 12, 31) << 0 << 0 << -1
                                     << -1 << -1;
    QTest::newRow("demo, last 90 days, one district") << true << today.addDays(-90) << today << 519 << 0 << -1 << -1 << -1;
    QTest::newRow("demo, one forest user") << true << QDate(2000, 1, 1) << QDate(2100, 12, 31) << 0 << 1 << -1 << -1 << -1;
    // Acts 1 to 4 on sites 1, 2 and 3. The next two rows shrink the period to one of its end days:
    // act 1 with its three cases, then act 2, dated 17:45, with one.
    QTest::newRow("edges, the quarter") << false << QDate(2025, 4, 1) << QDate(2025, 6, 30) << 0 << 0 << 3 << 4 << 5;
    QTest::newRow("edges, its first day only") << false << QDate(2025, 4, 1) << QDate(2025, 4, 1) << 0 << 0 << 1 << 1 << 3;
    QTest::newRow("edges, its last day only") << false << QDate(2025, 6, 30) << QDate(2025, 6, 30) << 0 << 0 << 1 << 1 << 1;
    // District 515 has sites 1 and 3 with acts 1, 3 and 4; act 1 brings three cases, act 4 one,
    // act 3 none.
    QTest::newRow("edges, one district") << false << QDate(2025, 4, 1) << QDate(2025, 6, 30) << 515 << 0 << 2 << 3 << 4;
    // No site at all: the percentages must come out as 0 instead of a division by zero.
    QTest::newRow("edges, a district with no sites") << false << QDate(2025, 4, 1) << QDate(2025, 6, 30) << 517 << 0 << 0
                                                     << 0 << 0;
    QTest::newRow("edges, one forest user") << false << QDate(2025, 4, 1) << QDate(2025, 6, 30) << 0 << 2 << 1 << 1 << 1;
    // The whole year takes in acts 5 and 6 with a case each, which makes 6 acts and 7 cases, while
    // the sites remain 3.
    QTest::newRow("edges, a year") << false << QDate(2025, 1, 1) << QDate(2025, 12, 31) << 0 << 0 << 3 << 6 << 7;
}

void TestSummary::figuresMatchSql()
{
    QFETCH(bool, demo);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, district);
    QFETCH(int, user);
    QFETCH(int, sites);
    QFETCH(int, acts);
    QFETCH(int, cases);

    // Every data row gets a new register; the demo one comes filled, the other is filled by
    // arrangeEdges.
    TestDatabase db(demo);
    if (!demo)
        arrangeEdges(db);
    const TSummaryFilter filter{from, to, kForestry, district, user};
    Connection c(db.path());
    const TPeriodSummary s = BuildPeriodSummary(c.db(), filter, kRegion);
    const Expected e = bySql(c.db(), filter);

    // The 90-day row is let off because the period moves with today and may hold no violations.
    // The edge rows are held to written figures first, so a mistake shared by the summary and
    // bySql would still show.
    if (demo) // the demo register must give the comparison something to compare
        QVERIFY(QTest::currentDataTag() == QByteArray("demo, last 90 days, one district") || s.Total.Cases > 0);
    else {
        QCOMPARE(s.Sites, sites);
        QCOMPARE(s.Acts.size(), acts);
        QCOMPARE(s.Total.Cases, cases);
    }
    QCOMPARE(s.Sites, e.sites);
    QList<int> ids;
    for (const TSummaryAct &a : s.Acts)
        ids << a.ActID;
    QCOMPARE(ids, e.acts);

    // The sizes must agree before the loop: it steps through the expected map without testing for
    // its end, and this check leaves the test when the summary has more kinds.
    QCOMPARE(s.Kinds.size(), int(e.kinds.size()));
    int total = 0;
    double area = 0, volume = 0;
    auto expected = e.kinds.begin();
    for (const TSummaryKind &k : s.Kinds) {
        // Comparing keys pairwise also requires the summary's kinds to be in ascending key order.
        QCOMPARE(k.KindID, expected->first);
        QCOMPARE(k.Cases, int(expected->second[0]));
        QVERIFY2(std::abs(k.Area - expected->second[1]) < 1e-9, qPrintable(k.Name));
        QVERIFY2(std::abs(k.Volume - expected->second[2]) < 1e-9, qPrintable(k.Name));
        // The percentage is cases per hundred inspected sites, not a share of all cases. Two cases
        // on three sites give 66.7, and the total may pass 100: five cases on three sites give
        // 166.7.
        QVERIFY(std::abs(k.Percent - (e.sites ? k.Cases * 100.0 / e.sites : 0.0)) < 1e-9);
        total += k.Cases;
        area += expected->second[1];
        volume += expected->second[2];
        ++expected;
    }
    QCOMPARE(s.Total.Cases, total);
    QVERIFY(std::abs(s.Total.Area - area) < 1e-9);
    QVERIFY(std::abs(s.Total.Volume - volume) < 1e-9);
    QVERIFY(std::abs(s.Total.Percent - (e.sites ? total * 100.0 / e.sites : 0.0)) < 1e-9);

    // Every act falls into its month; the months cover the period.
    int monthActs = 0;
    // Sums over the months must equal the figures of the whole period, so an act counted in two
    // months or in none is noticed unless the errors cancel out.
    int monthViolations = 0;
    for (const TSummaryMonth &m : s.Months) {
        monthActs += m.Acts;
        monthViolations += m.Violations;
    }
    QCOMPARE(monthActs, int(e.acts.size()));
    QCOMPARE(monthViolations, total);
    // Months are named by their first day and reach both ends of the period even when nothing
    // happened there: the year row begins with January although its first act is of 31 March.
    QCOMPARE(s.Months.first().Month, QDate(from.year(), from.month(), 1));
    QCOMPARE(s.Months.last().Month, QDate(to.year(), to.month(), 1));
}

void TestSummary::edgeFigures()
{
    TestDatabase db;
    arrangeEdges(db);
    const TPeriodSummary s = edgesSummary(db, kQuarter);
    QCOMPARE(s.Region, QStringLiteral("Минская"));
    QCOMPARE(s.Forestry, QStringLiteral("ГОЛХУ «Вилейский опытный лесхоз»"));
    // A district or user left at zero is shown by the word for "all" instead of a name.
    QCOMPARE(s.SubForestry, QStringLiteral("все"));
    QCOMPARE(s.User, QStringLiteral("все"));
    // The table as shown: kinds by key, then the total; sizes to the column of their unit.
    const QList<QStringList> table = SummaryKindTable(s);
    // One row of titles, three kinds and the total. Kinds 1, 6 and 10 stand in that order.
    QCOMPARE(table.size(), 5);
    // Kind 1 has two cases, 0.25 ha and 2 pieces. The pieces have no column here, so only the
    // count shows them.
    QCOMPARE(table[1], (QStringList{"Повреждение деревьев, не предназначенных для рубки", "2", "66,7", "0,250", "0,000"}));
    // Violations 1 and 5 from two different acts of site 1: 3.5 and 2.0 make 5.5 cubic metres.
    QCOMPARE(table[2], (QStringList{"Незаконная рубка", "2", "66,7", "0,000", "5,500"}));
    QCOMPARE(table[3], (QStringList{"Не вывезенная с лесосеки древесина", "1", "33,3", "0,000", "1,500"}));
    QCOMPARE(table[4], (QStringList{"Итого", "5", "166,7", "0,250", "7,000"}));
    // An act without violations is listed; an act's violations with their sizes and units.
    QCOMPARE(s.Acts[0].ActID, 1);
    const QStringList first = SummaryActRow(s.Acts[0]);
    QCOMPARE(first[1], QStringLiteral("01.04.2025"));
    // The deviation is taken against the site's volume: (104 - 100) / 100, with the sign written
    // out for a surplus too.
    QCOMPARE(first[10], QStringLiteral("+4,0%"));
    // An act's violations follow their own keys 1, 2, 3, not the order of kinds, and here the
    // pieces do appear with their unit.
    QCOMPARE(first[11], QStringLiteral("Незаконная рубка — 3,500 куб. м; Повреждение деревьев, не предназначенных для "
                                       "рубки — 0,250 га; Повреждение деревьев, не предназначенных для рубки — 2,000 шт."));
    QCOMPARE(SummaryActRow(s.Acts[1]).value(11), QString()); // act 3, none
    QCOMPARE(s.Acts[1].ActID, 3);
    // The fourth in order of days is act 2 of 30 June: (45 - 50) / 50.
    QCOMPARE(SummaryActRow(s.Acts[3]).value(10), QStringLiteral("-10,0%"));
}

// The summary's statements run on the server too (dates kept as text there):
// the same register gives the same heading, table, acts and months.
void TestSummary::serverFiguresEqualTheFiles_data()
{
    QTest::addColumn<TSummaryFilter>("filter");
    QTest::newRow("the quarter") << kQuarter;
    // The only act of that day has a time of 17:45, so the server too must compare the day and not
    // the full text.
    QTest::newRow("its last day only") << TSummaryFilter{QDate(2025, 6, 30), QDate(2025, 6, 30), kForestry, 0, 0};
    // Sets both optional conditions at once, over a period that also takes in act 6 of 1 July.
    QTest::newRow("one district, one user") << TSummaryFilter{QDate(2025, 1, 1), QDate(2025, 12, 31), kForestry, 515, 1};
}

void TestSummary::serverFiguresEqualTheFiles()
{
    QFETCH(TSummaryFilter, filter);
    // Turns a summary into lines of text, so that one comparison covers heading, kinds, acts and
    // months and points to the first line that differs.
    const auto shown = [](const TPeriodSummary &s) {
        QStringList lines{s.Region, s.Forestry, s.SubForestry, s.User, QString::number(s.Sites)};
        for (const QStringList &row : SummaryKindTable(s))
            lines << row.join(QLatin1Char('|'));
        for (const TSummaryAct &a : s.Acts)
            lines << SummaryActRow(a).join(QLatin1Char('|'));
        for (const TSummaryMonth &m : s.Months)
            lines << QStringLiteral("%1 %2 %3").arg(m.Month.toString(Qt::ISODate)).arg(m.Acts).arg(m.Violations);
        return lines;
    };
    // The file's answer is the reference. Both registers are filled by the same statements and
    // read by the same code; only the engine differs.
    TestDatabase file;
    arrangeEdges(file);
    const QStringList expected = shown(edgesSummary(file, filter));
    QVERIFY(expected.size() > 6);
    TestDatabase server(false, TestEngine::Server);
    arrangeEdges(server);
    QCOMPARE(shown(edgesSummary(server, filter)), expected);
}

void TestSummary::quarterOfDay_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::newRow("first day") << QDate(2025, 1, 1) << QDate(2025, 1, 1) << QDate(2025, 3, 31);
    QTest::newRow("middle") << QDate(2025, 5, 17) << QDate(2025, 4, 1) << QDate(2025, 6, 30);
    QTest::newRow("last day") << QDate(2025, 9, 30) << QDate(2025, 7, 1) << QDate(2025, 9, 30);
    // The last quarter must end in its own year, although the month after it belongs to the next.
    QTest::newRow("december") << QDate(2024, 12, 31) << QDate(2024, 10, 1) << QDate(2024, 12, 31);
}

void TestSummary::quarterOfDay()
{
    QFETCH(QDate, day);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QCOMPARE(QuarterStart(day), start);
    QCOMPARE(QuarterEnd(day), end);
}

void TestSummary::printedPage()
{
    TestDatabase db;
    arrangeEdges(db);
    const TPeriodSummary s = edgesSummary(db, kQuarter);
    const QString templ = sourceTemplate();
    // Without this an unreadable template would show up only as missing text further down.
    QVERIFY(!templ.isEmpty());
    std::unique_ptr<QTextDocument> document = SummaryDocument(templ, s);
    QCOMPARE(document->metaInformation(QTextDocument::DocumentTitle),
             QStringLiteral("Сводная ведомость нарушений за 01.04.2025–30.06.2025"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("svod.pdf");
    WriteActPdf(*document, pdf);
    const QString text = PdfText(pdf);
    // The unbroken text serves the search for whole rows; the original is kept because its form
    // feeds mark the page ends.
    const QString flat = withoutBlanks(text);
    // Table rows run together here: "Незаконнаярубка266,7" is the kind, 2 cases and 66,7 percent,
    // and "Итого5166,70,2507,000" is the total with 5, 166,7, 0,250 and 7,000.
    for (const QString &expected :
         {QStringLiteral("СВОДНАЯВЕДОМОСТЬНАРУШЕНИЙ"), QStringLiteral("запериодс01.04.2025по30.06.2025"),
          QStringLiteral("ОбластьМинская"), QStringLiteral("ЛесхозГОЛХУ«Вилейскийопытныйлесхоз»"),
          QStringLiteral("Лесничествовсе"), QStringLiteral("Всегообследовано3лесосек"),
          QStringLiteral("Незаконнаярубка266,7"), QStringLiteral("Итого5166,70,2507,000"),
          QStringLiteral("Переченьактовосвидетельствованиязапериодс01.04.2025по30.06.2025")})
        QVERIFY2(flat.contains(expected), qPrintable(expected + "\n---\n" + text));
    // The acts begin on a page of their own.
    QVERIFY(text.contains('\f'));
    // The total must still be on the first page, and the second must open with the title of the
    // acts' list.
    QVERIFY(text.section('\f', 0, 0).contains(QStringLiteral("Итого")));
    QVERIFY2(text.section(QChar(0x0c), 1, 1).trimmed().startsWith(QStringLiteral("Перечень актов")), qPrintable(text));
}

void TestSummary::templateFaults_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("message");
    QTest::newRow("a kind's column outside its section")
        << "<p>{{SITES}}</p>\n<p>{{VIOL_NAME}}</p>"
        << "Ошибка в шаблоне отчета: поле вида нарушения «VIOL_NAME» в строке 2 стоит вне секции {{#KINDS}}.";
    QTest::newRow("the acts as a value") << "{{ACTS}}"
                                         << "Ошибка в шаблоне отчета: список актов {{ACTS}} в строке 1 печатается "
                                            "только секцией {{#ACTS}}...{{/ACTS}}.";
    QTest::newRow("an act's field in the kinds") << "{{#KINDS}}{{DEVIATION}}{{/KINDS}}"
                                                 << "Ошибка в шаблоне отчета: поле акта «DEVIATION» в строке 1 стоит "
                                                    "вне секции {{#ACTS}}.";
    // A field of the printed act is not one of the summary's, so it is reported as unknown rather
    // than as misplaced.
    QTest::newRow("the act's print record") << "{{DIRECTORNAME}}"
                                            << "Ошибка в шаблоне отчета: неизвестное поле «DIRECTORNAME» в строке 1.";
}

void TestSummary::templateFaults()
{
    QFETCH(QString, templ);
    QFETCH(QString, message);
    TestDatabase db;
    arrangeEdges(db);
    const TPeriodSummary s = edgesSummary(db, kQuarter);
    try {
        RenderSummaryHtml(templ, s);
        // Reached only if the template was accepted. An AppError goes to the handler below, where
        // its whole text, field name and line number included, is compared.
        QFAIL("the template was taken");
    } catch (const AppError &e) {
        QCOMPARE(ErrorText(e), message);
    }
}

void TestSummary::longListKeepsTablesShort()
{
    // 100 acts: the list goes on in a new table every 40 rows, each with its titles.
    TestDatabase db;
    arrangeEdges(db);
    // Adds 97 acts without violations to the quarter's four. The 101 rows make tables of 40, 40
    // and 21.
    for (int i = 100; i < 197; ++i)
        db.exec("INSERT INTO INSPECTIONS (ID_INSPECTION, ID_CUT, DATE) VALUES (:I, 3, '2025-05-11 00:00:00')",
                {{"I", i}});
    const TPeriodSummary s = edgesSummary(db, kQuarter);
    QCOMPARE(s.Acts.size(), 101);
    const QString html = RenderSummaryHtml(sourceTemplate(), s);
    QCOMPARE(html.count(QStringLiteral("<table class=\"grid acts\"")), 3);
    QCOMPARE(html.count(QStringLiteral("Нарушения (размер, ед. изм.)")), 3);
    // The last row's number occurs once: numbering runs on through the three tables instead of
    // starting again in each.
    QCOMPARE(html.count(QStringLiteral("<td class=\"num\">101</td>")), 1);
}

void TestSummary::longListPrintsRowsWhole()
{
    // Enough acts of several lines each for many pages, so that rows fall on
    // page ends, long tables come into the pager's window in parts and the
    // window starts again many times. Each act's last violation has a size of
    // its own ("<act>,375"), printed at the foot of its row's last column.
    TestDatabase db;
    arrangeEdges(db);
    constexpr int kFirst = 100; // sizes under a thousand: no digit grouping
    constexpr int kActs = 260;
    for (int i = kFirst; i < kFirst + kActs; ++i) {
        db.exec("INSERT INTO INSPECTIONS (ID_INSPECTION, ID_CUT, DATE) VALUES (:I, 3, '2025-05-11 00:00:00')",
                {{"I", i}});
        // Every few acts a longer row.
        const int violations = 2 + i % 4;
        // With at most five violations, key i * 10 + v cannot meet that of another act: act 100
        // takes 1001 and 1002, act 101 starts at 1011. Act 103 gets sizes 103.01 to 103.04 and
        // then 103.375, so only its last violation prints as "103,375".
        for (int v = 1; v <= violations; ++v)
            db.exec("INSERT INTO VIOLATIONS (ID_VIOLATION, ID_INSPECTION, ID_VIOLATIONTYPE, NOTICE, VOLUME, ID_UNIT) "
                    "VALUES (:V, :I, 6, '', :S, 2)",
                    {{"V", i * 10 + v}, {"I", i}, {"S", i + (v == violations ? 0.375 : 0.01 * v)}});
    }
    const TPeriodSummary s = edgesSummary(db, kQuarter);
    QCOMPARE(s.Acts.size(), kActs + 4);
    std::unique_ptr<QTextDocument> document = SummaryDocument(sourceTemplate(), s);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("svod.pdf");
    WriteActPdf(*document, pdf);
    // A form feed after the last page would otherwise leave an empty page in the list.
    const QStringList pages = PdfText(pdf).split('\f', Qt::SkipEmptyParts);
    QVERIFY2(pages.size() > 5, qPrintable(pages.join("\n----\n")));
    // About twenty rows a page: a page per act, or a blank page, is wrong.
    QVERIFY2(pages.size() < kActs / 8, qPrintable(QString::number(pages.size())));

    QList<int> actsOnPage(pages.size());
    for (int i = kFirst; i < kFirst + kActs; ++i) {
        // The look-ahead keeps number 100 from being found in a longer one such as 1001. In the
        // next expression the look-behind does the same for digits standing before a size.
        const QRegularExpression number(QString("№\\s*%1(?![0-9])").arg(i));
        const QRegularExpression last(QString("(?<![0-9])%1,375(?![0-9])").arg(i));
        int numberPage = -1;
        int lastPage = -1;
        for (int p = 0; p < pages.size(); ++p) {
            const int numbers = int(pages[p].count(number));
            const int lasts = int(pages[p].count(last));
            // Twice on one page would mean that a row had been printed again after a restart of
            // the pager's window.
            QVERIFY2(numbers <= 1 && lasts <= 1, qPrintable(QString("act %1 twice on page %2:\n%3").arg(i).arg(p + 1).arg(pages[p])));
            if (numbers) {
                QVERIFY2(numberPage < 0, qPrintable(QString("act %1 on pages %2 and %3").arg(i).arg(numberPage + 1).arg(p + 1)));
                numberPage = p;
            }
            if (lasts) {
                QVERIFY2(lastPage < 0, qPrintable(QString("act %1's violations on two pages").arg(i)));
                lastPage = p;
            }
        }
        // Index 0 is the page with the table of kinds, so an act found there is as wrong as one
        // not found at all, which leaves -1.
        QVERIFY2(numberPage > 0, qPrintable(QString("act %1 not on the list's pages").arg(i)));
        // The number stands in the row and the ",375" size at its foot; both on one page means
        // that the row was not cut by a page end.
        QVERIFY2(lastPage == numberPage, qPrintable(QString("act %1 begins on page %2 and ends on page %3")
                                                        .arg(i).arg(numberPage + 1).arg(lastPage + 1)));
        ++actsOnPage[numberPage];
    }
    // Every page of the list has acts under the repeated titles; the acts come in order.
    for (int p = 1; p < pages.size(); ++p) {
        QVERIFY2(pages[p].contains(QStringLiteral("№ п/п")), qPrintable(pages[p]));
        // Only the added acts are counted in actsOnPage. The list's first page is let off: acts 1
        // and 3 of the edge register are dated earlier and come before the added ones.
        QVERIFY2(actsOnPage[p] > 0 || p == 1, qPrintable(QString("page %1 has no act:\n%2").arg(p + 1).arg(pages[p])));
    }
    const QString all = pages.join('\f');
    qsizetype at = 0;
    for (int i = kFirst; i < kFirst + kActs; ++i) {
        // The search starts from the previous act's place. An act printed earlier than that, or
        // not at all, gives -1 and fails the check; all the added acts share a day, so their keys
        // set the order.
        const qsizetype next = all.indexOf(QRegularExpression(QString("№\\s*%1(?![0-9])").arg(i)), at);
        QVERIFY2(next > at, qPrintable(QString("act %1 out of order").arg(i)));
        at = next;
    }
}

void TestSummary::spreadsheet()
{
    TestDatabase db;
    arrangeEdges(db);
    const TPeriodSummary s = edgesSummary(db, kQuarter);
    QTemporaryDir dir;
    const QString file = dir.filePath("svod.xlsx");
    WriteSummaryXlsx(s, file);
    const QJsonObject book = ReadXlsx(file);
    // The reader reports its own failure under "error"; checked first, it gives the reason instead
    // of a wrong count of sheets.
    QVERIFY2(!book.contains("error"), qPrintable(book.value("error").toString()));
    const QJsonArray sheets = book.value("sheets").toArray();
    QCOMPARE(sheets.size(), 3);
    QCOMPARE(sheets[0].toObject().value("name").toString(), QStringLiteral("Сводная ведомость"));
    // Freezing at A2 keeps the row of titles in view while the rest scrolls.
    QCOMPARE(sheets[0].toObject().value("freeze").toString(), QStringLiteral("A2"));

    const QJsonArray kinds = XlsxRows(book, QStringLiteral("Сводная ведомость"));
    QCOMPARE(kinds.size(), 5);
    const QJsonArray titles = kinds[0].toArray();
    QCOMPARE(titles[0].toObject().value("value").toString(), QStringLiteral("Вид нарушения"));
    QVERIFY(titles[0].toObject().value("bold").toBool());
    // Row 0 holds the titles and row 1 kind 1, so kind 6 is at index 2.
    const QJsonArray illegal = kinds[2].toArray();
    QCOMPARE(illegal[0].toObject().value("value").toString(), QStringLiteral("Незаконная рубка"));
    QCOMPARE(illegal[1].toObject().value("type").toString(), QStringLiteral("number"));
    QCOMPARE(illegal[1].toObject().value("value").toDouble(), 2.0);
    // The cell holds the rounded percentage itself: 66.666... shown with one decimal would not
    // pass.
    QCOMPARE(illegal[2].toObject().value("value").toDouble(), 66.7);
    QCOMPARE(illegal[4].toObject().value("value").toDouble(), 5.5);
    // Bold belongs to the titles and the total; an ordinary kind must not have it.
    QVERIFY(!illegal[1].toObject().value("bold").toBool());
    const QJsonArray total = kinds[4].toArray();
    QCOMPARE(total[0].toObject().value("value").toString(), QStringLiteral("Итого"));
    QVERIFY(total[1].toObject().value("bold").toBool());
    QCOMPARE(total[1].toObject().value("value").toDouble(), 5.0);
    QCOMPARE(total[2].toObject().value("value").toDouble(), 166.7);
    QCOMPARE(total[3].toObject().value("value").toDouble(), 0.25);
    QCOMPARE(total[4].toObject().value("value").toDouble(), 7.0);

    const QJsonArray acts = XlsxRows(book, QStringLiteral("Акты"));
    // The titles and the quarter's four acts; act 3 has its row although it has no violations.
    QCOMPARE(acts.size(), 5);
    const QJsonArray first = acts[1].toArray();
    QCOMPARE(first[0].toObject().value("value").toDouble(), 1.0);
    // The day must arrive as a real date cell and not as text.
    QCOMPARE(first[1].toObject().value("type").toString(), QStringLiteral("date"));
    QCOMPARE(first[1].toObject().value("value").toString(), QStringLiteral("2025-04-01"));
    QCOMPARE(first[2].toObject().value("value").toString(), QStringLiteral("ООО «Лес; \"Бор\"»"));
    QCOMPARE(first[4].toObject().value("type").toString(), QStringLiteral("text")); // a compartment is a text
    // The deviation is a plain number of percent here, without the sign and percent mark that
    // SummaryActRow writes.
    QCOMPARE(first[10].toObject().value("value").toDouble(), 4.0);

    const QJsonArray heading = XlsxRows(book, QStringLiteral("Заголовок"));
    QCOMPARE(heading[5].toArray()[1].toObject().value("type").toString(), QStringLiteral("date"));
    // The heading sheet gives the number of inspected sites, 3, as a number in its second column.
    QCOMPARE(heading[7].toArray()[1].toObject().value("value").toDouble(), 3.0);
}

void TestSummary::window()
{
    // Declared before the window so that it outlives it; the window's register and the folder used
    // further down come from here.
    AppGlobals g;
    TFormSummary form;
    // The current quarter at first, every district and user.
    const QDate today = TDateTime::today().date();
    QCOMPARE(form.Filter().From, QuarterStart(today));
    QCOMPARE(form.Filter().To, QuarterEnd(today));
    QCOMPARE(form.Filter().SubForestryID, 0);

    // A period wide enough to take in the whole demo register, so the figures do not depend on the
    // day the test is run.
    const TSummaryFilter wide{QDate(2000, 1, 1), QDate(2100, 12, 31), kForestry, 0, 0};
    form.SetFilter(wide);
    form.Build();
    // The expected figures are read through the program's own connection, so both sides see the
    // same register.
    const Expected e = bySql(DBModule->MainConnection, wide);
    QVERIFY(e.sites > 0);
    QVERIFY(form.Heading()->text().contains(QStringLiteral("Всего обследовано %1 лесосек").arg(e.sites)));
    // One row more than there are kinds: the last is the total, whose second column is compared
    // with the sum of cases below.
    QCOMPARE(form.KindsTable()->rowCount(), int(e.kinds.size()) + 1);
    int cases = 0;
    for (const auto &[id, k] : e.kinds)
        cases += int(k[0]);
    QCOMPARE(form.KindsTable()->item(form.KindsTable()->rowCount() - 1, 1)->text(), QString::number(cases));
    QCOMPARE(form.ActsTable()->model()->rowCount(), int(e.acts.size()));

    // The chart: acts and violations per month over the period.
    auto *series = qobject_cast<QBarSeries *>(form.Chart()->chart()->series().value(0));
    // Catches both a chart without any series, where value(0) is null, and a series of another
    // type.
    QVERIFY(series);
    QCOMPARE(series->barSets().size(), 2);
    // A bar for every month from January 2000 to December 2100, 1212 in all, whether or not it has
    // acts. The sums below show that none of the acts or violations was lost on the way to the
    // chart.
    QCOMPARE(series->barSets()[0]->count(), (2100 - 2000) * 12 + 12);
    QCOMPARE(int(series->barSets()[0]->sum()), int(e.acts.size()));
    QCOMPARE(int(series->barSets()[1]->sum()), cases);

    // The preview shows the printed summary, laid out by the template beside the program.
    QVERIFY(QDir().mkpath(g.dir.filePath("bin")) && QDir().mkpath(g.dir.filePath("Reports")));
    QVERIFY(QFile::copy(QStringLiteral(GLADEMARK_REPORTS_TEMPLATE), g.dir.filePath("Reports/Svod.html")));
    TPathFinder paths(g.dir.path(), g.dir.filePath("bin"));
    // The global path finder is pointed at a local one. The guard is declared after it and so runs
    // first, also when a check leaves the test early; SystemPath is not left pointing at a dead
    // object.
    TPathFinder *const oldPaths = std::exchange(SystemPath, &paths);
    const auto restorePaths = qScopeGuard([oldPaths] { SystemPath = oldPaths; });
    QString shown;
    // The document goes to this function instead of the screen. The earlier one is put back before
    // the next check, because a failed check returns at once and would leave a function that
    // refers to a dead local string.
    const TReportPreview old = SetReportPreview([&shown](QTextDocument &document) { shown = document.toPlainText(); });
    form.Preview();
    SetReportPreview(old);
    QVERIFY(shown.contains(QStringLiteral("Всего обследовано %1 лесосек").arg(e.sites)));

    // A period that ends before it begins is refused.
    form.SetFilter({QDate(2025, 2, 1), QDate(2025, 1, 1), kForestry, 0, 0});
    // SetFilter takes the reversed period without complaint; the refusal comes from Build.
    QVERIFY_THROWS_EXCEPTION(AppError, form.Build());
}

void TestSummary::windowFromMenu()
{
    AppGlobals g;
    TFormMain main;
    QStringList headings;
    // The driver is set up before the action is triggered, since a modal dialog holds up trigger()
    // until it is closed. The reject() at the end is what lets the test go on.
    ModalDriver driver([&headings](QDialog *dialog) {
        if (auto *heading = dialog->findChild<QLabel *>(QStringLiteral("Heading")))
            headings << heading->text();
        dialog->reject();
    });
    main.action(QStringLiteral("FileSummary"))->trigger();
    // Exactly one dialog with this title: a message box appearing as well would add a second title
    // and fail here.
    QCOMPARE(driver.titles(), QStringList{QStringLiteral("Сводная ведомость нарушений")});
    QCOMPARE(headings.size(), 1);
    // The heading is read as the dialog appears, so the summary must be there without the user
    // asking for it.
    QVERIFY(headings[0].contains(QStringLiteral("Лесничество: все")));
}

QTEST_MAIN(TestSummary)
#include "tst_summary.moc"
