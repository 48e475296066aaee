/*
 * Turns one TPeriodSummary into texts for tables, a printable document, an XLSX workbook and a CSV
 * file. Two sets of row builders feed these outputs: kindRow and SummaryActRow give formatted
 * strings for the tables, the template and the CSV, while kindCells and the rows built in
 * WriteSummaryXlsx keep dates and numbers typed. For print, RenderSummaryHtml fills the template
 * and SummaryDocument has the result laid out. Columns are matched by position alone, so titles,
 * row builders, sheet widths and the template's name lists have to change together. Nothing is
 * kept between calls.
 */
#include "reports/SummaryReport.h"

#include "foundation/BasicTypes.h"
#include "printing/ActReport.h"
#include "printing/ReportTemplate.h"
#include "widgets/GridExport.h"
#include "widgets/XlsxBook.h"

#include <QLocale>
#include <QTextDocument>

#include <cmath>

namespace {

// Rows of the acts list per printed table: Qt lays a long table out in time
// that grows with the square of its rows, short ones in linear time.
constexpr int kActsPerTable = 40;
// A year of a large register lists tens of thousands of acts.
constexpr std::size_t kMaxSummaryBytes = 256 * 1024 * 1024;

// An invalid date gives an empty text; 5 March 2025 gives "05.03.2025".
QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Formats by the default QLocale, so the decimal mark and the digit grouping follow the locale set
// for the program. Under a Russian locale 2.5 with three decimals becomes "2,500".
QString fixed(double value, int decimals)
{
    return QLocale().toString(value, 'f', decimals);
}

// Rounds the value but leaves it a number, for spreadsheet cells. With one decimal 33.333 is
// scaled to 333.33, rounded to 333 and divided back to 33.3; halves go away from zero.
double rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// One decimal here has to agree with the rounding of percents in kindCells and WriteSummaryXlsx,
// or the printed and exported figures would differ.
QString percentText(double percent)
{
    return fixed(percent, 1);
}

// The cells stand in the order of SummaryKindTitles and of the KINDS names after LINE. The name is
// a separate argument so that the total row can carry its own.
QStringList kindRow(const TSummaryKind &k, const QString &name)
{
    return {name, QString::number(k.Cases), percentText(k.Percent), fixed(k.Area, 3), fixed(k.Volume, 3)};
}

// The same columns and decimals as kindRow, but as numbers, so that a spreadsheet can calculate
// with them.
QVariantList kindCells(const TSummaryKind &k, const QString &name)
{
    return {name, k.Cases, rounded(k.Percent, 1), rounded(k.Area, 3), rounded(k.Volume, 3)};
}

std::string utf8(const QString &s)
{
    return s.toStdString();
}

// The total is built by the same row builders as a kind; this text takes the place of its name.
const QString kTotal = QStringLiteral("Итого");

} // namespace

QStringList SummaryKindTitles()
{
    return {QStringLiteral("Вид нарушения"), QStringLiteral("Количество случаев"),
            QStringLiteral("% от обследованных лесосек"), QStringLiteral("Площадь, га"),
            QStringLiteral("Объем, куб. м")};
}

// With no kinds in the period the table still has two rows, the titles and the total.
QList<QStringList> SummaryKindTable(const TPeriodSummary &summary)
{
    QList<QStringList> table{SummaryKindTitles()};
    for (const TSummaryKind &k : summary.Kinds)
        table << kindRow(k, k.Name);
    table << kindRow(summary.Total, kTotal);
    return table;
}

// Twelve titles, matched by position with the cells of SummaryActRow and with the typed cells and
// column widths of the acts sheet in WriteSummaryXlsx.
QStringList SummaryActTitles()
{
    return {QStringLiteral("№ акта"),      QStringLiteral("Дата"),        QStringLiteral("Лесопользователь"),
            QStringLiteral("Лесничество"), QStringLiteral("Квартал"),     QStringLiteral("Выдел"),
            QStringLiteral("Лесосека"),    QStringLiteral("Площадь, га"), QStringLiteral("Объем по билету"),
            QStringLiteral("Объем фактический"), QStringLiteral("Отклонение, %"), QStringLiteral("Нарушения")};
}

