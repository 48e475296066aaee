// The printed act on a large register: building the print record of one act
// (GenerateAct) and laying it out to a PDF, beside the sqlite3 shell's time
// for the same record's statements.
//
//   glademark-bench-print PATH [ROUNDS]
//
// PATH is a register made by glademark-bench-fill. Each round prints a
// different act from the middle of the register to a temporary PDF. The goal
// is 0.2 s for the whole act.

#include "db/DBMain.h"
#include "db/DataList.h"
#include "db/SqlScripts.h"
#include "printing/ActReport.h"
#include "printing/ActPrint.h"
#include "printing/ActPrintRecord.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

// Works on a by-value copy and replaces every match of the text, so no other parameter in the
// statement may begin with the same name: ID_PERSON would also match inside :ID_PERSON2.
QString withKey(QString sql, const QString &param, qint64 value)
{
    // For the shell only: it has no bound parameters on its command line.
    return sql.replace(QLatin1Char(':') + param, QString::number(value));
}

// The statements one record reads, timed by the sqlite3 shell (seconds).
double shellSeconds(const QString &path, const TDBModule &module, int act)
{
    // The act's own foreign keys are read first, so that the shell looks up the persons, site and
    // user this act refers to.
    TDataList keys(module.MainConnection);
    keys.setSql(QStringLiteral("SELECT ID_CUT, ID_CHAIRMAN, ID_PERSON2, ID_PERSON3, ID_OTHERPERSON, ID_DIRECTOR, "
                               "ID_USERPERSON FROM INSPECTIONS WHERE ID_INSPECTION = :ID"));
    keys.setParam(QStringLiteral("ID"), act);
    keys.open();
    // The timer prints one line per statement; sending the rows to /dev/null keeps their text out
    // of what is parsed below.
    QStringList script{QStringLiteral(".timer on"), QStringLiteral(".output /dev/null")};
    script << withKey(QStringLiteral("SELECT * FROM (%1) WHERE ID_INSPECTION = :ID_INSPECTION").arg(INSPECTIONS_LIST),
                      QStringLiteral("ID_INSPECTION"), act)
                  + QLatin1Char(';');
    // One lookup per role, run even when two roles name the same person.
    for (const char *person : {"ID_CHAIRMAN", "ID_PERSON2", "ID_PERSON3", "ID_OTHERPERSON", "ID_DIRECTOR"})
        script << withKey(PERSON_IN_ACT, QStringLiteral("ID_PERSON"), keys.asInteger(QLatin1String(person)))
                      + QLatin1Char(';');
    script << withKey(USERPERSON_IN_ACT, QStringLiteral("ID_USERPERSON"), keys.asInteger(QStringLiteral("ID_USERPERSON")))
                  + QLatin1Char(';');
    script << withKey(CLEANING_LIST, QStringLiteral("ID_CUT"), keys.asInteger(QStringLiteral("ID_CUT"))) + QLatin1Char(';');
    script << withKey(VIOLATIONS_LIST, QStringLiteral("ID_INSPECTION"), act) + QLatin1Char(';');

    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {path});
    shell.write(script.join(QLatin1Char('\n')).toUtf8() + "\n.quit\n");
    // End of input, so the shell cannot sit waiting for more commands.
    shell.closeWriteChannel();
    // Also false when the shell could not be started; -1 then stands in place of a time.
    if (!shell.waitForFinished(60000))
        return -1;
    double total = 0;
    // One match per timed statement, added up: 0.002 and 0.003 give 0.005. No match at all leaves
    // 0.
    const QRegularExpression real(QStringLiteral("Run Time: real ([0-9.]+)"));
    for (auto it = real.globalMatch(QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError()));
         it.hasNext();)
        total += it.next().captured(1).toDouble();
    return total;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTextStream out(stdout);
    if (argc < 2) {
        QTextStream(stderr) << "usage: glademark-bench-print PATH [ROUNDS]\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    // atoi gives 0 for text that is no number, which becomes 1, so the median and maximum below
    // have at least one value.
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
    const QString templ = QCoreApplication::applicationDirPath() + QStringLiteral("/../Reports/Standart.fr3");

    TDBModule module(path);
    DBModule = &module;
    const int acts = module.MainInspections->rowCount();
    out << "register: " << acts << " acts\n";
    if (acts == 0)
        return 1;

    QTemporaryDir dir;
    std::vector<double> build, render, shell;
    for (int i = 0; i < rounds; ++i) {
        // Steps through the second half of the list, wrapping inside it: with 20000 acts the rows
        // are 10000, 10997, 11994 and so on, so neighbouring rounds do not read adjacent rows.
        module.MainInspections->setCurrentRow(acts / 2 + i * 997 % (acts / 2));
        const int act = module.MainInspections->asInteger(QStringLiteral("ID_INSPECTION"));
        QElapsedTimer t;
        t.start();
        module.GenerateAct();
        build.push_back(t.nsecsElapsed() / 1e9);
        // Rendering is counted from here, so creating the form and loading its template are part
        // of it.
        t.restart();
        TInspectionPrintForm form;
        form.LoadFromFile(templ);
        // Must be set before ShowReport, and anew each round: the handler holds this round's act
        // by reference.
        SetReportPreview([&](QTextDocument &document) {
            WriteActPdf(document, dir.filePath(QStringLiteral("act-%1.pdf").arg(act)));
        });
        form.ShowReport();
        render.push_back(t.nsecsElapsed() / 1e9);
        // Runs after both times are taken, so the shell adds nothing to them.
        shell.push_back(shellSeconds(path, module, act));
    }
    // Sorts a copy, because build and render must stay in round order for the totals. With an even
    // count it takes the upper middle: the sixth smallest of 10.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const auto max = [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); };
    // Added round by round, since the slowest build and slowest render may be different acts: 0.05
    // + 0.03 and 0.02 + 0.10 give a maximum of 0.12, not 0.15.
    std::vector<double> total(build.size());
    for (size_t i = 0; i < build.size(); ++i)
        total[i] = build[i] + render[i];
    out << QStringLiteral("GenerateAct        median %1 s, max %2 s\n").arg(median(build), 0, 'f', 4).arg(max(build), 0, 'f', 4);
    out << QStringLiteral("render to PDF      median %1 s, max %2 s\n").arg(median(render), 0, 'f', 4).arg(max(render), 0, 'f', 4);
    out << QStringLiteral("whole act          median %1 s, max %2 s (goal 0.2 s)\n")
               .arg(median(total), 0, 'f', 4)
               .arg(max(total), 0, 'f', 4);
    out << QStringLiteral("sqlite3 shell, same statements: median %1 s\n").arg(median(shell), 0, 'f', 4);
    // The module is a local destroyed on return, so the global pointer is cleared while it still
    // exists.
    DBModule = nullptr;
    return 0;
}
