#pragma once

#include "foundation/DateTime.h"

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
#include <vector>

class TDataListModel;

// A list of rows read from one statement, with a current row that views and
// bound fields follow, like a database cursor. It reads every row into memory
// (compactly: one 8-byte slot and a type byte a cell, text interned per column).
// An editable list writes back to the first table after FROM, only to that
// table's own columns, keyed on its key column.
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
    void close();
    bool isOpen() const { return FState != State::Inactive; }
    // Re-reads and finds the current row again by its first column; a closed list stays closed.
    void refresh();

    State state() const { return FState; }

    // Columns of the result, in order; names matched without regard to case.
    int columnCount() const { return int(FColumns.size()); }
    const QStringList &columnNames() const { return FColumnNames; }
    int fieldIndex(const QString &name) const; // -1 when absent
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    // Rows that pass the filter; the current row is an index into them.
    int rowCount() const { return int(FVisible.size()); }
    bool isEmpty() const { return FVisible.empty(); }
    int currentRow() const { return FCurrent; } // -1 when empty or closed
    void setCurrentRow(int row);
    void first() { setCurrentRow(0); }
    void last() { setCurrentRow(rowCount() - 1); }
    bool next();  // false at the end
    bool locate(const QString &column, const QVariant &value); // exact match; moves only when found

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
    void append();
    void setValue(const QString &column, const QVariant &value); // TDateTime/QDate/bool are converted
    void setDateTime(const QString &column, const TDateTime &value);
    void post();
    void cancel();
    void deleteCurrent(); // removes the current row from its table and from the list

    // The table the list writes to, and its key column.
    QString tableName() const;
    QString keyColumn() const;

    // Master–detail: re-opened with the master's current value of masterColumn
    // in the parameter of the same name whenever the master's current row changes.
    void setMaster(TDataList *master, const QString &masterColumn);

    // An in-memory filter over the read rows (row index into all rows); nullptr shows all.
    using RowFilter = std::function<bool(const TDataList &list, int rawRow)>;
    void setFilter(RowFilter filter);
    QVariant rawValue(int rawRow, int column) const;
    int rawRowCount() const { return int(FRowCount); }

    TDataListModel *model();

    // The named parameters of a statement, without colons, in order of first use.
    static QStringList parameterNames(const QString &sql);

Q_SIGNALS:
    void currentRowChanged(int row);
    void aboutToReset();
    void reset();
    void rowChanged(int row);
    void stateChanged(TDataList::State state);

private:
    struct Column;
    void readAll();
    void rebuildVisible();
    void ensureTableInfo() const;
    void setState(State s);
    void masterMoved();
    void storeRow(int rawRow, const QVector<QVariant> &values);
    QVector<QVariant> rowValues(int rawRow) const;
    QVariant convertForStorage(const QVariant &v) const;

    QString FConnection; // by name, so no copy keeps the connection alive
    QString FSql;
    QVariantMap FParams; // keys in upper case
    State FState = State::Inactive;

    std::vector<std::unique_ptr<Column>> FColumns;
    QStringList FColumnNames;
    QHash<QString, int> FColumnIndex; // upper-case name → index
    qsizetype FRowCount = 0;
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
};

// A read-only Qt item model over a list's visible rows. Titles are the column
// names; DisplayRole gives the value as shown (dates as dd.MM.yyyy, numbers in
// the locale), EditRole the raw value for sorting and editors.
class TDataListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TDataListModel(TDataList *list);
    TDataList *list() const { return FList; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The shown text of a raw value of the given column.
    static QString displayText(const QVariant &value);

private:
    TDataList *FList;
};
