#include "cuts/DeadlineBoard.h"

#include "cuts/CutDeadline.h"
#include "db/DataList.h"
#include "db/Engine.h"
#include "db/SqlScripts.h"
#include "foundation/DateTime.h"

#include <QJsonArray>
#include <QJsonDocument>

// The felling-site list's own statement, narrowed to the keys the rule picked.
// Ascending haulage deadlines put the overdue sites first (an empty deadline is
// the earliest of all); the days past it are counted from :TODAY and left empty
// for a deadline not passed or not set.
QString TDeadlineBoard::Statement(const QSqlDatabase &db)
{
    const QString columns = QStringLiteral(
        "SELECT C.ID_CUT, C.USER_NAME, C.FORESTRY_NAME, C.SUBFORESTRY_NAME, C.COMPARTMENT, C.STAND, C.CUT, "
        "C.PERMIT_NUMBER, C.PERMIT_DATE, C.CUT_END, C.FORWARD_END, ");
    if (EngineOf(db) == TEngine::Postgres)
        return columns + QStringLiteral(
            "CASE WHEN C.FORWARD_END IS NULL OR C.FORWARD_END !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}' "
            "OR substr(C.FORWARD_END, 1, 10) <= '1899-12-30' THEN NULL "
            "ELSE NULLIF(GREATEST(CAST(:TODAY AS date) - CAST(substr(C.FORWARD_END, 1, 10) AS date), 0), 0) END "
            "AS DAYS_OVERDUE, "
            "C.INSPECTED, C.FORWARDED "
            "FROM (%1) AS C WHERE C.ID_CUT IN "
            "(SELECT CAST(value AS BIGINT) FROM json_array_elements_text(CAST(:KEYS AS json))) "
            "ORDER BY C.FORWARD_END NULLS FIRST, C.ID_CUT")
            .arg(CUTS_LIST);
    return columns + QStringLiteral(
    "CASE WHEN date(C.FORWARD_END) IS NULL OR date(C.FORWARD_END) <= '1899-12-30' THEN NULL "
    "ELSE NULLIF(MAX(CAST(julianday(:TODAY) - julianday(date(C.FORWARD_END)) AS INTEGER), 0), 0) END "
    "AS DAYS_OVERDUE, "
    "C.INSPECTED, C.FORWARDED "
    "FROM (%1) C WHERE C.ID_CUT IN (SELECT value FROM json_each(:KEYS)) "
               "ORDER BY C.FORWARD_END, C.ID_CUT")
        .arg(CUTS_LIST);
}

TDeadlineBoard::TDeadlineBoard(TDataList *cuts, QObject *parent) : QObject(parent), FCuts(cuts)
{
    List = new TDataList(cuts ? cuts->database() : QSqlDatabase(), this);
    List->setObjectName(QStringLiteral("Deadlines"));
    List->setSql(Statement(List->database()));
    FFollow.setSingleShot(true);
    FFollow.setInterval(0);
    connect(&FFollow, &QTimer::timeout, this, [this] {
        // Not a command of the user's: a board that cannot be read now keeps
        // its rows, and the next save or "Обновить" reads it again.
        try {
            Refresh();
        } catch (const std::exception &) {
        }
    });
    if (cuts) {
        connect(cuts, &TDataList::reset, this, &TDeadlineBoard::Follow);
        connect(cuts, &TDataList::rowsInserted, this, &TDeadlineBoard::Follow);
        connect(cuts, &TDataList::rowsRemoved, this, &TDeadlineBoard::Follow);
        connect(cuts, &TDataList::rowChanged, this, &TDeadlineBoard::Follow);
    }
}

void TDeadlineBoard::Follow()
{
    if (List->isOpen())
        FFollow.start();
}

void TDeadlineBoard::SetParams()
{
    const QDate today = TDateTime::today().date();
    QJsonArray keys;
    if (FCuts) {
        FCuts->waitLoaded();
        const TCutDueReader read(*FCuts);
        const int key = FCuts->fieldIndex(QStringLiteral("ID_CUT"));
        if (read.isValid() && key >= 0)
            for (int raw = 0; raw < FCuts->rawRowCount(); ++raw)
                if (read(raw, today).due)
                    keys.append(FCuts->rawValue(raw, key).toLongLong());
    }
    List->setParam(QStringLiteral("KEYS"), QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact)));
    List->setParam(QStringLiteral("TODAY"), today.toString(Qt::ISODate));
}

void TDeadlineBoard::Open()
{
    if (List->isOpen() || !FCuts)
        return;
    SetParams();
    List->open();
}

void TDeadlineBoard::Refresh()
{
    FFollow.stop();
    if (!List->isOpen())
        return;
    SetParams();
    List->refresh();
}

int TDeadlineBoard::CurrentCutID() const
{
    const int row = List->currentRow();
    return row < 0 ? -1 : List->value(row, 0).toInt();
}
