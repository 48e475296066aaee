// Times what a user waits for on a large register, in the real main window:
//
//   glademark-bench-speed [DIR]
//
// For N = 20 000 and 100 000 it makes DIR/register-N.db with
// glademark-bench-fill (beside this program) when missing, copies it into a
// fresh data folder and starts itself on it (a process per N, so start-up and
// peak memory are a cold program's). Each line gives the program's time, the
// goal, and the bare engine's time for the same statements (sqlite3 C API:
// step and read every column, store nothing) as the floor; before each, a bare
// Qt window shows what painting a window costs at that moment. Run it under
// xvfb-run on a Release build. Not a test: the figures depend on the machine.

#include "acts/DBAct.h"
#include "cuts/CutSelect.h"
#include "cuts/DBCut.h"
#include "db/DBMain.h"
#include "db/SqlScripts.h"
#include "db/SqliteHandle.h"
#include "foundation/BasicTypes.h"
#include "foundation/FileUtils.h"
#include "ui/Main.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// The time the user-interface thread spent working on the last timed piece of
// work: beside the wall time, which other programs on a busy machine stretch.
double lastCpuMs = -1;

// One line of the table.
void row(const QString &what, double ms, const QString &goal, const QString &floor)
{
    const QString cpu = lastCpuMs < 0 ? QStringLiteral("—") : QString::number(lastCpuMs, 'f', 1);
    out() << QStringLiteral("| %1 | %2 | %3 | %4 | %5 |\n")
                 .arg(what, -44)
                 .arg(ms, 9, 'f', 1)
                 .arg(cpu, 9)
                 .arg(goal, 6)
                 .arg(floor, 9);
    out().flush();
    lastCpuMs = -1;
}

QString floorText(double ms)
{
    return ms < 0 ? QStringLiteral("—") : QString::number(ms, 'f', 1);
}

// The machine's steady clock, the same in every process.
double monotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// The statements a piece of work runs on the program's connection, with their values.
class StatementLog
{
public:
    explicit StatementLog(sqlite3 *db) : FDb(db) { sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StatementLog::trace, this); }
    ~StatementLog() { sqlite3_trace_v2(FDb, 0, nullptr, nullptr); }
    const QStringList &statements() const { return FStatements; }

private:
    static int trace(unsigned, void *self, void *stmt, void *text)
    {
        if (QByteArray(static_cast<const char *>(text)).startsWith("--"))
            return 0; // a trigger's part of the statement
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
        static_cast<StatementLog *>(self)->FStatements << QString::fromUtf8(sql);
        sqlite3_free(sql);
        return 0;
    }
    sqlite3 *FDb;
    QStringList FStatements;
};

// The bare engine over the same file: each statement prepared, stepped to the
// end with every column read, finalized; the best of three runs in ms.
double engineMs(const QString &file, const QStringList &statements)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return -1;
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        for (const QString &text : statements) {
            const QByteArray sql = text.toUtf8();
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
                continue;
            const int columns = sqlite3_column_count(stmt);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_INTEGER: (void)sqlite3_column_int64(stmt, c); break;
                    case SQLITE_FLOAT: (void)sqlite3_column_double(stmt, c); break;
                    case SQLITE_TEXT: (void)sqlite3_column_text(stmt, c); (void)sqlite3_column_bytes(stmt, c); break;
                    default: break;
                    }
                }
            }
            sqlite3_finalize(stmt);
        }
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    sqlite3_close(db);
    return best;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    const double cpu = threadCpuMs();
    t.start();
    work();
    lastCpuMs = threadCpuMs() - cpu;
    return t.nsecsElapsed() / 1e6;
}

// The median of several runs; lastCpuMs becomes the median of theirs.
double median(std::vector<double> wall, std::vector<double> cpu)
{
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    lastCpuMs = cpu[cpu.size() / 2];
    return wall[wall.size() / 2];
}

