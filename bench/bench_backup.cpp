// Times a checked copy and a quick_check of a register, and the longest a
// save waits while the copy runs: glademark-bench-backup PATH
// (make a big register first: glademark-bench-fill /tmp/big.db 100000).
#include "db/Backup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <sqlite3.h>

// Runs the quick check on its own first, then starts a second thread that inserts rows through its
// own SQLite connection while the main thread copies the same file. The threads share three
// atomics: the main thread sets done, and the writer keeps the count and the longest time. The
// writer must be joined before the table is dropped and the connection closed, because it uses
// that connection until it ends.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: glademark-bench-backup PATH\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;

    QElapsedTimer t;
    t.start();
    const QString problem = Backup::QuickCheck(path);
    std::printf("quick_check: %lld ms (%s)\n", t.elapsed(), problem.isEmpty() ? "ok" : qPrintable(problem));

    // A save every 20 ms on a table of its own while the copy runs.
    sqlite3 *w = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &w, SQLITE_OPEN_READWRITE, nullptr);
    // An insert that meets a lock waits up to 5 seconds for it, so the wait shows in the measured
    // time.
    sqlite3_busy_timeout(w, 5000);
    sqlite3_exec(w, "CREATE TABLE IF NOT EXISTS BENCH_SAVES (N INTEGER)", nullptr, nullptr, nullptr);
    std::atomic<bool> done{false};
    std::atomic<long long> longest{0};
    std::atomic<int> saves{0};
    std::thread writer([&] {
        while (!done) {
            const auto start = std::chrono::steady_clock::now();
            if (sqlite3_exec(w, "INSERT INTO BENCH_SAVES VALUES (1)", nullptr, nullptr, nullptr) == SQLITE_OK)
                ++saves;
            const long long us =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
            // A failed insert counts here too, though not in saves. Only this thread writes the
            // value, so a plain compare and store is enough.
            if (us > longest)
                longest = us;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    t.restart();
    int rc = 0;
    try {
        Backup::Copy(path, dir.filePath(QStringLiteral("copy.db")));
        std::printf("copy with its check: %lld ms, %lld bytes\n", t.elapsed(),
                    QFile(dir.filePath(QStringLiteral("copy.db"))).size());
    } catch (const std::exception &e) {
        std::printf("copy failed: %s\n", e.what());
        rc = 1;
    }
    // Reached after a caught copy failure as well, so the writer still stops.
    done = true;
    writer.join();
    sqlite3_exec(w, "DROP TABLE BENCH_SAVES", nullptr, nullptr, nullptr);
    sqlite3_close(w);
    std::printf("saves during the copy: %d, the longest took %.1f ms\n", int(saves), double(longest) / 1000.0);
    return rc;
}
