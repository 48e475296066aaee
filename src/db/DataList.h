#pragma once

#include "db/RowStore.h"
#include "foundation/DateTime.h"
#include "foundation/Errors.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDataListModel;
class TBackgroundLoad;
class QSqlQuery;

// A write refused because another program changed or deleted the row since
// this list read it. The list has read the row again; a pending row keeps
// what the user typed.
// The server's notification channel: "TABLE key" of every row written.
inline const QString ChangeChannel = QStringLiteral("glademark_changes");

class TRowConflict : public AppError
{
public:
    using AppError::AppError;
};

// A list of rows read from one statement, with a current row that views and
// bound fields follow, like a database cursor. It reads every row into memory
// (see TRowStore). An editable list writes back to the first table after FROM,
// only to that table's own columns, keyed on its key column.
//
// Editing is explicit: edit() or append() opens a pending row, post() stores
// it, cancel() drops it. Nothing else ever stores a pending row: moving the
// current row, re-reading or re-filtering drops it. A post() that fails leaves
// the pending row as it was and the stored rows untouched, so the caller can
// try again or drop it (TPendingScope drops it on the way out of an operation).
class TDataList : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit TDataList(QSqlDatabase db, QObject *parent = nullptr);
    ~TDataList() override;

    QSqlDatabase database() const { return QSqlDatabase::database(FConnection, false); }

    // The statement; changing it closes the list.
    void setSql(const QString &sql);
    const QString &sql() const { return FSql; }
    // Named parameters without the colon, matched without regard to case.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    void clearParams() { FParams.clear(); }

    // Raises AppError (the engine's message) when the statement fails, or when
    // a :NAME of the statement has no value (QtSql would bind NULL silently).
    void open();
    // Opens on a copy of the rows of another list read by the same statement
    // with the same parameters, without reading them again; a list that is
    // not open (or reads something else) is read the usual way.
    void openCopyOf(TDataList &source);
    void close();
    bool isOpen() const { return FState != State::Inactive; }
    // Being read in the background (see TBackgroundLoad): closed until its rows arrive.
    bool isLoading() const;
    // Blocks until a background read of this list is in (or reads it here).
    void waitLoaded();
    // While the list is read in the background: its first `count` rows, read
    // here in a few milliseconds, for a grid to show until the whole list is
    // in. The list stays closed (nothing edits or counts these rows); false
    // when it is not being read or the read fails.
    bool showFirstRows(int count);
    bool showsFirstRows() const { return FFirstRows; }
    // Drops rows shown that way (the whole read failed).
    void dropFirstRows();
    // Re-reads and finds the current row again by its first column; a closed list stays closed.
    void refresh();
    // Re-reads only the rows whose first column holds one of the keys: a row
    // found is updated in place or appended, a row no longer found is removed.
    // The current row, the filter and the other rows stay as they are.
    void refreshRows(const QList<qint64> &keys);
    // Takes rows read afresh elsewhere (another program wrote), keeping the
    // current row by its first column and the filter; an editing or closed
    // list keeps what it has (false).
    bool takeFreshRows(TRowStore &&store);

    State state() const { return FState; }
    bool isEditing() const { return FState == State::Edit || FState == State::Insert; }
    bool isInserting() const { return FState == State::Insert; } // a new row, not stored yet

    // Columns of the result, in order; names matched without regard to case.
    int columnCount() const { return FStore.columnCount(); }
    const QStringList &columnNames() const { return FStore.columnNames(); }
    int fieldIndex(const QString &name) const; // -1 when absent
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    // Rows that pass the filter; the current row is an index into them.
    int rowCount() const { return int(FVisible.size()); }
    bool isEmpty() const { return FVisible.empty(); }
    int currentRow() const { return FCurrent; } // -1 when empty or closed
    // Moving drops a pending row; it never stores it.
    void setCurrentRow(int row);
    void first() { setCurrentRow(0); }
    void last() { setCurrentRow(rowCount() - 1); }
    bool next();  // false at the end
    bool locate(const QString &column, const QVariant &value); // exact match; moves only when found
    int rowOfKey(qint64 key) const; // the visible row whose first column holds key, -1 when none

    // Values of the current row (the pending buffer while editing or inserting).
    QVariant value(const QString &column) const;
    QVariant value(int row, int column) const;
    bool isNull(const QString &column) const;
    int asInteger(const QString &column) const;           // NULL reads as 0
    double asFloat(const QString &column) const;          // NULL reads as 0
    QString asString(const QString &column) const;        // NULL reads as ""
    bool asBoolean(const QString &column) const;          // NULL reads as false
    TDateTime asDateTime(const QString &column) const;    // NULL reads as 30.12.1899

    // Editing: edit() the current row or append() a new one, setValue(), then post() or cancel().
    void edit();
    void append(); // drops a pending row first
    void setValue(const QString &column, const QVariant &value); // TDateTime/QDate/bool are converted
    void setDateTime(const QString &column, const TDateTime &value);
    bool isModified() const; // a pending row with a value set
    // Raises TRowConflict when another program changed or deleted the row
    // since it was read (nothing is written).
    void post();
    // The key of the row the last post() stored: a new row's key may differ
    // from the one asked for when another program took it meanwhile.
    qint64 postedKey() const { return FPostedKey; }
    void cancel();
    // Removes the current row from its table and from the list; raises
    // TRowConflict when another program changed or deleted it since.
    void deleteCurrent();

    // The table the list writes to, and its key column.
    QString tableName() const;
    QString keyColumn() const;

    // Master–detail: re-opened with the master's current value of masterColumn
    // in the parameter of the same name whenever the master's current row changes.
    void setMaster(TDataList *master, const QString &masterColumn);

    // An in-memory filter over the read rows (row index into all rows); nullptr shows all.
    using RowFilter = std::function<bool(const TDataList &list, int rawRow)>;
    void setFilter(RowFilter filter);
    QVariant rawValue(int rawRow, int column) const { return FStore.get(rawRow, column); }
    int rawRowCount() const { return FStore.rowCount(); }
    int rawRowOf(int row) const { return row >= 0 && row < rowCount() ? FVisible[size_t(row)] : -1; }
    const TRowStore &store() const { return FStore; }

    TDataListModel *model();

    // The named parameters of a statement, without colons, in order of first use.
    static QStringList parameterNames(const QString &sql);

