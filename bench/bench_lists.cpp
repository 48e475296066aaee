// Times opening the main lists of a large register and the refresh of the
// acts view, beside the sqlite3 shell running the same statements on the same
// file, and prints each ratio and the program's peak memory.
//
//   glademark-bench-lists PATH [SQLITE3]
//
// PATH: a database filled by glademark-bench-fill. Not a test: the figures
// depend on the machine; the goals are ratio <= 1.3 and peak <= 250 MB.

#include "db/DBMain.h"
#include "db/SqlScripts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <functional>
#include <sys/resource.h>

namespace {

double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

double shellMs(const QString &sqlite3, const QString &path, const QStringList &statements)
{
    return bestOf(3, [&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        QStringList args{path};
        for (const QString &s : statements)
            args << s;
        p.start(sqlite3, args);
        p.waitForFinished(-1);
    });
}

long peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() < 2 || !QFileInfo::exists(args[1])) {
        out << "usage: glademark-bench-lists PATH [SQLITE3]\n";
        return 2;
    }
    const QString path = args[1];
    const QString sqlite3 = args.size() > 2 ? args[2] : QStringLiteral("sqlite3");

    TDBModule module(path);
    struct Row {
        const char *name;
        std::function<void()> work;
        QStringList statements;
    };
    const std::vector<Row> rows = {
        {"MainInspections", [&] { module.MainInspections->close(); module.MainInspections->open(); }, {INSPECTIONS_LIST}},
        {"Cuts", [&] { module.Cuts->close(); module.Cuts->open(); }, {CUTS_LIST}},
        {"Acts", [&] { module.Acts->close(); module.Acts->open(); }, {ACTS_LIST}},
        {"UpdateTable(0)", [&] { module.UpdateTable(ActsId); }, {INSPECTIONS_LIST, ACTS_LIST}},
    };
    out << QStringLiteral("%1 %2 %3 %4\n").arg(QStringLiteral("list"), -18).arg(QStringLiteral("program ms"), 12)
               .arg(QStringLiteral("sqlite3 ms"), 12).arg(QStringLiteral("ratio"), 8);
    for (const Row &r : rows) {
        const double ours = bestOf(3, r.work);
        const double shell = shellMs(sqlite3, path, r.statements);
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(QString::fromLatin1(r.name), -18)
                   .arg(ours, 12, 'f', 1)
                   .arg(shell, 12, 'f', 1)
                   .arg(ours / shell, 8, 'f', 2);
        out.flush();
    }
    out << "rows: MainInspections " << module.MainInspections->rowCount() << ", Cuts " << module.Cuts->rowCount()
        << ", Acts " << module.Acts->rowCount() << "\n";
    out << "peak memory with the lists open: " << peakMb() << " MB\n";
    return 0;
}