// An act without violations gives an empty text, since joining an empty list adds no separator.
QString SummaryViolationsText(const TSummaryAct &act)
{
    QStringList parts;
    // The three texts go into one arg call, which replaces all the markers in a single pass. With
    // chained calls a "%2" inside a violation's name would be taken for a marker.
    for (const TSummaryViolation &v : act.Violations)
        parts << QStringLiteral("%1 — %2 %3").arg(v.Name, fixed(v.Size, 3), v.Unit);
    return parts.join(QStringLiteral("; "));
}

// RenderSummaryHtml puts these cells between LINE and NEW_TABLE, so a cell added or moved here
// shifts the template's fields unless the ACTS names follow. The deviation is computed from the
// planned and actual volumes, in that order.
QStringList SummaryActRow(const TSummaryAct &a)
{
    return {QString::number(a.ActID),
            dateText(a.Date),
            a.User,
            a.SubForestry,
            a.Compartment,
            a.Stand,
            QString::number(a.Cut),
            fixed(a.Area, 3),
            fixed(a.Planned, 3),
            fixed(a.Actual, 3),
            TPercentCalculator::PercentStr(a.Planned, a.Actual),
            SummaryViolationsText(a)};
}

QString SummaryTitle(const TPeriodSummary &summary)
{
    return QStringLiteral("Сводная ведомость нарушений за %1–%2")
        .arg(dateText(summary.Filter.From), dateText(summary.Filter.To));
}

QStringList SummaryHeading(const TPeriodSummary &s)
{
    return {QStringLiteral("Область: %1").arg(s.Region), QStringLiteral("Лесхоз: %1").arg(s.Forestry),
            QStringLiteral("Лесничество: %1").arg(s.SubForestry), QStringLiteral("Лесопользователь: %1").arg(s.User),
            QStringLiteral("Период: с %1 по %2").arg(dateText(s.Filter.From), dateText(s.Filter.To)),
            QStringLiteral("Всего обследовано %1 лесосек").arg(s.Sites)};
}

// Single values go into Fields and repeated rows into Lists, all as UTF-8, and the filled text is
// converted back to QString at the end. Each list row must hold as many cells as its list has
// names, in the same order.
QString RenderSummaryHtml(const QString &templateText, const TPeriodSummary &s)
{
    TReportData data;
    data.MaxReportBytes = kMaxSummaryBytes;
    data.Fields = {{"REGION_NAME", utf8(s.Region)},
                   {"FORESTRY_NAME", utf8(s.Forestry)},
                   {"SUBFORESTRY_NAME", utf8(s.SubForestry)},
                   {"FOREST_USER", utf8(s.User)},
                   {"DATE_FROM", utf8(dateText(s.Filter.From))},
                   {"DATE_TO", utf8(dateText(s.Filter.To))},
                   {"SITES", std::to_string(s.Sites)},
                   {"ACT_COUNT", std::to_string(s.Acts.size())},
                   {"TOTAL_CASES", std::to_string(s.Total.Cases)},
                   {"TOTAL_PERCENT", utf8(percentText(s.Total.Percent))},
                   {"TOTAL_AREA", utf8(fixed(s.Total.Area, 3))},
                   {"TOTAL_VOLUME", utf8(fixed(s.Total.Volume, 3))}};

    // Six names: the line number and the five cells of kindRow. The total is not a row of this
    // list; the template gets it through the TOTAL fields.
    TReportList kinds{"KINDS", "вида нарушения", "видов нарушений",
                      {"LINE", "VIOL_NAME", "CASES", "PERCENT", "AREA", "VOLUME"}, {}, {}};
    for (int i = 0; i < s.Kinds.size(); ++i) {
        // Line numbers start at 1, while the index starts at 0.
        std::vector<std::string> row{std::to_string(i + 1)};
        for (const QString &cell : kindRow(s.Kinds[i], s.Kinds[i].Name))
            row.push_back(utf8(cell));
        kinds.Rows.push_back(std::move(row));
    }
    data.Lists.push_back(std::move(kinds));

    // Fourteen names: the line number, the twelve cells of SummaryActRow and the flag. NEW_TABLE
    // appears twice, once as a column and once in the closing list that names the flags.
    TReportList acts{"ACTS",
                     "акта",
                     "актов",
                     {"LINE", "ID_INSPECTION", "DATE", "USER_NAME", "SUBFORESTRY_NAME", "COMPARTMENT", "STAND", "CUT",
                      "AREA", "VOLUME", "VOLUME_CUT", "DEVIATION", "VIOLATIONS", "NEW_TABLE"},
                     {},
                     {"NEW_TABLE"}};
    acts.Rows.reserve(size_t(s.Acts.size()));
    for (int i = 0; i < s.Acts.size(); ++i) {
        std::vector<std::string> row{std::to_string(i + 1)};
        for (const QString &cell : SummaryActRow(s.Acts[i]))
            row.push_back(utf8(cell));
        // Marks the row at which a new table may begin. With 100 acts the flag is set at i = 40
        // and i = 80, which makes tables of 40, 40 and 20 rows; the first row is left out because
        // no table precedes it.
        row.push_back(i > 0 && i % kActsPerTable == 0 ? "1" : "");
        acts.Rows.push_back(std::move(row));
    }
    data.Lists.push_back(std::move(acts));
    return QString::fromStdString(RenderReport(utf8(templateText), data));
}

