// The register on a PostgreSQL server beside the same register in a file:
// the start-up lists, an act saved, a forest user renamed, and how soon
// another workstation sees a saved change.
//
//   glademark-bench-server FILE.db "postgres:host=… dbname=…"
//
// FILE.db: a register made by glademark-bench-fill. The server database must be
// empty (the register is copied there first) or hold a copy of the same file.
// Not a test: the figures depend on the machine. Goals on the server: acts rows
// <= 1 s, every list <= 2.5 s, a save <= 100 ms, a change seen <= 1 s.

#include "db/DBMain.h"
#include "db/Engine.h"
#include "db/RegisterCopy.h"
#include "db/SqlError.h"
#include "db/SqlScripts.h"
#include "db/Transaction.h"
#include "foundation/BasicTypes.h"
#include "foundation/Errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

double ms(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    // Each start-up list alone: the server's answer (the statement run and
    // every row received) and then the rows taken into the program's store.
    double answered[3] = {};
    double stored[3] = {};
    double actsRows = 0;
    double everyList = 0;
    double actSaved = 0;
    double userRenamed = 0;
    double changeSeen = 0;
};

Figures measure(const QString &location)
{
    Figures f;
    {
        // The acts view alone, as the window shows it first.
        const QString name = QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            QSqlDatabase db = AddRegisterConnection(location, name);
            if (!db.open())
                throw AppError(QStringLiteral("no connection to ") + location);
            TDataList acts(db);
            acts.setSql(INSPECTIONS_VIEW);
            f.actsRows = ms([&] { acts.open(); });
            const QString lists[3] = {INSPECTIONS_VIEW, CUTS_LIST, ACTS_LIST};
            for (int i = 0; i < 3; ++i) {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                f.answered[i] = ms([&] { RunSql(q, lists[i]); });
                f.stored[i] = ms([&] {
                    std::vector<QVariant> values;
                    const int columns = q.record().count();
                    while (q.next())
                        for (int c = 0; c < columns; ++c)
                            values.push_back(q.value(c));
                });
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
    std::unique_ptr<TDBModule> module;
    f.everyList = ms([&] { module = std::make_unique<TDBModule>(location); });
    DBModule = module.get();

    std::vector<double> saves;
    std::vector<double> renames;
    const int act = module->Acts->value(module->Acts->rowCount() / 2, 0).toInt();
    module->OpenUsers();
    for (int i = 0; i < 7; ++i) {
        saves.push_back(ms([&] {
            module->Acts->locate(QStringLiteral("ID_INSPECTION"), act);
            TTransaction tx(module->MainConnection);
            module->Acts->edit();
            module->Acts->setValue(QStringLiteral("VOLUMEBIG_CUT"), 10.0 + i);
            module->Acts->post();
            tx.commit();
            module->MainInspections->refreshRows({act});
        }));
        renames.push_back(ms([&] {
            module->Users->first();
            TUser user;
            module->UserValue(user);
            user.Name = QStringLiteral("ООО Лес %1").arg(i);
            module->UserEdit(user);
        }));
    }
    f.actSaved = median(saves);
    f.userRenamed = median(renames);

    // Another workstation saves a site; this one's sites list shows it.
    TDBModule other(location);
    const int site = module->Cuts->value(0, 0).toInt();
    other.Cuts->locate(QStringLiteral("ID_CUT"), site);
    other.Cuts->edit();
    other.Cuts->setValue(QStringLiteral("STAND"), QStringLiteral("777"));
    QElapsedTimer seen;
    // The other program's write refreshes the other program's lists only,
    // as it would on its own machine.
    DBModule = &other;
    other.Cuts->post();
    DBModule = module.get();
    seen.start();
    const bool server = IsServerLocation(location);
    if (!server)
        module->CheckOtherWriters(); // the file is asked every 3 s; this is the time after the asking
    const int stand = module->Cuts->fieldIndex(QStringLiteral("STAND"));
    while (seen.elapsed() < 30000
           && module->Cuts->value(module->Cuts->rowOfKey(site), stand).toString() != QLatin1String("777"))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    f.changeSeen = seen.nsecsElapsed() / 1e6;
    DBModule = nullptr;
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() != 3 || !IsServerLocation(args[2])) {
        QTextStream(stderr) << "usage: glademark-bench-server FILE.db \"postgres:host=… dbname=…\"\n";
        return 2;
    }
    try {
        const QString file = args[1];
        const QString server = args[2];
        try {
            const RegisterCopy::Report copied = RegisterCopy::copy(file, server);
            out << "copied to the server: " << copied.rows << " rows\n";
        } catch (const AppError &e) {
            out << "not copied (" << e.message() << "): measuring what the server holds\n";
        }
        out.flush();
        const Figures onFile = measure(file);
        const Figures onServer = measure(server);
        out << QStringLiteral("%1 %2 %3 %4\n").arg(QStringLiteral("what"), -34).arg(QStringLiteral("file"), 10)
                   .arg(QStringLiteral("server"), 10).arg(QStringLiteral("goal (server)"), 14);
        const auto line = [&](const QString &what, double a, double b, const QString &goal) {
            out << QStringLiteral("%1 %2 %3 %4\n").arg(what, -34).arg(a, 7, 'f', 0).arg(b, 10, 'f', 0).arg(goal, 14);
        };
        line(QStringLiteral("acts rows, ms"), onFile.actsRows, onServer.actsRows, QStringLiteral("1000"));
        line(QStringLiteral("every list loaded, ms"), onFile.everyList, onServer.everyList, QStringLiteral("2500"));
        const QString names[3] = {QStringLiteral("acts view"), QStringLiteral("sites"), QStringLiteral("acts")};
        for (int i = 0; i < 3; ++i) {
            line(QStringLiteral("  %1 by QtSql: answer, ms").arg(names[i]), onFile.answered[i], onServer.answered[i], QString());
            line(QStringLiteral("  %1 by QtSql: values, ms").arg(names[i]), onFile.stored[i], onServer.stored[i], QString());
        }
        line(QStringLiteral("act saved, ms"), onFile.actSaved, onServer.actSaved, QStringLiteral("100"));
        line(QStringLiteral("forest user renamed, ms"), onFile.userRenamed, onServer.userRenamed, QStringLiteral("100"));
        line(QStringLiteral("change seen elsewhere, ms"), onFile.changeSeen, onServer.changeSeen, QStringLiteral("1000"));
        out << "(the file's change is seen after its 3 s poll asks; the time shown starts when it asks)\n";
    } catch (const std::exception &e) {
        QTextStream(stderr) << ErrorText(e) << '\n';
        return 1;
    }
    return 0;
}
