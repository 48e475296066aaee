// The act template as an enterprise may edit it, or as someone may make it to
// do harm. The input is the template; what follows a NUL byte, line by line,
// gives the values of the fields and the violations' rows. The check refuses
// a template with AppError and nothing else; a template it lets through the
// library renders, within the page's size, with every value escaped.
#include "FuzzCheck.h"

#include "foundation/Errors.h"
#include "printing/ActPrintRecord.h"
#include "printing/ReportTemplate.h"

#include <cstdint>
#include <exception>
#include <string>

namespace {

// Every value carries it: the page may show it only escaped.
const std::string kMarker = "<\x01&\">";

const std::vector<std::string> kColumns = {"ID_VIOLATION", "ID_INSPECTION", "ID_VIOLATIONTYPE", "NOTICE", "VOLUME",
                                           "ID_UNIT",      "VIOL_NAME",     "UNIT_NAME",        "LINE"};

std::vector<std::string> pieces(const std::string &s)
{
    std::vector<std::string> result;
    std::size_t from = 0;
    while (from <= s.size()) {
        const std::size_t nl = std::min(s.find('\n', from), s.size());
        result.push_back(s.substr(from, nl - from));
        from = nl + 1;
    }
    return result;
}

TReportData makeData(const std::string &values)
{
    const std::vector<std::string> given = pieces(values);
    std::size_t next = 0;
    const auto value = [&]() { return (next < given.size() ? given[next++] : std::string()) + kMarker; };
    TReportData data;
    for (const TFieldDef &def : TInspectionRecord::FieldDefs())
        data.Fields.emplace_back(def.Name.toStdString(), value());
    // The act's violations, as the act's report gives them to its template.
    TReportList violations{"DBV", "нарушения", "нарушений", kColumns, {}, {}};
    // Three violations, or as many as the values name (at most 20).
    const std::size_t rows = values.empty() ? 3 : std::min<std::size_t>(values.size() % 21, 20);
    for (std::size_t r = 0; r < rows; ++r) {
        std::vector<std::string> row;
        for (std::size_t c = 0; c < kColumns.size(); ++c)
            row.push_back(value());
        violations.Rows.push_back(std::move(row));
    }
    data.Lists.push_back(std::move(violations));
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    const std::string input(reinterpret_cast<const char *>(bytes), size);
    const std::size_t nul = input.find('\0');
    const std::string text = input.substr(0, nul);
    const TReportData data = makeData(nul == std::string::npos ? std::string() : input.substr(nul + 1));
    const QString shown = Shown(QByteArray::fromStdString(text));

    bool accepted = true;
    try {
        CheckReportTemplate(text, data);
    } catch (const AppError &e) {
        accepted = false;
        FUZZ_CHECK(e.message().startsWith(QStringLiteral("Ошибка в шаблоне отчета: ")), e.message());
    } catch (const std::exception &e) {
        FUZZ_CHECK(false, QStringLiteral("%1\n%2").arg(QString::fromUtf8(e.what()), shown));
    }
    if (!accepted)
        return 0;

    std::string html;
    try {
        html = RenderReport(text, data);
    } catch (const AppError &e) {
        FUZZ_CHECK(false, QStringLiteral("the check let through what the library refused: %1\n%2").arg(e.message(), shown));
    } catch (const std::exception &e) {
        FUZZ_CHECK(false, QStringLiteral("%1\n%2").arg(QString::fromUtf8(e.what()), shown));
    }
    FUZZ_CHECK(html.size() <= kMaxReportBytes, QStringLiteral("%1 bytes\n%2").arg(html.size()).arg(shown));
    // A value never prints as markup: the page holds the marker only where the template itself does.
    FUZZ_CHECK(text.find(kMarker) != std::string::npos || html.find(kMarker) == std::string::npos, shown);
    return 0;
}
