/*
 * Keeps a query's answer in memory column by column and gives cells back as QVariant, raw text
 * bytes or integer keys. Each cell is a type and 64 bits: the number itself, or the number of a
 * text in its column's block, where repeated texts are shared while rows are read. Both read()
 * functions prepare, bind, append all rows and then call finish(), which drops the lookup data;
 * afterwards rows can still be changed, added and removed. One read() steps a SQLite statement
 * directly, the other goes through QtSql and takes the rows from libpq's result where it can.
 */
#include "RowStore.h"

#include "db/DataList.h"
#include "db/Engine.h"
#include "db/SqlError.h"
#include "foundation/Errors.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariantMap>

#include <bit>
#include <charconv>
#include <cstring>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// Says how a slot's 64 bits are to be read: signed integer, double, or text number; for Null they
// are 0.
enum CellType : quint8 { Null = 0, Int = 1, Real = 2, Text = 3 };

// Past this share of distinct texts a column stops interning: the table of
// distinct values would cost more than it saves.
constexpr int kInternProbeRows = 2000;

QString upper(const QString &s)
{
    return s.toUpper();
}

// Binds ':NAME' marks from params and '?' marks, in order, from extra.
void bindAll(sqlite3 *db, sqlite3_stmt *stmt, const QVariantMap &params, const QVariantList &extra,
             std::vector<QByteArray> &keepAlive)
{
    const int total = sqlite3_bind_parameter_count(stmt);
    int next = 0;
    // SQLite numbers parameters from 1. Keys of params must be in upper case, as the mark's name
    // is converted before the lookup; a name or '?' without a value is bound as NULL.
    for (int idx = 1; idx <= total; ++idx) {
        const char *name = sqlite3_bind_parameter_name(stmt, idx);
        QVariant v;
        if (name && name[0] == ':')
            v = params.value(upper(QString::fromUtf8(name + 1)));
        else if (next < extra.size())
            v = extra[next++];
        int rc;
        if (v.isNull() || !v.isValid())
            rc = sqlite3_bind_null(stmt, idx);
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            rc = sqlite3_bind_double(stmt, idx, v.toDouble());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt
                 || v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::Bool)
            rc = sqlite3_bind_int64(stmt, idx, v.toLongLong());
        else {
            // SQLITE_STATIC makes SQLite use these bytes without copying, so they must live until
            // the statement has run. When the vector grows, only the QByteArray handles move, not
            // their data.
            keepAlive.push_back(v.toString().toUtf8());
            rc = sqlite3_bind_text(stmt, idx, keepAlive.back().constData(), int(keepAlive.back().size()),
                                   SQLITE_STATIC);
        }
        if (rc != SQLITE_OK)
            throw AppError(SqliteErrorText(db));
    }
}

using StmtPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)>;

} // namespace

// One column of the store: slot and type run in parallel with one entry per row, while block and
// ends hold the texts that slots refer to by number. Adding to or erasing from one of the pair
// without the other puts the rows out of step.
struct TRowStore::Column {
    std::vector<quint64> slot;
    std::vector<quint8> type;
    // Every distinct text's bytes one after another, in one block per column
    // (no allocation per text); text i ends at ends[i], starts where i-1 ended.
    QByteArray block;
    // Texts "ab" and "c" give block "abc" and ends {2, 3}, so text(1) runs from 2 to 3.
    std::vector<qsizetype> ends;
    // While reading: text numbers + 1 by their bytes' hash (open addressing,
    // 0 free), so a repeated text is kept once.
    std::vector<quint32> table;
    bool interning = true;
    // Sorted and joined lists repeat a text row after row: the cell above is
    // compared before the table of distinct values.
    int lastIndex = -1;

    QByteArrayView text(qsizetype idx) const
    {
        const qsizetype from = idx > 0 ? ends[size_t(idx - 1)] : 0;
        return QByteArrayView(block.constData() + from, ends[size_t(idx)] - from);
    }

