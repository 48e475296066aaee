#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Bounds that keep a broken or hostile template from taking the program down:
// the library renders sections by recursion (thousands of nested sections
// overflow the stack) and repeats a nested list once per row at every level.
constexpr std::size_t kMaxTemplateBytes = 1024 * 1024;
constexpr int kMaxSectionDepth = 5;
constexpr std::size_t kMaxReportBytes = 4 * 1024 * 1024;

// A list a template repeats as a section {{#Name}}…{{/Name}}: its columns are
// read inside the section. Item and Items name one row and the rows in the
// template's error messages ("нарушения", "нарушений"). A flag column holds
// "" for false and anything else for true, so the template can open a section
// on it ({{#FLAG}}…{{/FLAG}}) that shows only on the rows where it is set.
struct TReportList {
    std::string Name;
    std::string Item;
    std::string Items;
    std::vector<std::string> Columns;
    std::vector<std::vector<std::string>> Rows; // one value per column
    std::vector<std::string> Flags;
};

// What a report template is given, every value already written as the report
// prints it (UTF-8, not yet escaped): single fields, and the lists.
struct TReportData {
    std::vector<std::pair<std::string, std::string>> Fields;
    std::vector<TReportList> Lists;
    std::size_t MaxReportBytes = kMaxReportBytes; // a longer report may be allowed a bigger page
};


// Checks the template against the data before anything is rendered: every tag
// well formed and escaped, every name one the template is given where it
// stands, sections closed in order and nested no deeper than kMaxSectionDepth,
// the template and the filled page within their sizes (the page within
// data.MaxReportBytes). Raises AppError
// "Ошибка в шаблоне отчета: …" naming each fault and its line.
void CheckReportTemplate(const std::string &text, const TReportData &data);

// Checks, then fills the template; every value is HTML-escaped.
std::string RenderReport(const std::string &text, const TReportData &data);
