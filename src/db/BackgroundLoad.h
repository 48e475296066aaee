#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QVariantMap>

#include <functional>
#include <memory>

class TDataList;
class TRowStore;

// Reads the statements of several lists, in order, on a worker thread over a
// read-only connection of its own, and hands each list its rows on the
// user-interface thread as soon as they are read, so a window shows before
// its big lists are in. The first list that fails stops the rest: they stay
// closed and failed() tells why.
//
// A list that is still loading counts as closed; anything that needs its rows
// (edit, locate, refresh, a command) first waits for them (TDataList calls
// finish()). A write never waits behind a read: TWriteGate interrupts the
// worker for the length of the write, and the read then starts again, so it
// sees the write.
class TBackgroundLoad : public QObject
{
    Q_OBJECT

public:
    // Open: the lists are closed until their rows come. Refresh: open lists
    // are read again and stay usable meanwhile; each takes its new rows
    // unless it is being edited or now reads something else.
    enum class Purpose { Open, Refresh };
    TBackgroundLoad(const QString &databaseFile, const QList<TDataList *> &lists, QObject *parent = nullptr,
                    Purpose purpose = Purpose::Open);
    ~TBackgroundLoad() override;

    void start();
    // Waits for the worker and hands every list read its rows.
    void finish();
    bool isLoading(const TDataList *list) const;
    // Every list has its rows (or the read failed).
    bool isDone() const;
    // The list will be read elsewhere: skip it, go on with the others.
    void release(TDataList *list);
    // Stops reading; the lists not handed their rows yet stay closed, and
    // none are handed rows later.
    void abandon();

    // While any gate lives, every loader is stopped; it reads on afterwards.
    static void pauseAll();
    static void resumeAll();

Q_SIGNALS:
    void listLoaded(TDataList *list);
    void failed(const QString &message);

private:
    struct State;
    void run();
    void runOnServer();
    // Reads the items in order with read, handing each list its rows as they come.
    void readItems(const std::function<TRowStore(const QString &, const QVariantMap &)> &read);
    void deliver();
    void stopWorker();
    // Rows read before a write may miss it: they are read again.
    void dropUndelivered();

    std::unique_ptr<State> FState;
};

// Holds every background read off the database while a write runs.
class TWriteGate
{
public:
    TWriteGate() { TBackgroundLoad::pauseAll(); }
    ~TWriteGate() { TBackgroundLoad::resumeAll(); }
    TWriteGate(const TWriteGate &) = delete;
    TWriteGate &operator=(const TWriteGate &) = delete;
};
