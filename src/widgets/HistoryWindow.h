#pragma once

#include <QDate>
#include <QJsonValue>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class QPushButton;
class QWidget;
class TDataList;

// How the change history is shown: the tables and columns as the dialogs name
// them, values as the grids show them.
QString HistoryTableCaption(const QString &table);
QString HistoryColumnCaption(const QString &table, const QString &column);

// A stored value as the grids show it: a date as dd.MM.yyyy, a number with
// the decimal comma, a flag as "да"/"нет", a reference key as the name it
// points at (the key itself when that row is gone). Names read once are kept.
class THistoryValues
{
public:
    explicit THistoryValues(QSqlDatabase db) : FDb(std::move(db)) {}
    QString text(const QString &table, const QString &column, const QJsonValue &value);
    const QSqlDatabase &database() const { return FDb; }

private:
    QSqlDatabase FDb;
    QHash<QString, QString> FNames;
};

// One line per column an entry names: caption, what it was, what it became.
struct THistoryLine {
    QString stamp;
    QString user;
    QString kind;
    QString column;
    QString before;
    QString after;
};
QList<THistoryLine> RecordHistoryLines(const QSqlDatabase &db, const QString &table, qint64 key);

// What the journal shows: empty dates, login or kind (0) mean no filter.
struct TJournalFilter {
    QDate from;
    QDate to;
    QString login;
    int kind = 0;
};
// The journal's rows under the filter, newest first, as its table shows them
// (title row first): for the XLSX and CSV exports.
QList<QStringList> JournalTable(const QSqlDatabase &db, const TJournalFilter &filter);
// Writes them to `file`: XLSX (sheet "Журнал изменений") or CSV. Raises AppError naming the file.
void ExportJournal(const QSqlDatabase &db, const TJournalFilter &filter, const QString &file, bool xlsx);

// "Правка → История изменений": the entries of one record, newest first.
void ShowRecordHistory(QWidget *parent, const QString &table, qint64 key);
// "Файл → Журнал изменений": every entry, filtered, exported, deleted rows brought back.
void ShowHistoryJournal(QWidget *parent);

// The same command in a record's dialog: a button "История изменений" before
// OK (in the row and in the Tab order) showing the entries of the record the
// dialog edits, the current row of `list`; a new record has none yet.
QPushButton *AddRecordHistoryButton(QPushButton *ok, TDataList *list);
// The same for a dialog that edits a record of `table` by value: key() is the
// record's stored key, 0 for a new one.
QPushButton *AddRecordHistoryButton(QPushButton *ok, const QString &table, std::function<qint64()> key);
