/*
 * Checks a Mustache template against the data it will be filled with, then renders it with the
 * kainjow library. Checker first measures the escaped size of the fields and columns, then walks
 * the tags from start to end with a stack of open sections, collecting faults as texts instead of
 * stopping at the first. Along the way it adds up the most bytes the page could take, multiplying
 * a list's body by its row count when the section closes. RenderReport runs this check first, so
 * the library is handed only text that passed it.
 */
#include "printing/ReportTemplate.h"

#include "foundation/Errors.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include <kainjow/mustache.hpp>

namespace {

using Data = kainjow::mustache::data;

// Both problem() and the loop in scan() stop at this count, so a badly broken template still gives
// a message of readable length.
constexpr int kMaxProblems = 10;

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// A tag as the user wrote it, on one line and not too long to read in a box.
QString shownTag(const std::string &tag)
{
    QString s = q(tag).simplified();
    // A tag of 41 characters becomes its first 37 plus three dots, 40 in all.
    if (s.size() > 40)
        s = s.left(37) + QStringLiteral("...");
    return s;
}

bool isName(const std::string &s)
{
    // The empty test must come before s[0] is read, and the casts keep bytes above 127 from
    // reaching isalpha as negative values, which is undefined.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

std::string trimmed(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    // Without this return, substr would be given npos as its start and throw.
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::size_t escapedSize(const std::string &s)
{
    // Uses the library's own escaping so the estimate matches what rendering writes: a single "<"
    // counts as the 4 bytes of "&lt;".
    return kainjow::mustache::html_escape<std::string>(s).size();
}

// Sizes add up without overflow; anything past the limit is just "too big".
std::size_t bounded(double bytes, std::size_t limit)
{
    // The sums come in as double because a product such as 4,000,000 bytes times 5,000 rows would
    // wrap a 32-bit size_t; limit + 1 is the one mark for "too big".
    return bytes > double(limit) ? limit + 1 : std::size_t(bytes);
}

struct OpenSection {
    std::string name;
    bool inverted;
    int line;
    std::size_t bytes = 0; // most the body can print once
};

// Holds references to the text and the data, so both must outlive it. One object serves one run(),
// since the stack, the line counter and the problems are not reset.
class Checker
{
public:
    Checker(const std::string &text, const TReportData &data) : FText(text), FData(data), FLimit(data.MaxReportBytes)
    {
        for (const auto &[name, value] : data.Fields)
            FFieldBytes.emplace(name, escapedSize(value));
        FColumnBytes.resize(data.Lists.size());
        for (std::size_t l = 0; l < data.Lists.size(); ++l) {
            const TReportList &list = data.Lists[l];
            FListIndex.emplace(list.Name, l);
            for (std::size_t c = 0; c < list.Columns.size(); ++c) {
                // The widest value stands for every row, which makes the page size an upper bound:
                // values of 3, 10 and 5 bytes count as 10 each. A row too short to have the column
                // counts as 0.
                std::size_t most = 0;
                for (const auto &row : list.Rows)
                    most = std::max(most, c < row.size() ? escapedSize(row[c]) : 0);
                FColumnBytes[l].emplace(list.Columns[c], most);
            }
        }
    }

    void run()
    {
        if (FText.size() > kMaxTemplateBytes) {
            FProblems << QStringLiteral("шаблон больше %1 КБ").arg(kMaxTemplateBytes / 1024);
            return;
        }
        // The nameless bottom entry stands for the page itself: it gathers the total bytes and is
        // never popped, so the number of open sections is the stack size minus one.
        FStack.push_back({std::string(), false, 0});
        scan();
        // Reported innermost first, leaving out entry 0: with a stack of 3 the index takes 2, then
        // 1. After another fault the stack may not match the template, so nothing is said about it
        // then.
        if (FProblems.isEmpty() && !FStopped)
            for (std::size_t i = FStack.size(); i-- > 1;)
                problem(QStringLiteral("секция {{%1%2}} из строки %3 не закрыта")
                            .arg(FStack[i].inverted ? '^' : '#')
                            .arg(q(FStack[i].name))
                            .arg(FStack[i].line));
        // The total is complete only when all sections were closed, as a section's bytes reach its
        // parent in close(). The culprit is empty when no single section passes the limit but
        // their sum does.
        if (FProblems.isEmpty() && FStack.front().bytes > FLimit) {
            if (FCulprit.empty())
                problem(QStringLiteral("отчет по нему вышел бы больше %1 МБ").arg(FLimit / (1024 * 1024)));
            else
                problem(QStringLiteral("секция {{#%1}} в строке %2 повторяется так часто, что отчет вышел бы больше "
                                       "%3 МБ")
                            .arg(q(FCulprit))
                            .arg(FCulpritLine)
                            .arg(FLimit / (1024 * 1024)));
        }
    }

    const QStringList &problems() const { return FProblems; }

private:
    void problem(const QString &text)
    {
        if (FProblems.size() < kMaxProblems)
            FProblems << text;
    }

    int lineAt(std::size_t pos)
    {
        // Counts only the line breaks since the previous call, so positions must never go
        // backwards; scan() and text() ask in text order.
        FLine += int(std::count(FText.begin() + FLinePos, FText.begin() + pos, '\n'));
        FLinePos = pos;
        return FLine;
    }

    void addBytes(std::size_t bytes) { FStack.back().bytes = bounded(double(FStack.back().bytes) + bytes, FLimit); }

    // The list a section repeats, or nullptr for a section over a field.
    const TReportList *listOf(const OpenSection &section) const
    {
        // An inverted section over a list prints when there are no rows, so no columns can be read
        // from it and its body counts once.
        if (section.inverted)
            return nullptr;
        const auto it = FListIndex.find(section.name);
        return it == FListIndex.end() ? nullptr : &FData.Lists[it->second];
    }

    // What a name prints at most where it stands; false when it is not given there.
    // The innermost open list is asked first, as the template library does.
    bool lookUp(const std::string &name, std::size_t &bytes) const
    {
        // Walks from the innermost section outwards and falls back to the fields last, so a column
        // hides a field of the same name. bytes is set only when the result is true.
        for (auto s = FStack.rbegin(); s != FStack.rend(); ++s) {
            if (const TReportList *list = listOf(*s)) {
                const auto &columns = FColumnBytes[FListIndex.at(list->Name)];
                if (auto it = columns.find(name); it != columns.end()) {
                    bytes = it->second;
                    return true;
                }
            }
        }
        if (auto it = FFieldBytes.find(name); it != FFieldBytes.end()) {
            bytes = it->second;
            return true;
        }
        return false;
    }

    void checkName(const std::string &name, int line, bool section)
    {
        std::size_t bytes = 0;
        // List names are tried first: a list is accepted as a section wherever it stands, but not
        // as a plain value.
        if (const auto it = FListIndex.find(name); it != FListIndex.end()) {
            if (!section)
                problem(QStringLiteral("список %1 {{%2}} в строке %3 печатается только секцией "
                                       "{{#%2}}...{{/%2}}")
                            .arg(q(FData.Lists[it->second].Items), q(name))
                            .arg(line));
            return;
        }
        if (lookUp(name, bytes)) {
            // A section tag prints nothing itself; its body is counted separately.
            if (!section)
                addBytes(bytes);
            return;
        }
        // The name is not readable here but may be a column of a list that is not open, in which
        // case the message can name the section it belongs in.
        const auto owner = std::find_if(FData.Lists.begin(), FData.Lists.end(), [&name](const TReportList &list) {
            return std::find(list.Columns.begin(), list.Columns.end(), name) != list.Columns.end();
        });
        if (owner != FData.Lists.end())
            problem(QStringLiteral("поле %1 «%2» в строке %3 стоит вне секции {{#%4}}")
                        .arg(q(owner->Item), q(name))
                        .arg(line)
                        .arg(q(owner->Name)));
        else if (FUnknown.insert(name).second) // each name once, however often it is used
            problem(QStringLiteral("неизвестное поле «%1» в строке %2").arg(q(name)).arg(line));
    }

    void open(const std::string &name, bool inverted, int line)
    {
        checkName(name, line, true);
        // The stack includes the page entry, so with a limit of 5 a size of 6 means five sections
        // are open and the sixth is refused.
        if (int(FStack.size()) > kMaxSectionDepth) {
            problem(QStringLiteral("секции вложены глубже %1 уровней (строка %2)").arg(kMaxSectionDepth).arg(line));
            FStopped = true;
            return;
        }
        // Pushed even when checkName found a fault, so that the matching closing tag does not
        // raise a second one.
        FStack.push_back({name, inverted, line});
    }

    void close(const std::string &name, int line)
    {
        if (FStack.size() == 1) {
            problem(QStringLiteral("закрывающий тег {{/%1}} в строке %2 без открывающего").arg(q(name)).arg(line));
            return;
        }
        // A copy, because pop_back() below destroys the entry.
        const OpenSection section = FStack.back();
        if (section.name != name) {
            problem(QStringLiteral("секция {{%1%2}} из строки %3 закрыта тегом {{/%4}} в строке %5")
                        .arg(section.inverted ? '^' : '#')
                        .arg(q(section.name))
                        .arg(section.line)
                        .arg(q(name))
                        .arg(line));
            FStopped = true; // what follows would only repeat this fault
            return;
        }
        FStack.pop_back();
        const TReportList *list = listOf(section);
        // A body of 200 bytes over 50 rows adds 10,000 to the parent; a section over a field, or
        // an inverted one, counts once.
        const double times = list ? double(list->Rows.size()) : 1.0;
        const std::size_t total = bounded(double(section.bytes) * times, FLimit);
        // Inner sections close before outer ones, so the first to pass the limit is kept as the
        // one to name.
        if (total > FLimit && FCulprit.empty()) {
            FCulprit = section.name;
            FCulpritLine = section.line;
        }
        addBytes(total);
    }

    // A tag that does not end where it should, shown as far as its line goes.
    QString brokenTag(std::size_t start) const
    {
        // When neither a line break nor another tag follows, both searches give npos and the end
        // of the text is used.
        std::size_t end = std::min(FText.find('\n', start), FText.find("{{", start + 2));
        return shownTag(FText.substr(start, std::min(end, FText.size()) - start));
    }

    void text(std::size_t from, std::size_t to)
    {
        addBytes(to - from);
        // A "}}" found at or beyond the end of this piece belongs to the next tag and is not
        // stray.
        const std::size_t stray = FText.find("}}", from);
        if (stray < to)
            problem(QStringLiteral("лишние скобки «}}» в строке %1").arg(lineAt(stray)));
    }

    void scan()
    {
        std::size_t pos = 0;
        while (!FStopped && FProblems.size() < kMaxProblems) {
            const std::size_t start = FText.find("{{", pos);
            text(pos, std::min(start, FText.size()));
            if (start == std::string::npos)
                return;
            const int line = lineAt(start);
            const std::size_t end = FText.find("}}", start + 2);
            if (end == std::string::npos) {
                problem(QStringLiteral("тег «%1» в строке %2 не закрыт").arg(brokenTag(start)).arg(line));
                return;
            }
            const std::string whole = FText.substr(start, end + 2 - start);
            const std::string inner = FText.substr(start + 2, end - start - 2);
            pos = end + 2;
            // In "{{A {{B}}" the inner text is "A {{B": the first tag is reported and the scan
            // resumes at "{{B}}", which is checked on its own.
            if (inner.find("{{") != std::string::npos) { // a tag left open runs into the next one
                problem(QStringLiteral("неверный тег «%1» в строке %2").arg(brokenTag(start)).arg(line));
                pos = start + 2 + inner.find("{{");
                continue;
            }
            // The first "}}" ends the tag, so the third brace of "{{{A}}}" stands just after it;
            // it is added to the shown text and stepped over.
            if (!inner.empty() && inner[0] == '{') {
                problem(QStringLiteral("тег «%1» в строке %2 печатает значение без экранирования")
                            .arg(shownTag(whole + (FText.compare(pos, 1, "}") == 0 ? "}" : "")))
                            .arg(line));
                pos += FText.compare(pos, 1, "}") == 0 ? 1 : 0;
                continue;
            }
            // The whole run of extra braces gives one fault, and the tag itself is still checked
            // below so that section opening and closing stay matched.
            if (FText.compare(pos, 1, "}") == 0) {
                problem(QStringLiteral("лишняя скобка «}» после тега «%1» в строке %2").arg(shownTag(whole)).arg(line));
                pos = FText.find_first_not_of('}', pos);
                pos = pos == std::string::npos ? FText.size() : pos;
            }
            const std::string body = trimmed(inner);
            const char sigil = body.empty() ? '\0' : body[0];
            if (sigil == '!')
                continue; // a comment
            // In Mustache these mean an unescaped value, a partial and a change of delimiters; the
            // size estimate and the search for "{{" rely on none of them occurring.
            if (sigil == '&' || sigil == '>' || sigil == '=') {
                problem(QStringLiteral("недопустимый тег «%1» в строке %2").arg(shownTag(whole)).arg(line));
                continue;
            }
            const bool hasSigil = sigil == '#' || sigil == '^' || sigil == '/';
            // Spaces are allowed after the sign as well, so "{{# DBV }}" gives DBV.
            const std::string name = hasSigil ? trimmed(body.substr(1)) : body;
            if (!isName(name)) {
                problem(QStringLiteral("неверный тег «%1» в строке %2").arg(shownTag(whole)).arg(line));
                continue;
            }
            if (sigil == '#' || sigil == '^')
                open(name, sigil == '^', line);
            else if (sigil == '/')
                close(name, line);
            else
                checkName(name, line, false);
        }
    }

    const std::string &FText;
    const TReportData &FData;
    const std::size_t FLimit;
    std::unordered_map<std::string, std::size_t> FFieldBytes;
    std::unordered_map<std::string, std::size_t> FListIndex;
    std::vector<std::unordered_map<std::string, std::size_t>> FColumnBytes; // per list
    std::vector<OpenSection> FStack;
    std::unordered_set<std::string> FUnknown;
    QStringList FProblems;
    // Set when the section stack can no longer be followed; it ends the scan.
    bool FStopped = false;
    std::string FCulprit;
    int FCulpritLine = 0;
    int FLine = 1;
    std::size_t FLinePos = 0;
};

} // namespace

void CheckReportTemplate(const std::string &text, const TReportData &data)
{
    Checker checker(text, data);
    checker.run();
    if (!checker.problems().isEmpty())
        throw AppError(QStringLiteral("Ошибка в шаблоне отчета: %1.").arg(checker.problems().join(QStringLiteral(";\n"))));
}

std::string RenderReport(const std::string &text, const TReportData &data)
{
    CheckReportTemplate(text, data);
    kainjow::mustache::mustache view(text);
    // Catches what the library's own parser rejects although the checker accepted it.
    if (!view.is_valid())
        throw AppError(QStringLiteral("Ошибка в шаблоне отчета: %1").arg(q(view.error_message())));

    Data context{Data::type::object};
    for (const auto &[name, value] : data.Fields)
        context.set(name, value);
    for (const TReportList &list : data.Lists) {
        // Runs parallel to Columns, so flags are looked up once per list and not once per row.
        std::vector<bool> flag;
        for (const std::string &column : list.Columns)
            flag.push_back(std::find(list.Flags.begin(), list.Flags.end(), column) != list.Flags.end());
        Data rows{Data::type::list};
        for (const auto &row : list.Rows) {
            Data item{Data::type::object};
            for (std::size_t c = 0; c < list.Columns.size() && c < row.size(); ++c) {
                // A flag is passed as a real boolean so that a section on it can show or hide: ""
                // gives false, any other text, even "0", gives true.
                if (flag[c])
                    item.set(list.Columns[c], Data(row[c].empty() ? Data::type::bool_false : Data::type::bool_true));
                else
                    item.set(list.Columns[c], row[c]);
            }
            rows.push_back(item);
        }
        context.set(list.Name, rows);
    }

    std::string html = view.render(context);
    // Asked again because rendering can set an error too.
    if (!view.is_valid())
        throw AppError(QStringLiteral("Ошибка в шаблоне отчета: %1").arg(q(view.error_message())));
    return html;
}