// The caller owns the returned document. The title is set on the finished document, so it does not
// depend on what the template contains.
std::unique_ptr<QTextDocument> SummaryDocument(const QString &templateText, const TPeriodSummary &summary)
{
    std::unique_ptr<QTextDocument> document = LayoutAct(RenderSummaryHtml(templateText, summary));
    document->setMetaInformation(QTextDocument::DocumentTitle, SummaryTitle(summary));
    return document;
}

// Writes three sheets in turn. The rows of each sheet are added after its own addSheet call and
// before the next one, so the order of these calls decides where a row lands.
void WriteSummaryXlsx(const TPeriodSummary &s, const QString &fileName)
{
    TXlsxBook book(fileName);
    book.addSheet(QStringLiteral("Сводная ведомость"), SummaryKindTitles(), {320, 130, 180, 110, 110});
    for (const TSummaryKind &k : s.Kinds)
        book.addRow(kindCells(k, k.Name));
    // The extra argument is given for the total row alone, to set it apart from the rows of kinds.
    book.addRow(kindCells(s.Total, kTotal), true);

    book.addSheet(QStringLiteral("Акты"), SummaryActTitles(),
                  {70, 80, 220, 140, 70, 60, 70, 90, 110, 120, 90, 420});
    // Builds its own typed row instead of using SummaryActRow, whose cells are already text. Area
    // and volumes go in unrounded, while the deviation is rounded to one decimal as in the other
    // percents.
    for (const TSummaryAct &a : s.Acts)
        book.addRow({a.ActID, a.Date, a.User, a.SubForestry, a.Compartment, a.Stand, a.Cut, a.Area, a.Planned,
                     a.Actual, rounded(TPercentCalculator::Percent(a.Planned, a.Actual), 1),
                     SummaryViolationsText(a)});

    book.addSheet(QStringLiteral("Заголовок"), {QStringLiteral("Сведение"), QStringLiteral("Значение")}, {200, 320});
    book.addRow({QStringLiteral("Область"), s.Region});
    book.addRow({QStringLiteral("Лесхоз"), s.Forestry});
    book.addRow({QStringLiteral("Лесничество"), s.SubForestry});
    book.addRow({QStringLiteral("Лесопользователь"), s.User});
    // The period's ends go in as dates, not through dateText, so the sheet can treat them as
    // dates.
    book.addRow({QStringLiteral("Период с"), s.Filter.From});
    book.addRow({QStringLiteral("Период по"), s.Filter.To});
    book.addRow({QStringLiteral("Обследовано лесосек"), s.Sites});
    book.close();
}

// Joins three blocks of different widths into one table: heading lines of one cell, kinds of five
// columns and acts of twelve.
QByteArray SummaryCsv(const TPeriodSummary &s)
{
    QList<QStringList> table;
    for (const QString &line : SummaryHeading(s))
        table << QStringList{line};
    // An empty row separates the blocks; the same is done before the acts.
    table << QStringList{};
    // Appends all the rows of the kinds table at once, its titles and total included.
    table << SummaryKindTable(s);
    table << QStringList{};
    table << SummaryActTitles();
    for (const TSummaryAct &a : s.Acts)
        table << SummaryActRow(a);
    return CsvText(table);
}
