// The act as the program prints it: the enterprise's template filled from the
// print record and the act's violations read from a real register, laid out
// and paginated onto an A4 printer. The input's lines are the record's texts
// in field order, then one violation's notice each (up to 100). Any values
// print: the template is never refused, every text shows as typed, and the
// pages end.
#include "FuzzCheck.h"

#include "db/DataList.h"
#include "db/DatabaseCreator.h"
#include "db/SqlScripts.h"
#include "foundation/Errors.h"
#include "printing/ActPrintRecord.h"
#include "printing/ActReport.h"

#include <QApplication>
#include <QPrinter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdint>

namespace {

QApplication *g_app = nullptr;
QTemporaryDir *g_dir = nullptr;
QString g_template;
int g_types = 0;
int g_units = 0;
const QString kConnection = QStringLiteral("fuzz");

void exec(QSqlQuery &q)
{
    FUZZ_CHECK(q.exec(), q.lastError().text());
}

int countRows(const QString &table)
{
    QSqlQuery q(QSqlDatabase::database(kConnection));
    FUZZ_CHECK(q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next(), q.lastError().text());
    return q.value(0).toInt();
}

// Texts a reader sees as typed: no control or format characters, which the
// text engine may drop or draw as it likes.
bool printable(const QString &s)
{
    for (const QChar c : s)
        if (!c.isPrint() && !c.isSpace())
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_actlayout";
    static char *argv[] = {name, nullptr};
    g_app = new QApplication(argc, argv); // these live as long as the process
    g_dir = new QTemporaryDir;
    FUZZ_CHECK(g_dir->isValid(), g_dir->errorString());
    g_template = LoadReportTemplate(QStringLiteral(GLADEMARK_TEMPLATE));
    const QString path = g_dir->filePath(QStringLiteral("Glademark.db"));
    DatabaseCreator::create(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(path);
    FUZZ_CHECK(db.open(), db.lastError().text());
    QSqlQuery q(db);
    // The register is thrown away: no need to wait for the disk.
    FUZZ_CHECK(q.exec(QStringLiteral("PRAGMA synchronous=OFF")), q.lastError().text());
    FUZZ_CHECK(q.exec(QStringLiteral("PRAGMA journal_mode=MEMORY")), q.lastError().text());
    g_types = countRows(QStringLiteral("VIOLATIONTYPES"));
    g_units = countRows(QStringLiteral("UNITS"));
    FUZZ_CHECK(g_types > 0 && g_units > 0, QStringLiteral("no reference rows"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> lines = input.split('\n');
    qsizetype next = 0;
    const auto line = [&]() { return next < lines.size() ? QString::fromUtf8(lines[next++]) : QString(); };
    const size_t seed = qHash(input);

    TInspectionRecord record;
    record.Append();
    QStringList texts;
    const auto &defs = TInspectionRecord::FieldDefs();
    for (int i = 0; i < defs.size(); ++i) {
        const TFieldDef &def = defs.at(i);
        const size_t h = seed ^ (size_t(i) * 0x9E3779B97F4A7C15ULL);
        switch (def.Kind) {
        case TFieldKind::Integer:
            record.SetValue(def.Name, int(h));
            break;
        case TFieldKind::Float:
            record.SetValue(def.Name, double(h % 100000000) / 1000.0);
            break;
        case TFieldKind::Date:
            // Day zero (no date) included.
            record.SetValue(def.Name, QDate(1899, 12, 30).addDays(qint64(h % 60000)));
            break;
        case TFieldKind::String:
            texts << line();
            record.SetValue(def.Name, texts.last());
            break;
        }
    }

    QSqlDatabase db = QSqlDatabase::database(kConnection);
    FUZZ_CHECK(db.transaction(), db.lastError().text());
    QSqlQuery wipe(QStringLiteral("DELETE FROM VIOLATIONS"), db);
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO VIOLATIONS (ID_VIOLATION, ID_INSPECTION, ID_VIOLATIONTYPE, NOTICE, "
                                  "VOLUME, ID_UNIT) VALUES (?, 1, ?, ?, ?, ?)"));
    // At most 100 violations: thousands of one-letter violations (no act has
    // them) only make each run long.
    QStringList notices;
    for (int id = 1; next < lines.size() && id <= 100; ++id) {
        notices << line();
        insert.bindValue(0, id);
        insert.bindValue(1, 1 + id % g_types);
        insert.bindValue(2, notices.last());
        insert.bindValue(3, double(notices.last().size()) * 1.125);
        insert.bindValue(4, 1 + id % g_units);
        exec(insert);
    }
    FUZZ_CHECK(db.commit(), db.lastError().text());
    TDataList violations(db);
    violations.setSql(VIOLATIONS_LIST);
    violations.setParam(QStringLiteral("ID_INSPECTION"), 1);
    violations.open();
    FUZZ_CHECK(violations.rowCount() == notices.size(), QString::number(violations.rowCount()));

    QString html;
    try {
        html = RenderActHtml(g_template, record, violations);
    } catch (const AppError &e) {
        FUZZ_CHECK(false, QStringLiteral("the act's own template refused: ") + e.message());
    }
    const std::unique_ptr<QTextDocument> document = LayoutAct(html);
    const QString shown = document->toPlainText().simplified();
    for (const QString &text : texts + notices)
        if (printable(text))
            FUZZ_CHECK(shown.contains(text.simplified()), Shown(text.toUtf8()));

    // The program prints at high resolution; the pages break the same way at
    // screen resolution, which writes the file many times faster.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(g_dir->filePath(QStringLiteral("act.pdf")));
    SetupActPage(printer);
    PrintActDocument(*document, &printer);
    return 0;
}