    static size_t hashOf(QByteArrayView bytes) { return qHash(bytes, 0); }

    int store(QByteArrayView bytes)
    {
        // textBytes() hands out bytes that lie inside block; set back through setRow() as a
        // QByteArray they arrive here with that same address.
        if (!bytes.isEmpty() && bytes.data() >= block.constData() && bytes.data() < block.constData() + block.size()) {
            const QByteArray own = bytes.toByteArray(); // the block may move as it grows
            block.append(own);
        } else {
            block.append(bytes);
        }
        ends.push_back(block.size());
        return int(ends.size()) - 1;
    }

    void growTable()
    {
        // Sizes are 1024 doubled again and again, so they stay powers of two and the mask can
        // stand in for a modulo. Every text is entered anew because its place depends on the size.
        table.assign(qMax<size_t>(1024, table.size() * 2), 0);
        const size_t mask = table.size() - 1;
        for (size_t idx = 0; idx < ends.size(); ++idx) {
            size_t i = hashOf(text(qsizetype(idx))) & mask;
            while (table[i] != 0)
                i = (i + 1) & mask;
            table[i] = quint32(idx + 1);
        }
    }

    int addText(const char *data, int size)
    {
        const QByteArrayView bytes(data, size);
        if (lastIndex >= 0 && text(lastIndex) == bytes)
            return lastIndex;
        int idx;
        if (interning) {
            // Keeps the table at most half full, so the probe below is sure to meet a free place.
            // With 1024 places, the call that finds 512 texts stored doubles it: 513 * 2 is over
            // 1024.
            if ((ends.size() + 1) * 2 > table.size())
                growTable();
            const size_t mask = table.size() - 1;
            size_t i = hashOf(bytes) & mask;
            idx = -1;
            // Linear probing: i stops at the matching text or at the first free place, which is
            // where the new text's number goes.
            for (; table[i] != 0; i = (i + 1) & mask)
                if (text(table[i] - 1) == bytes) {
                    idx = int(table[i] - 1);
                    break;
                }
            if (idx < 0) {
                idx = store(bytes);
                table[i] = quint32(idx + 1);
                // With 2000 rows and 1001 distinct texts, 1001 is over 1000 and the lookup ends
                // for good. Numbers given so far stay valid, but from then on equal texts can be
                // stored twice, so cells must be compared by bytes, not by text number.
                if (int(type.size()) >= kInternProbeRows && int(ends.size()) > int(type.size()) / 2) {
                    interning = false;
                    table = {};
                }
            }
        } else {
            idx = store(bytes);
        }
        lastIndex = idx;
        return idx;
    }

    // t and bits may be references into col's own type and slot, as setRow() passes them; that
    // holds because addText() leaves those vectors alone.
    static void encode(const QVariant &v, quint8 &t, quint64 &bits, Column &col)
    {
        t = Null;
        bits = 0;
        if (v.isNull() || !v.isValid())
            return;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            bits = std::bit_cast<quint64>(qint64(v.toLongLong()));
            t = Int;
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            bits = std::bit_cast<quint64>(v.toDouble());
            t = Real;
            return;
        default: {
            const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            bits = quint64(col.addText(bytes.constData(), int(bytes.size())));
            t = Text;
            return;
        }
        }
    }

    // The index is not checked here: TRowStore::get() tests the range first. Integers of every
    // width and booleans come back as qint64, so true reads as 1.
    QVariant get(int row) const
    {
        const quint64 bits = slot[size_t(row)];
        switch (type[size_t(row)]) {
        case Int:
            return QVariant(std::bit_cast<qint64>(bits));
        case Real:
            return QVariant(std::bit_cast<double>(bits));
        case Text:
            return QVariant(QString::fromUtf8(text(qsizetype(bits))));
        default:
            return QVariant();
        }
    }
};

