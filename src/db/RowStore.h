#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <memory>
#include <vector>

class QSqlDatabase;
struct pg_result;
struct sqlite3;
struct sqlite3_stmt;

// The rows of one result in memory, column by column: an 8-byte slot and a
// type byte a cell, texts kept once per distinct value as UTF-8 in one block
// per column and decoded only when a cell is read. Rows are addressed by
// their raw number.
class TRowStore
{
public:
    TRowStore();
    ~TRowStore();
    TRowStore(TRowStore &&) noexcept;
    TRowStore &operator=(TRowStore &&) noexcept;

    // Every row of a statement; named parameters from params (names in upper
    // case, without the colon), then positional '?' marks from extra.
    // Raises AppError with the engine's message.
    static TRowStore read(sqlite3 *db, const QString &sql, const QVariantMap &params, const QVariantList &extra = {});
    // The same through a QtSql connection (the server, or a driver with a
    // SQLite of its own): slower, but on any engine.
    static TRowStore read(const QSqlDatabase &db, const QString &sql, const QVariantMap &params,
                          const QVariantList &extra = {});

    // A copy of every row; the texts are shared with this store, not copied.
    TRowStore copy() const;

    void clear();
    // Takes the column names of a prepared statement; clears the rows.
    void setColumns(sqlite3_stmt *stmt);
    // Names the columns of rows that come another way; clears the rows.
    void setColumnNames(const QStringList &names);
    // Appends the statement's current row.
    void appendFrom(sqlite3_stmt *stmt);
    // Appends every row of a server's whole answer, taken from its text as
    // the engine would give it (integers, reals, texts), without a QVariant a cell.
    void appendFrom(const pg_result *answer);
    // Drops the reading aids and the slack of the vectors once every row is in.
    void finish();

    int columnCount() const { return int(FColumns.size()); }
    const QStringList &columnNames() const { return FNames; }
    int rowCount() const { return FRows; }

    QVariant get(int row, int column) const;
    // The raw UTF-8 bytes of a text cell, null for any other kind. They are the
    // store's own (no copy) and stay valid while the store is not changed;
    // cells sharing one kept text read at one address.
    QByteArray textBytes(int row, int column) const;
    // The integer of an integer cell, without a QVariant; false for any other kind.
    bool keyAt(int row, int column, qint64 &key) const;
    // 0 null, 1 integer, 2 real, 3 text.
    int cellType(int row, int column) const;
    QVector<QVariant> row(int row) const;
    void setRow(int row, const QVector<QVariant> &values);
    int appendRow(const QVector<QVariant> &values);
    void removeRow(int row);

private:
    struct Column;
    std::vector<std::unique_ptr<Column>> FColumns;
    QStringList FNames;
    int FRows = 0;
};
