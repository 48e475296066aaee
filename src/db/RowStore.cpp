#include "RowStore.h"

#include "db/SqlError.h"
#include "foundation/Errors.h"

#include <QHash>
#include <QVariantMap>

#include <bit>
#include <string_view>
#include <unordered_map>
#include <cstring>

#include <sqlite3.h>

namespace {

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

struct TRowStore::Column {
    std::vector<quint64> slot;
    std::vector<quint8> type;
    std::vector<QByteArray> texts;
    // Keys view the bytes of texts' own arrays, whose data stays put when
    // the vector grows: a lookup needs no copy of the cell.
    std::unordered_map<std::string_view, int> intern;
    bool interning = true;
    // Sorted and joined lists repeat a text row after row: the cell above is
    // compared before the table of distinct values.
    int lastIndex = -1;

    int addText(const char *data, int size)
    {
        if (lastIndex >= 0) {
            const QByteArray &last = texts[size_t(lastIndex)];
            if (last.size() == size && std::memcmp(last.constData(), data, size_t(size)) == 0)
                return lastIndex;
        }
        int idx;
        if (interning) {
            const auto it = intern.find(std::string_view(data, size_t(size)));
            if (it != intern.end()) {
                idx = it->second;
            } else {
                idx = int(texts.size());
                texts.emplace_back(data, size);
                const QByteArray &stored = texts.back();
                intern.emplace(std::string_view(stored.constData(), size_t(stored.size())), idx);
                if (int(type.size()) >= kInternProbeRows && int(texts.size()) > int(type.size()) / 2) {
                    interning = false;
                    intern = {};
                }
            }
        } else {
            idx = int(texts.size());
            texts.emplace_back(data, size);
        }
        lastIndex = idx;
        return idx;
    }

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

    QVariant get(int row) const
    {
        const quint64 bits = slot[size_t(row)];
        switch (type[size_t(row)]) {
        case Int:
            return QVariant(std::bit_cast<qint64>(bits));
        case Real:
            return QVariant(std::bit_cast<double>(bits));
        case Text:
            return QVariant(QString::fromUtf8(texts[size_t(bits)]));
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
    const int n = columnCount();
    for (int i = 0; i < n; ++i) {
        Column &col = *FColumns[size_t(i)];
        quint8 t;
        quint64 bits;
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            t = Int;
            bits = std::bit_cast<quint64>(qint64(sqlite3_column_int64(stmt, i)));
            break;
        case SQLITE_FLOAT:
            t = Real;
            bits = std::bit_cast<quint64>(sqlite3_column_double(stmt, i));
            break;
        case SQLITE_NULL:
            t = Null;
            bits = 0;
            break;
        default: {
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            t = Text;
            bits = quint64(col.addText(text ? text : "", sqlite3_column_bytes(stmt, i)));
            break;
        }
        }
        col.slot.push_back(bits);
        col.type.push_back(t);
    }
    ++FRows;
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
        c->texts = col->texts; // implicitly shared byte arrays
        c->interning = false;  // the lookup table views this store's bytes
        other.FColumns.push_back(std::move(c));
    }
    return other;
}

void TRowStore::finish()
{
    for (auto &col : FColumns) {
        col->intern = {};
        col->interning = false;
        col->lastIndex = -1;
        col->slot.shrink_to_fit();
        col->type.shrink_to_fit();
        col->texts.shrink_to_fit();
    }
}

QVariant TRowStore::get(int row, int column) const
{
    if (row < 0 || row >= FRows || column < 0 || column >= columnCount())
        return {};
    return FColumns[size_t(column)]->get(row);
}

QByteArray TRowStore::textBytes(int row, int column) const
{
    if (row < 0 || row >= FRows || column < 0 || column >= columnCount())
        return {};
    const Column &col = *FColumns[size_t(column)];
    if (col.type[size_t(row)] != Text)
        return {};
    return col.texts[size_t(col.slot[size_t(row)])];
}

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

void TRowStore::setRow(int row, const QVector<QVariant> &values)
{
    for (int c = 0; c < columnCount(); ++c) {
        Column &col = *FColumns[size_t(c)];
        Column::encode(values.value(c), col.type[size_t(row)], col.slot[size_t(row)], col);
    }
}

int TRowStore::appendRow(const QVector<QVariant> &values)
{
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
    if (rc != SQLITE_DONE)
        throw AppError(SqliteErrorText(db));
    store.finish();
    return store;
}
