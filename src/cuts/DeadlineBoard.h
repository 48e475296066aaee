#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>

class TDataList;

// The deadline board: every felling site that waits for its inspection (see
// CutDeadline.h), with its forest user, place, permit, deadlines and the days
// past the haulage deadline; overdue sites first, then by the deadline. The
// sites are picked from the stored rows of the felling-site list, so a filter
// of that view leaves the board whole; once open, the board follows the
// list's changes (saves, refreshes) on the next turn of the event loop.
class TDeadlineBoard : public QObject
{
    Q_OBJECT

public:
    TDeadlineBoard(TDataList *cuts, QObject *parent = nullptr);

    // The board's rows; closed until Open().
    TDataList *List = nullptr;

    // Reads the board (after the felling sites have arrived); raises the engine's error.
    void Open();
    // Reads it again with today's date; a closed board stays closed.
    void Refresh();
    // The felling site of the board's current row, -1 when there is none.
    int CurrentCutID() const;

    // The board's statement: parameters :KEYS (a JSON array of keys) and :TODAY.
    // The statement on the engine of db: the dialects count days apart.
    static QString Statement(const QSqlDatabase &db);

private:
    void SetParams();
    void Follow();

    TDataList *FCuts;
    QTimer FFollow;
};
