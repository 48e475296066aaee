#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// What a report template is given, every value already written as the act
// prints it (UTF-8, not yet escaped): the fields of the print record, and the
// rows of the section DBV with the names of their columns.
struct TReportData {
    std::vector<std::pair<std::string, std::string>> Fields;
    std::vector<std::string> Columns;
    std::vector<std::vector<std::string>> Rows; // one value per column
};

// Bounds that keep a broken or hostile template from taking the program down:
// the library renders sections by recursion (thousands of nested sections
// overflow the stack) and repeats a nested DBV once per row at every level.
constexpr std::size_t kMaxTemplateBytes = 1024 * 1024;
constexpr int kMaxSectionDepth = 5;
constexpr std::size_t kMaxReportBytes = 4 * 1024 * 1024;

// Checks the template against the data before anything is rendered: every tag
// well formed and escaped, every name one the template is given where it
// stands, sections closed in order and nested no deeper than kMaxSectionDepth,
// the template and the filled page within their sizes. Raises AppError
// "Ошибка в шаблоне отчета: …" naming each fault and its line.
void CheckReportTemplate(const std::string &text, const TReportData &data);

// Checks, then fills the template; every value is HTML-escaped.
std::string RenderReport(const std::string &text, const TReportData &data);
