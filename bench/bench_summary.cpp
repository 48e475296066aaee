// The period summary and the spreadsheet export on a large register.
//
//   glademark-bench-summary PATH
//
// PATH is a register made by glademark-bench-fill (100 000 acts over five
// years). It times, for the last year: reading the summary, showing it in its
// window (tables and chart), and the printed summary (the template filled and
// laid out, then every page printed to a PDF, as the preview draws them, with
// the pages counted by pdfinfo); for the quarter the same. First the XLSX
// export of the whole acts view (as the main window shows it) with the memory
// it took. Goals: summary and window
// within 1 s; the XLSX export within 3 s and 100 MB more memory.

#include "db/DBMain.h"
#include "db/DataList.h"
#include "foundation/BasicTypes.h"
#include "foundation/FileUtils.h"
#include "printing/ActReport.h"
#include "reports/SummaryReport.h"
#include "ui/SummaryWindow.h"
#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextStream>

namespace {

// The memory the process holds now and the most it held (kB), from the kernel.
long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The pages of a PDF as poppler counts them.
int pdfPages(const QString &pdf)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    return pages.match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).toInt();
}

QString seconds(qint64 ns)
{
    return QString::number(ns / 1e9, 'f', 3) + QStringLiteral(" s");
}

// Reads the summary of a period and shows it in its window; then, when asked,
// the printed summary.
void period(QTextStream &out, TDBModule &module, const QString &what, const QDate &from, const QDate &to,
            const QString &templ, const QString &pdf)
{
    const TSummaryFilter filter{from, to, TProgramOptions::DefForestryID, 0, 0};
    QElapsedTimer t;
    t.start();
    TPeriodSummary summary = BuildPeriodSummary(module.MainConnection, filter, TProgramOptions::DefRegionID);
    const qint64 build = t.nsecsElapsed();
    const int acts = int(summary.Acts.size());
    const int cases = summary.Total.Cases;
    t.restart();
    TFormSummary form;
    form.Show(std::move(summary));
    form.show();
    QApplication::processEvents();
    const qint64 shown = t.nsecsElapsed();
    out << what << ": " << acts << " acts, " << cases << " violations\n";
    out << "  summary read                " << seconds(build) << "\n";
    out << "  window with table and chart " << seconds(shown) << "\n";
    out << "  read + window               " << seconds(build + shown) << "  (goal 1 s)\n";
    out.flush();
    if (pdf.isEmpty())
        return;
    t.restart();
    std::unique_ptr<QTextDocument> document = SummaryDocument(templ, form.Summary());
    out << "  printed summary: filled and laid out " << seconds(t.nsecsElapsed());
    out.flush();
    t.restart();
    WriteActPdf(*document, pdf);
    const qint64 printed = t.nsecsElapsed();
    out << ", " << pdfPages(pdf) << " pages to PDF " << seconds(printed) << "\n";
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTextStream out(stdout);
    if (argc < 2) {
        QTextStream(stderr) << "usage: glademark-bench-summary PATH\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile templFile(QCoreApplication::applicationDirPath() + QStringLiteral("/../Reports/") + SUMMARY_REPORT_FILE_NAME);
    if (!templFile.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "no template " << templFile.fileName() << "\n";
        return 1;
    }
    const QString templ = QString::fromUtf8(templFile.readAll());
    QTemporaryDir dir;

    TDBModule module(path);
    DBModule = &module;
    // The acts view as the main window shows it.
    module.MainInspections->waitLoaded();
    DataGrid grid;
    grid.setColumns({{"ID_INSPECTION", "Код"}, {"DATE", "Дата"}, {"FORESTRY_NAME", "Лесхоз"},
                     {"SUBFORESTRY_NAME", "Лесничество"}, {"COMPARTMENT", "Квартал"}, {"STAND", "Выдел"},
                     {"AREA", "Площадь"}, {"TYPE_NAME", "Вид"}, {"CUTKIND_NAME", "Рубка"},
                     {"USER_NAME", "Лесопользователь"}});
    grid.setList(module.MainInspections);
    grid.resize(1200, 600);
    grid.show();
    QApplication::processEvents();
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs")); // the peak from here on
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
    }
    const long before = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    const QString xlsx = dir.filePath(QStringLiteral("acts.xlsx"));
    WriteGridXlsx(grid, xlsx, QStringLiteral("АКТЫ"));
    const qint64 took = t.nsecsElapsed();
    const long peak = statusKb("VmHWM:");
    out << "XLSX of the acts view: " << grid.model()->rowCount() << " rows, " << seconds(took) << " (goal 3 s), "
        << QFileInfo(xlsx).size() / 1024 << " KB\n";
    out << "  memory: " << before / 1024 << " MB before, peak " << peak / 1024 << " MB (at most "
        << (peak - before) / 1024 << " MB more; goal 100)\n";
    const QDate today = QDate::currentDate();
    const QDate yearAgo = today.addYears(-1).addDays(1);
    period(out, module, QStringLiteral("the last year"), yearAgo, today, templ, QString());
    period(out, module, QStringLiteral("this quarter"), QuarterStart(today), QuarterEnd(today), templ,
           dir.filePath(QStringLiteral("quarter.pdf")));
    // Last: a year of this register is some thousand printed pages.
    period(out, module, QStringLiteral("the last year, printed"), yearAgo, today, templ,
           dir.filePath(QStringLiteral("year.pdf")));

    DBModule = nullptr;
    return 0;
}