Q_SIGNALS:
    void currentRowChanged(int row);
    // Every row may have changed (open, close, refresh, filter).
    void aboutToReset();
    void reset();
    // One-row changes, in visible rows.
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted();
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved();
    void rowChanged(int row);
    void stateChanged(TDataList::State state);
    // The pending row's value of a column changed (bound fields follow it).
    void pendingValueChanged(int column);

private:
    friend class TBackgroundLoad;
    void setLoader(TBackgroundLoad *loader);
    // Takes the rows read; the current row lands on currentKey when given and found.
    void adoptRows(TRowStore &&store, std::optional<qint64> currentKey = std::nullopt);
    void readAll(TRowStore &store, const QString &sql, const QVariantList &extra = {}) const;
    void rebuildVisible();
    // The rows of a read, with the index of their column names.
    void takeStore(TRowStore &&store);
    void ensureTableInfo() const;
    void setState(State s);
    void masterMoved();
    void dropPending();
    void insertVisible(int rawRow);
    void removeRawRow(int rawRow);
    QVariant convertForStorage(const QVariant &v) const;
    void writePending(); // the INSERT or UPDATE of post()
    void insertPending(QSqlQuery &q, const QStringList &names, const QVariantList &values);
    // The WHERE terms that find the row only as this list read it; their values go to binds.
    QString unchangedSince(int rawRow, QVariantList &binds) const;
    enum class ConflictOn { Save, Delete };
    // Reads the row again after a write found it changed, and raises TRowConflict.
    [[noreturn]] void rowChangedElsewhere(qint64 key, ConflictOn on);
    std::optional<QVector<QVariant>> readRowOfKey(qint64 key) const;
    // Tells the other workstations on the server which row changed.
    void announce(qint64 key) const;

    QString FConnection; // by name, so no copy keeps the connection alive
    QString FSql;
    QVariantMap FParams; // keys in upper case
    State FState = State::Inactive;

    TRowStore FStore;
    QHash<QString, int> FColumnIndex; // upper-case name → index
    std::vector<int> FVisible; // raw row numbers
    int FCurrent = -1;
    RowFilter FFilter;

    // Pending row while editing or inserting.
    QVector<QVariant> FBuffer;
    QVector<bool> FChanged;
    QVariantMap FExtra; // table columns set that the statement does not show (upper case)

    mutable QString FTable;
    mutable QString FKey;
    mutable QStringList FTableColumns; // upper case
    mutable bool FTableInfoRead = false;

    QPointer<TDataList> FMaster;
    QString FMasterColumn;
    TDataListModel *FModel = nullptr;
    QPointer<TBackgroundLoad> FLoader;
    bool FFirstRows = false; // the rows are the first of a list still being read
    qint64 FPostedKey = 0;
};

#include "db/DataListModel.h"