TRowStore::TRowStore() = default;
TRowStore::~TRowStore() = default;
TRowStore::TRowStore(TRowStore &&) noexcept = default;
TRowStore &TRowStore::operator=(TRowStore &&) noexcept = default;

void TRowStore::clear()
{
    FColumns.clear();
    FNames.clear();
    FRows = 0;
}

void TRowStore::setColumns(sqlite3_stmt *stmt)
{
    clear();
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        FNames << QString::fromUtf8(sqlite3_column_name(stmt, i));
        FColumns.push_back(std::make_unique<Column>());
    }
}

void TRowStore::setColumnNames(const QStringList &names)
{
    clear();
    FNames = names;
    for (qsizetype i = 0; i < names.size(); ++i)
        FColumns.push_back(std::make_unique<Column>());
}

void TRowStore::appendFrom(sqlite3_stmt *stmt)
{
    // One engine call a cell: the column's value, then its parts straight from
    // it (the column calls check and lock the statement on every call). The
    // statement is this thread's alone while it is read.
    const int n = columnCount();
    for (int i = 0; i < n; ++i) {
        Column &col = *FColumns[size_t(i)];
        sqlite3_value *value = sqlite3_column_value(stmt, i);
        quint8 t;
        quint64 bits;
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            t = Int;
            bits = std::bit_cast<quint64>(qint64(sqlite3_value_int64(value)));
            break;
        case SQLITE_FLOAT:
            t = Real;
            bits = std::bit_cast<quint64>(sqlite3_value_double(value));
            break;
        case SQLITE_NULL:
            t = Null;
            bits = 0;
            break;
        default: {
            // Blobs arrive here as well. The text is fetched before its length, since
            // sqlite3_value_text() may convert the value and the length then counts the converted
            // bytes.
            const char *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
            t = Text;
            bits = quint64(col.addText(text ? text : "", sqlite3_value_bytes(value)));
            break;
        }
        }
        col.slot.push_back(bits);
        col.type.push_back(t);
    }
    ++FRows;
}

void TRowStore::appendFrom(const pg_result *answer)
{
    // The server's type of each column (its catalog numbers, fixed since long).
    enum : Oid { Bool = 16, Int8 = 20, Int2 = 21, Int4 = 23, Oid_ = 26, Float4 = 700, Float8 = 701, Numeric = 1700 };
    const int n = columnCount();
    const int rows = PQntuples(answer);
    constexpr quint8 Truth = 4; // a server boolean, 't' or 'f', kept as 1 or 0
    std::vector<quint8> kinds(size_t(n), Text);
    for (int i = 0; i < n && i < PQnfields(answer); ++i) {
        switch (PQftype(answer, i)) {
        case Int8: case Int2: case Int4: case Oid_: kinds[size_t(i)] = Int; break;
        case Float4: case Float8: case Numeric: kinds[size_t(i)] = Real; break;
        case Bool: kinds[size_t(i)] = Truth; break;
        default: break;
        }
    }
    for (auto &col : FColumns) {
        col->slot.reserve(col->slot.size() + size_t(rows));
        col->type.reserve(col->type.size() + size_t(rows));
    }
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < n; ++i) {
            Column &col = *FColumns[size_t(i)];
            quint8 t = Null;
            quint64 bits = 0;
            if (!PQgetisnull(answer, r, i)) {
                const char *text = PQgetvalue(answer, r, i);
                const int size = PQgetlength(answer, r, i);
                // from_chars reads the server's C notation whatever the
                // program's locale; a text it cannot read is kept as text.
                switch (kinds[size_t(i)]) {
                case Int: {
                    qint64 v = 0;
                    if (std::from_chars(text, text + size, v).ec == std::errc()) {
                        t = Int;
                        bits = std::bit_cast<quint64>(v);
                    }
                    break;
                }
                case Real: {
                    double v = 0;
                    if (std::from_chars(text, text + size, v).ec == std::errc()) {
                        t = Real;
                        bits = std::bit_cast<quint64>(v);
                    }
                    break;
                }
                case Truth:
                    t = Int;
                    bits = std::bit_cast<quint64>(qint64(text[0] == 't' ? 1 : 0));
                    break;
                default:
                    break;
                }
                // t is still Null for a text column and for a number that could not be read, such
                // as a NUMERIC beyond the range of double; the server's text is kept then, so a
                // real NULL is the only cell left as Null.
                if (t == Null) {
                    t = Text;
                    bits = quint64(col.addText(text, size));
                }
            }
            col.slot.push_back(bits);
            col.type.push_back(t);
        }
        ++FRows;
    }
}

