// What the change history costs (not a test):
//
//   glademark-bench-history [FOLDER]
//
// On the register of 100 000 sites and acts (made by glademark-bench-fill in
// FOLDER when missing, then copied): an act saved as the act dialog saves it
// (act row and its site in one transaction, the rows re-read) and a forest
// user renamed, each with the history recorded and without; then the journal
// window opened over 1 000 000 entries, to its first rows.
#include "db/DBMain.h"
#include "db/History.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "foundation/BasicTypes.h"
#include "foundation/Messages.h"
#include "widgets/HistoryWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

// Measures on a temporary copy, so the source register stays as it was for later runs. main picks
// one act with its site and user, and times saves and renames in turn, first with the history on,
// then detached. It attaches the history again, fills the HISTORY table and times the journal
// window. Results go out through row() as lines of a Markdown table, and DBModule points to the
// module during the work and is cleared on both ways out.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// Takes the list by value, so sorting leaves the caller's order alone. With an even count it gives
// the upper of the two middle values; for 41 rounds it is the true middle, index 20.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

template <typename F> double timeMs(F f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

void row(const QString &what, double ms, const QString &goal)
{
    out() << QStringLiteral("| %1 | %2 | %3 |\n").arg(what, -52).arg(ms, 8, 'f', 2).arg(goal);
    // Each result shows at once, while the slower steps after it still run.
    out().flush();
}

// An act saved as the dialog saves it: its volume and its site's flag in one transaction.
double saveAct(TDBModule &m, int act, int cut, int round)
{
    return timeMs([&] {
        TTransaction tx(m.MainConnection, {m.Cuts, m.Acts});
        if (m.Cuts->locate(QStringLiteral("ID_CUT"), cut)) {
            m.Cuts->edit();
            m.Cuts->setValue(QStringLiteral("INSPECTED"), 1);
            m.Cuts->post();
        }
        m.Acts->locate(QStringLiteral("ID_INSPECTION"), act);
        m.Acts->edit();
        // The value changes with the round, so each save has something new to write: rounds 0, 1
        // and 2 give 50.0, 50.25 and 50.5.
        m.Acts->setValue(QStringLiteral("VOLUMEBIG_CUT"), 50.0 + round * 0.25);
        m.Acts->post();
        tx.commit();
        // The re-reading follows the commit but is still inside the timed part.
        m.MainInspections->refreshRows({act});
        m.Acts->refreshRows({act});
        m.Cuts->refreshRows({cut});
    });
}

// Goes through UserEdit() with a fresh TUser holding the key and a new name; the round number in
// the name makes each call a real change.
double renameUser(TDBModule &m, int user, int round)
{
    return timeMs([&] {
        m.Users->locate(QStringLiteral("ID_USER"), user);
        TUser u;
        u.SetID(user);
        u.Name = QStringLiteral("ООО Лесозаготовитель %1").arg(round);
        m.UserEdit(u);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const QString source = QDir(dir).filePath(QStringLiteral("register-100000.db"));
    if (!QFileInfo::exists(source)) {
        // Waits for the fill program, taken from this program's own folder. Whether the file
        // exists afterwards decides if the run goes on.
        QProcess::execute(QCoreApplication::applicationDirPath() + QStringLiteral("/glademark-bench-fill"),
                          {source, QStringLiteral("100000")});
        if (!QFileInfo::exists(source))
            return 1;
    }
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("Glademark.db"));
    if (!QFile::copy(source, path))
        return 1;
    // QFile::copy keeps the permissions of the source, so a read-only register would give a copy
    // that cannot be written.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    out() << "| what | median ms | goal |\n|---|---|---|\n";
    try {
        TDBModule m(path);
        DBModule = &m;
        m.OpenUsers();
        QSqlQuery q(m.MainConnection);
        RunSql(q, QStringLiteral("SELECT ID_INSPECTION, ID_CUT FROM INSPECTIONS ORDER BY ID_INSPECTION LIMIT 1 OFFSET 50000"));
        q.next();
        const int act = q.value(0).toInt();
        const int cut = q.value(1).toInt();
        RunSql(q, QStringLiteral("SELECT ID_USER FROM CUTS WHERE ID_CUT = :C"), {{QStringLiteral("C"), cut}});
        q.next();
        const int user = q.value(0).toInt();
        // Ends the last SELECT, so no open read remains on the connection during the timed writes.
        q.finish();

        constexpr int rounds = 41;
        // The first pass uses the connection as the module opened it; Detach runs just before the
        // second.
        for (bool recorded : {true, false}) {
            if (!recorded)
                History::Detach(m.MainConnection);
            QList<double> saves;
            QList<double> renames;
            for (int i = 0; i < rounds; ++i) {
                // The offset of 100 keeps the passes apart: the first writes volumes from 50.0 to
                // 60.0, the second from 75.0 to 85.0, so no save repeats a value.
                saves << saveAct(m, act, cut, i + (recorded ? 0 : 100));
                renames << renameUser(m, user, i + (recorded ? 0 : 100));
            }
            const QString how = recorded ? QStringLiteral("history on") : QStringLiteral("history off");
            row(QStringLiteral("act saved (100 000 acts), ") + how, median(saves), QStringLiteral("+10 ms at most"));
            row(QStringLiteral("forest user renamed (100 000 sites), ") + how, median(renames), QString());
        }
        History::Attach(m.MainConnection, History::CurrentLogin(), History::CurrentComputer());

        // 1 000 000 entries of the kinds the register writes, in one transaction.
        {
            TTransaction tx(m.MainConnection);
            QSqlQuery insert(m.MainConnection);
            insert.prepare(QStringLiteral("INSERT INTO HISTORY (STAMP, LOGIN, COMPUTER, TABLE_NAME, ROW_KEY, KIND, "
                                          "VALUES_JSON, TX) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
            const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
            for (int i = 0; i < 1000000; ++i) {
                // One entry a minute, which spreads the million over about 694 days.
                insert.bindValue(0, start.addSecs(i * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                insert.bindValue(1, i % 7 == 0 ? QStringLiteral("petrov") : QStringLiteral("ivanov"));
                insert.bindValue(2, QStringLiteral("lesnichestvo-%1").arg(i % 5));
                insert.bindValue(3, i % 3 == 0 ? QStringLiteral("CUTS") : QStringLiteral("INSPECTIONS"));
                // Keys cycle through 1 to 100000, so each key number comes up ten times.
                insert.bindValue(4, 1 + i % 100000);
                insert.bindValue(5, 2);
                insert.bindValue(6, i % 3 == 0 ? QStringLiteral("{\"AREA\":[5.5,6.25]}")
                                               : QStringLiteral("{\"VOLUMEBIG_CUT\":[98.5,101.25],\"ID_USER\":[1,2]}"));
                // Integer division puts three entries in a row under one TX: 0, 1 and 2 get 0,
                // then 3, 4 and 5 get 1.
                insert.bindValue(7, i / 3);
                ExecSql(insert);
            }
            tx.commit();
        }
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer t;
            t.start();
            // Stays -1 in the table if the timer finds no visible dialog.
            double firstRows = -1;
            int shown = 0;
            // Queued before the window opens, because it can run only once an event loop turns. It
            // notes the time, counts the rows and rejects the dialog, so that the call below can
            // return.
            QTimer::singleShot(0, [&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) {
                        firstRows = t.nsecsElapsed() / 1e6;
                        if (auto *view = d->findChild<QTableView *>(QStringLiteral("JournalGrid")))
                            shown = view->model()->rowCount();
                        d->reject();
                    }
            });
            ShowHistoryJournal(nullptr);
            row(QStringLiteral("journal opened on 1 000 000 entries (%1 rows in)").arg(shown), firstRows,
                QStringLiteral("1000 ms"));
        }
        DBModule = nullptr;
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << "\n";
        // The module was destroyed on leaving the try block, so the global must not go on pointing
        // to it.
        DBModule = nullptr;
        return 1;
    }
    return 0;
}