// How long the window thread leaves input waiting: a watch thread posts a
// stamped call to it every 2 ms, and each call notes how late it ran. A freeze
// of F ms makes the first call posted in it wait F ms less at most 2 ms.
class FreezeWatch : public QObject
{
public:
    FreezeWatch()
    {
        FThread = std::thread([this] {
            while (!FStop) {
                const double stamp = monotonicMs();
                QMetaObject::invokeMethod(this, [this, stamp] { arrived(stamp); }, Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~FreezeWatch() override { stop(); }
    void stop()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }
    // The longest wait of a call posted at or after `from` (monotonic ms), and when it was posted.
    std::pair<double, double> longest(double from) const
    {
        const std::lock_guard lock(FMutex);
        std::pair<double, double> worst{0, from};
        for (const auto &[stamp, wait] : FWaits)
            if (stamp >= from && wait > worst.first)
                worst = {wait, stamp};
        return worst;
    }

private:
    void arrived(double stamp)
    {
        const std::lock_guard lock(FMutex);
        FWaits.emplace_back(stamp, monotonicMs() - stamp);
    }
    std::thread FThread;
    std::atomic<bool> FStop{false};
    mutable std::mutex FMutex;
    std::vector<std::pair<double, double>> FWaits;
};

// A bare Qt window of the same make (menus, a tool bar, a table) shown the
// same way, up to its first paint: what the program's own window is compared with.
int runBare(int argc, char *argv[])
{
    // --bare LAUNCHED_AT
    const double launchedAt = QByteArray(argv[2]).toDouble();
    QApplication app(argc, argv);
    QMainWindow window;
    for (const char *title : {"Файл", "Правка", "Вид", "Вставка", "Инструменты", "Справка"}) {
        QMenu *menu = window.menuBar()->addMenu(QString::fromUtf8(title));
        for (int i = 0; i < 6; ++i)
            menu->addAction(QStringLiteral("Команда %1").arg(i));
    }
    QToolBar *bar = window.addToolBar(QStringLiteral("Панель"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (int i = 0; i < 5; ++i)
        bar->addAction(QStringLiteral("Кнопка %1").arg(i));
    QStandardItemModel model(100, 8);
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 8; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("%1.%2").arg(r).arg(c)));
    auto *table = new QTableView(&window);
    table->setModel(&model);
    window.setCentralWidget(table);
    window.statusBar()->showMessage(QStringLiteral("Записей: 100"));
    struct Painted : QObject {
        QWidget *window;
        double launchedAt;
        bool seen = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (!seen && event->type() == QEvent::Paint && widget && widget->window() == window) {
                seen = true;
                QTimer::singleShot(0, qApp, [this] {
                    lastCpuMs = threadCpuMs();
                    row(QStringLiteral("bare Qt window painted"), monotonicMs() - launchedAt, QStringLiteral("—"),
                        QStringLiteral("—"));
                    qApp->quit();
                });
            }
            return false;
        }
    } painted;
    painted.window = &window;
    painted.launchedAt = launchedAt;
    app.installEventFilter(&painted);
    if (QScreen *where = window.screen())
        window.setGeometry(where->availableGeometry());
    window.showMaximized();
    return app.exec();
}

// The program on one register: start-up, then the operations, then exit.
class Child : public QObject
{
public:
    Child(const QString &dataDir, double launchedAt, int n) : FLaunchedAt(launchedAt), FN(n)
    {
        FReady = sinceLaunch();
        FPaths = std::make_unique<TPathFinder>(dataDir, TPathFinder::ExeDir());
        SystemPath = FPaths.get();
        FModule = std::make_unique<TDBModule>(FPaths->DataBase(), nullptr, TDBModule::Loading::Background);
        DBModule = FModule.get();
        FDMAct = std::make_unique<TDMAct>();
        DMAct = FDMAct.get();
        FDMCut = std::make_unique<TDMCut>();
        DMCut = FDMCut.get();
        FForm = std::make_unique<TFormMain>();
        FormMain = FForm.get();
        qApp->installEventFilter(this);
        for (TDataList *list : {DBModule->MainInspections, DBModule->Cuts, DBModule->Acts})
            connect(list, &TDataList::reset, this, &Child::listArrived);
        FForm->ShowOnScreen();
    }
    ~Child() override
    {
        qApp->removeEventFilter(this);
        for (TDataList *list : {DBModule->MainInspections, DBModule->Cuts, DBModule->Acts})
            disconnect(list, nullptr, this, nullptr);
        FormMain = nullptr;
        FForm.reset();
        DMCut = nullptr;
        FDMCut.reset();
        DMAct = nullptr;
        FDMAct.reset();
        DBModule = nullptr;
        FModule.reset();
        SystemPath = nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        if (FPainted < 0 && widget->window() == FForm.get())
            QTimer::singleShot(0, this, [this] {
                FPainted = sinceLaunch();
                FPaintedCpu = threadCpuMs();
            });
        DataGrid *grid = FForm->InspectionsGrid;
        if (watched != grid->viewport() || grid->model()->rowCount() == 0)
            return false;
        // The first rows painted, whether the first screenful or the whole list.
        if (FFirstShown < 0 && !FFirstPending) {
            FFirstPending = true;
            QTimer::singleShot(0, this, [this] {
                FFirstShown = sinceLaunch();
                FFirstShownCpu = threadCpuMs();
            });
        }
        if (FActsShown < 0 && DBModule->MainInspections->isOpen() && !FActsPending) {
            FActsPending = true;
            QTimer::singleShot(0, this, [this] {
                FActsShown = sinceLaunch();
                FActsShownCpu = threadCpuMs();
                maybeRun();
            });
        }
        return false;
    }

private:
    double sinceLaunch() const { return monotonicMs() - FLaunchedAt; }

    void listArrived()
    {
        for (TDataList *list : {DBModule->MainInspections, DBModule->Cuts, DBModule->Acts})
            if (list->isLoading() || !list->isOpen())
                return;
        if (FAllLoaded < 0)
            FAllLoaded = sinceLaunch();
        maybeRun();
    }

    void maybeRun()
    {
        if (FActsShown >= 0 && FAllLoaded >= 0 && !FRan) {
            FRan = true;
            FWatch.stop();
            QTimer::singleShot(0, this, [this] {
                run();
                qApp->quit();
            });
        }
    }

    void run();

    std::unique_ptr<TPathFinder> FPaths;
    std::unique_ptr<TDBModule> FModule;
    std::unique_ptr<TDMAct> FDMAct;
    std::unique_ptr<TDMCut> FDMCut;
    std::unique_ptr<TFormMain> FForm;
    double FLaunchedAt;
    int FN;
    double FPaintedCpu = -1, FFirstShownCpu = -1, FActsShownCpu = -1;
    double FReady = -1, FPainted = -1, FFirstShown = -1, FActsShown = -1, FAllLoaded = -1;
    bool FFirstPending = false, FActsPending = false, FRan = false;
    FreezeWatch FWatch; // from the program's start to the end of start-up
};

void Child::run()
{
    TDBModule &m = *DBModule;
    const QString file = FPaths->DataBase();
    const QString n = QString::number(FN);
    sqlite3 *db = sharedSqliteHandle(m.MainConnection);
    DataGrid *grid = FForm->InspectionsGrid;
    const auto paint = [grid] { grid->viewport()->repaint(); };

    row(QStringLiteral("start-up: program loaded (Qt, fonts), N=") + n, FReady, QStringLiteral("—"),
        QStringLiteral("—"));
    lastCpuMs = FPaintedCpu;
    row(QStringLiteral("start-up: window painted, N=") + n, FPainted, QStringLiteral("100"), QStringLiteral("—"));
    lastCpuMs = FFirstShownCpu;
    row(QStringLiteral("start-up: first acts rows, N=") + n, FFirstShown, QStringLiteral("300"),
        floorText(engineMs(file, {QStringLiteral("SELECT * FROM (%1) LIMIT 100").arg(INSPECTIONS_VIEW)})));
    lastCpuMs = FActsShownCpu;
    row(QStringLiteral("start-up: all acts rows shown, N=") + n, FActsShown, QStringLiteral("500"),
        floorText(engineMs(file, {INSPECTIONS_VIEW})));
    row(QStringLiteral("start-up: every list loaded, N=") + n, FAllLoaded, QStringLiteral("1200"),
        floorText(engineMs(file, {INSPECTIONS_VIEW, CUTS_LIST, ACTS_LIST})));
    // From the window's first paint to the end of start-up.
    const auto [freeze, at] = FWatch.longest(FLaunchedAt + FPainted);
    row(QStringLiteral("start-up: longest freeze (at %1 ms), N=").arg(at - FLaunchedAt, 0, 'f', 0) + n, freeze,
        QStringLiteral("50"), QStringLiteral("—"));

    // The act and the site in the middle of the register, and the forest user of that act.
    TDataList *view = m.MainInspections;
    const int middle = view->rowCount() / 2;
    const qint64 actId = view->value(middle, view->fieldIndex("ID_INSPECTION")).toLongLong();
    const qint64 cutId = view->value(middle, view->fieldIndex("ID_CUT")).toLongLong();

    // An act saved as its dialog saves it (the act and its site's flag in
    // one transaction, then the rows that show them re-read); the dialog's
    // opening is not timed.
    std::vector<double> times, cpu;
    QStringList statements;
    for (int i = 0; i < 5; ++i) {
        view->setCurrentRow(view->rowOfKey(actId));
        DMAct->OpenAct();
        DMAct->EditAct();
        DMAct->Acts()->setValue(QStringLiteral("DECISION"), QStringLiteral("Решение %1").arg(i));
        StatementLog log(db);
        times.push_back(timed([&] {
            DMAct->PostAct();
            paint();
        }));
        cpu.push_back(lastCpuMs);
        statements = log.statements();
        DMAct->CloseAct();
    }
    row(QStringLiteral("act saved, N=") + n, median(times, cpu), QStringLiteral("60"), floorText(engineMs(file, statements)));

    // A felling site saved: its row of Cuts stored, it and its acts re-read.
    times.clear();
    cpu.clear();
    for (int i = 0; i < 5; ++i) {
        m.Cuts->locate(QStringLiteral("ID_CUT"), cutId);
        m.Cuts->edit();
        m.Cuts->setValue(QStringLiteral("STAND"), 10 + i);
        StatementLog log(db);
        times.push_back(timed([&] {
            m.PostCut();
            paint();
        }));
        cpu.push_back(lastCpuMs);
        statements = log.statements();
    }
    row(QStringLiteral("site saved, N=") + n, median(times, cpu), QStringLiteral("60"), floorText(engineMs(file, statements)));

    // A forest user renamed: the one with the most acts.
    const QString busiest = QStringLiteral(
        "SELECT c.ID_USER FROM INSPECTIONS i JOIN CUTS c ON c.ID_CUT = i.ID_CUT WHERE c.ID_USER IS NOT NULL "
        "GROUP BY c.ID_USER ORDER BY COUNT(*) DESC LIMIT 1");
    QSqlQuery top(m.MainConnection);
    const qint64 userId = top.exec(busiest) && top.next() ? top.value(0).toLongLong() : 0;
    m.OpenUsers();
    times.clear();
    cpu.clear();
    qint64 shownRows = 0;
    for (int i = 0; i < 5; ++i) {
        StatementLog log(db);
        TUser user;
        user.SetID(int(userId));
        user.Name = QStringLiteral("Лесопользователь %1").arg(i);
        times.push_back(timed([&] {
            m.Users->locate(QStringLiteral("ID_USER"), userId);
            m.UserEdit(user);
            paint();
        }));
        cpu.push_back(lastCpuMs);
        statements = log.statements();
        shownRows = m.Keys(QStringLiteral("SELECT i.ID_INSPECTION FROM INSPECTIONS i JOIN CUTS c ON c.ID_CUT = i.ID_CUT "
                                          "WHERE c.ID_USER = :ID"),
                           QStringLiteral("ID"), userId)
                        .size();
    }
    row(QStringLiteral("forest user renamed (%1 acts), N=").arg(shownRows) + n, median(times, cpu), QStringLiteral("60"),
        floorText(engineMs(file, statements)));

    // The grid: a first sort by date, a filter keystroke on dates, a find without a match.
    FForm->SelectView(ActsId);
    const int dateColumn = grid->columnOf(QStringLiteral("DATE"));
    row(QStringLiteral("first sort by date, N=") + n, timed([&] {
            grid->titleClicked(dateColumn, false);
            paint();
        }),
        QStringLiteral("50"), QStringLiteral("—"));

    grid->setFilterRowVisible(true);
    const QString shownDate = grid->model()->index(0, dateColumn).data().toString(); // dd.MM.yyyy
    grid->setFilterText(QStringLiteral("DATE"), shownDate.mid(3)); // MM.yyyy, as typed
    const double filter = timed([&] {
        grid->applyFilters(); // what the pause in typing starts
        paint();
    });
    row(QStringLiteral("filter keystroke on dates (%1 rows left), N=").arg(grid->model()->rowCount()) + n, filter,
        QStringLiteral("50"), QStringLiteral("—"));
    grid->setFilterText(QStringLiteral("DATE"), QString());
    grid->applyFilters();

    times.clear();
    cpu.clear();
    for (int i = 0; i < 3; ++i) {
        grid->selectRow(0);
        times.push_back(timed([&] {
            grid->findNext(QStringLiteral("нет такого текста"), -1);
            paint();
        }));
        cpu.push_back(lastCpuMs);
    }
    row(QStringLiteral("find without a match, N=") + n, median(times, cpu), QStringLiteral("50"), QStringLiteral("—"));
    times.clear();
    cpu.clear();
    for (int i = 0; i < 3; ++i) {
        grid->selectRow(0);
        times.push_back(timed([&] {
            grid->findNext(QStringLiteral("99999999"), -1); // digits: the numbers are looked at too
            paint();
        }));
        cpu.push_back(lastCpuMs);
    }
    row(QStringLiteral("find digits without a match, N=") + n, median(times, cpu), QStringLiteral("50"), QStringLiteral("—"));
    // The site chooser of a new act, up to its rows in its grid.
    times.clear();
    cpu.clear();
    int chooserRows = 0;
    for (int i = 0; i < 3; ++i) {
        times.push_back(timed([&] {
            TFormCutSelect chooser;
            chooser.SetValue(int(cutId));
            chooserRows = chooser.CutsList()->rowCount();
        }));
        cpu.push_back(lastCpuMs);
    }
    row(QStringLiteral("site chooser's rows (%1), N=").arg(chooserRows) + n, median(times, cpu), QStringLiteral("300"),
        floorText(engineMs(file, {CUTS_LIST})));
    row(QStringLiteral("peak memory (MB), N=") + n, double(peakMb()), QStringLiteral("250"), QStringLiteral("—"));
}

int runChild(int argc, char *argv[])
{
    // --child DATADIR LAUNCHED_AT N
    const QString dataDir = QString::fromLocal8Bit(argv[2]);
    const double launchedAt = QByteArray(argv[3]).toDouble();
    const int n = QByteArray(argv[4]).toInt();
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    Child child(dataDir, launchedAt, n);
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 5 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv);
    if (argc >= 3 && QByteArray(argv[1]) == "--bare")
        return runBare(argc, argv);

    QCoreApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const QString fill = QCoreApplication::applicationDirPath() + QStringLiteral("/glademark-bench-fill");
    out() << QStringLiteral("| %1 | %2 | %3 | %4 | %5 |\n")
                 .arg(QStringLiteral("what"), -44)
                 .arg(QStringLiteral("wall ms"), 9)
                 .arg(QStringLiteral("UI CPU ms"), 9)
                 .arg(QStringLiteral("goal"), 6)
                 .arg(QStringLiteral("engine ms"), 9);
    out() << "|---|---|---|---|---|\n";
    out().flush();
    for (int n : {20000, 100000}) {
        const QString source = QDir(dir).filePath(QStringLiteral("register-%1.db").arg(n));
        if (!QFileInfo::exists(source)) {
            QProcess::execute(fill, {source, QString::number(n)});
            if (!QFileInfo::exists(source))
                return 1;
        }
        // A fresh data folder with a copy: the runs write to the register.
        QTemporaryDir data;
        const TPathFinder paths(data.path(), QCoreApplication::applicationDirPath());
        QDir().mkpath(QFileInfo(paths.DataBase()).path());
        if (!QFile::copy(source, paths.DataBase()))
            return 1;
        QProcess bare;
        bare.setProcessChannelMode(QProcess::ForwardedChannels);
        bare.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--bare"), QString::number(monotonicMs(), 'f', 3)});
        bare.waitForFinished(-1);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        const double launchedAt = monotonicMs();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), data.path(), QString::number(launchedAt, 'f', 3), QString::number(n)});
        child.waitForFinished(-1);
        if (child.exitCode() != 0)
            return child.exitCode();
    }
    return 0;
}