TRowStore TRowStore::copy() const
{
    TRowStore other;
    other.FNames = FNames;
    other.FRows = FRows;
    other.FColumns.reserve(FColumns.size());
    for (const auto &col : FColumns) {
        auto c = std::make_unique<Column>();
        c->slot = col->slot;
        c->type = col->type;
        c->block = col->block; // implicitly shared: copied only when either side adds a text
        c->ends = col->ends;
        // The lookup table is not copied, so a text added to the copy is compared with the last
        // one added there and otherwise appended.
        c->interning = false;
        other.FColumns.push_back(std::move(c));
    }
    return other;
}

// To be called after the last row is read. Later setRow() and appendRow() still work, but a new
// text is then appended without a search for an equal one beyond the last added.
void TRowStore::finish()
{
    for (auto &col : FColumns) {
        col->table = {};
        col->interning = false;
        col->lastIndex = -1;
        col->slot.shrink_to_fit();
        col->type.shrink_to_fit();
        col->ends.shrink_to_fit();
        col->block.squeeze();
    }
}

QVariant TRowStore::get(int row, int column) const
{
    if (row < 0 || row >= FRows || column < 0 || column >= columnCount())
        return {};
    return FColumns[size_t(column)]->get(row);
}

// No bytes are copied: the result points into the column's block and is valid until a text is
// added to the column or the store goes. It is not zero-terminated, as the next text follows
// directly, so its size must be used.
QByteArray TRowStore::textBytes(int row, int column) const
{
    if (row < 0 || row >= FRows || column < 0 || column >= columnCount())
        return {};
    const Column &col = *FColumns[size_t(column)];
    if (col.type[size_t(row)] != Text)
        return {};
    const QByteArrayView bytes = col.text(qsizetype(col.slot[size_t(row)]));
    return QByteArray::fromRawData(bytes.data(), bytes.size());
}

// Unlike get(), this does not check the range: row and column must exist. key is left untouched
// when the cell is not an integer.
bool TRowStore::keyAt(int row, int column, qint64 &key) const
{
    const Column &col = *FColumns[size_t(column)];
    if (col.type[size_t(row)] != Int)
        return false;
    key = std::bit_cast<qint64>(col.slot[size_t(row)]);
    return true;
}

int TRowStore::cellType(int row, int column) const
{
    if (row < 0 || row >= FRows || column < 0 || column >= columnCount())
        return Null;
    return FColumns[size_t(column)]->type[size_t(row)];
}

QVector<QVariant> TRowStore::row(int row) const
{
    QVector<QVariant> values(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        values[c] = get(row, c);
    return values;
}

// The row must exist. Values missing at the end of a short list become NULL and surplus ones are
// ignored. The bytes of a replaced text stay in the column's block.
void TRowStore::setRow(int row, const QVector<QVariant> &values)
{
    for (int c = 0; c < columnCount(); ++c) {
        Column &col = *FColumns[size_t(c)];
        Column::encode(values.value(c), col.type[size_t(row)], col.slot[size_t(row)], col);
    }
}

int TRowStore::appendRow(const QVector<QVariant> &values)
{
    // Every column gets an empty cell first because setRow() writes in place.
    for (auto &col : FColumns) {
        col->slot.push_back(0);
        col->type.push_back(Null);
    }
    ++FRows;
    setRow(FRows - 1, values);
    return FRows - 1;
}

void TRowStore::removeRow(int row)
{
    // The row's texts stay in the column's table: another row may share them.
    for (auto &col : FColumns) {
        // Later rows move up by one, so row numbers held elsewhere beyond this one no longer fit.
        col->slot.erase(col->slot.begin() + row);
        col->type.erase(col->type.begin() + row);
    }
    --FRows;
}

TRowStore TRowStore::read(sqlite3 *db, const QString &sqlText, const QVariantMap &params, const QVariantList &extra)
{
    sqlite3_stmt *raw = nullptr;
    const QByteArray sql = sqlText.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw AppError(SqliteErrorText(db));
    const StmtPtr stmt(raw, sqlite3_finalize);
    std::vector<QByteArray> keepAlive;
    bindAll(db, raw, params, extra, keepAlive);

    TRowStore store;
    store.setColumns(raw);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        store.appendFrom(raw);
    // The loop ends on anything but a row; a code other than SQLITE_DONE means the answer was cut
    // short, and partial rows are not returned.
    if (rc != SQLITE_DONE)
        throw AppError(SqliteErrorText(db));
    store.finish();
    return store;
}

TRowStore TRowStore::read(const QSqlDatabase &db, const QString &sql, const QVariantMap &params,
                          const QVariantList &extra)
{
    QSqlQuery q(db);
    // QtSql cannot mix named and positional values: the '?' marks of our
    // own wrappers become names of their own.
    QString text = sql;
    QVariantMap named;
    for (const QString &name : TDataList::parameterNames(sql))
        named.insert(name, params.value(name.toUpper()));
    for (int i = 0, at = 0; i < extra.size(); ++i) {
        // "A = ? AND B = ?" becomes "A = :GLADEMARK_VALUE_0 AND B = :GLADEMARK_VALUE_1", the
        // values of extra going with the marks in order. Values beyond the last mark are ignored.
        at = int(text.indexOf(QLatin1Char('?'), at));
        if (at < 0)
            break;
        const QString name = QStringLiteral("GLADEMARK_VALUE_%1").arg(i);
        text.replace(at, 1, QLatin1Char(':') + name);
        named.insert(name, extra[i]);
    }
    // On the server the whole answer arrives at once and is read straight
    // from libpq's result: QtSql's conversion of every value through a
    // QString took three quarters of a list's time.
    const bool server = db.driverName() == QLatin1String("QPSQL");
    // In forward-only mode the PostgreSQL driver fetches row by row, and its handle would not hold
    // the whole answer that appendFrom() needs.
    q.setForwardOnly(!server);
    if (!q.prepare(ForEngine(db, text)))
        throw AppError(SqlErrorText(q.lastError()));
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        throw AppError(SqlErrorText(q.lastError()));
    TRowStore store;
    // Column names come from a prepared statement of ours over the same text.
    const QSqlRecord rec = q.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    store.setColumnNames(names);
    const QVariant handle = server && q.result() ? q.result()->handle() : QVariant();
    // The handle's type name is tested before the cast, since the cast itself checks nothing.
    if (handle.isValid()
        && (qstrcmp(handle.typeName(), "pg_result*") == 0 || qstrcmp(handle.typeName(), "PGresult*") == 0)) {
        // The result belongs to the query, so everything is copied into the store before q goes.
        const pg_result *answer = *static_cast<pg_result *const *>(handle.constData());
        if (answer && PQnfields(answer) == rec.count()) {
            store.appendFrom(answer);
            store.finish();
            return store;
        }
    }
    // Reached for other drivers, and on the server when the handle is not of the expected kind;
    // each value then passes through QVariant.
    while (q.next()) {
        QVector<QVariant> row(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row[i] = q.value(i);
        store.appendRow(row);
    }
    store.finish();
    return store;
}
