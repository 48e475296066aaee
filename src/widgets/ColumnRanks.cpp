#include "widgets/ColumnRanks.h"

#include "db/DataList.h"
#include "widgets/CellText.h"
#include "widgets/GridModel.h"

#include <QCollatorSortKey>
#include <QHash>

#include <algorithm>

namespace {

enum class Kind : quint8 { Null, Number, Text };

struct Entry {
    Kind kind;
    double number; // a number's value; a date's digits (see dateOrder)
    int key;       // into the sort keys, -1 for none
    int row;       // a visible row that holds the value
};

// An ISO date (with a time to the minute or second, no fraction) as a number
// that orders as the collation orders its text: digit groups of fixed widths
// at fixed places compare by value, and a text that is the start of another
// comes first. -1 for any other text.
double dateOrder(const QByteArray &bytes)
{
    const qsizetype n = bytes.size();
    if ((n != 10 && n != 16 && n != 19) || !CellText::isIsoDate(bytes))
        return -1;
    qint64 digits = 0; // YYYYMMDDhhmmss, a missing time as zeros
    for (const qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        digits = digits * 10 + (i < n ? bytes[i] - '0' : 0);
    return double(digits * 4 + (n == 10 ? 0 : n == 16 ? 1 : 2));
}

} // namespace

void ColumnRanks::clear()
{
    FValues.clear();
    FDates.clear();
    FDatesOnly = false;
    FEmptyRank = false;
    FRank.clear();
    FBuilt = false;
}

bool ColumnRanks::buildDates(const TDataList &list, int field)
{
    const TRowStore &store = list.store();
    const int rows = list.rowCount();
    std::vector<std::pair<double, int>> dated; // date's number, row
    dated.reserve(size_t(rows));
    std::vector<int> empty;
    for (int r = 0; r < rows; ++r) {
        const int raw = list.rawRowOf(r);
        const int type = store.cellType(raw, field);
        if (type == 0) {
            empty.push_back(r);
            continue;
        }
        const double date = type == 3 ? dateOrder(store.textBytes(raw, field)) : -1;
        if (date < 0)
            return false;
        dated.emplace_back(date, r);
    }
    if (dated.empty())
        return false;
    std::sort(dated.begin(), dated.end());
    FRank.assign(size_t(rows), 0);
    FEmptyRank = !empty.empty();
    const int first = FEmptyRank ? 1 : 0;
    for (const auto &[date, row] : dated) {
        if (FDates.empty() || FDates.back() != date)
            FDates.push_back(date);
        FRank[size_t(row)] = first + int(FDates.size()) - 1;
    }
    FDatesOnly = true;
    return true;
}

void ColumnRanks::build(const TDataList &list, int field)
{
    clear();
    if (buildDates(list, field)) {
        FBuilt = true;
        return;
    }
    clear();
    const TRowStore &store = list.store();
    const int rows = list.rowCount();
    std::vector<Entry> entries;
    std::vector<int> entryOf(size_t(rows), 0);
    std::vector<QByteArray> texts; // per key, until the keys are made
    // The store keeps a repeated text once, so the address of its bytes
    // stands for the text while nothing changes the rows (as here). A text
    // kept twice only costs a second entry; equal entries still share a rank.
    QHash<const char *, int> textEntry;
    int nullEntry = -1;
    bool anyNumber = false;
    bool allDates = true; // every text a date that dateOrder orders
    for (int r = 0; r < rows; ++r) {
        const int raw = list.rawRowOf(r);
        switch (store.cellType(raw, field)) {
        case 0:
            if (nullEntry < 0) {
                nullEntry = int(entries.size());
                entries.push_back({Kind::Null, 0, -1, r});
            }
            entryOf[size_t(r)] = nullEntry;
            break;
        case 1:
        case 2:
            anyNumber = true;
            entryOf[size_t(r)] = int(entries.size());
            entries.push_back({Kind::Number, store.get(raw, field).toDouble(), -1, r});
            break;
        default: {
            const QByteArray bytes = store.textBytes(raw, field);
            auto it = textEntry.constFind(bytes.constData());
            if (it == textEntry.constEnd()) {
                it = textEntry.insert(bytes.constData(), int(entries.size()));
                const double date = allDates ? dateOrder(bytes) : -1;
                allDates = allDates && date >= 0;
                entries.push_back({Kind::Text, date, int(texts.size()), r});
                texts.push_back(bytes);
            }
            entryOf[size_t(r)] = it.value();
            break;
        }
        }
    }

    // Dates alone in a column order by their digits, without the collation.
    const bool datesByNumber = allDates && !anyNumber;
    // A number meets a text by its written form, as compareValues has it.
    if (anyNumber && !texts.empty()) {
        for (Entry &e : entries) {
            if (e.kind != Kind::Number)
                continue;
            e.key = int(texts.size());
            texts.push_back(list.value(e.row, field).toString().toUtf8());
        }
    }
    // One collation key per distinct text: comparing keys is a byte compare.
    std::vector<QCollatorSortKey> keys;
    if (!datesByNumber) {
        keys.reserve(texts.size());
        for (const QByteArray &t : texts)
            keys.push_back(GridSortProxy::collator().sortKey(QString::fromUtf8(t)));
    }
    texts.clear();

    const auto compare = [&](const Entry &a, const Entry &b) {
        if (a.kind == Kind::Null || b.kind == Kind::Null)
            return a.kind == b.kind ? 0 : (a.kind == Kind::Null ? -1 : 1);
        if (datesByNumber || (a.kind == Kind::Number && b.kind == Kind::Number))
            return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
        const int c = keys[size_t(a.key)].compare(keys[size_t(b.key)]);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    std::vector<int> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(entries[size_t(a)], entries[size_t(b)]) < 0; });

    std::vector<int> entryRank(entries.size());
    int previous = -1;
    for (int e : order) {
        if (previous < 0 || compare(entries[size_t(previous)], entries[size_t(e)]) != 0)
            FValues.push_back(list.value(entries[size_t(e)].row, field));
        entryRank[size_t(e)] = int(FValues.size()) - 1;
        previous = e;
    }
    FRank.resize(size_t(rows));
    for (int r = 0; r < rows; ++r)
        FRank[size_t(r)] = entryRank[size_t(entryOf[size_t(r)])];
    FBuilt = true;
}

void ColumnRanks::makeRoom(int rank)
{
    for (int &r : FRank)
        if (r >= rank)
            ++r;
}

int ColumnRanks::placeValue(const QVariant &value)
{
    if (FDatesOnly) {
        if (value.isNull()) {
            if (!FEmptyRank) {
                makeRoom(0);
                FEmptyRank = true;
            }
            return 0;
        }
        const double date = value.typeId() == QMetaType::QString ? dateOrder(value.toString().toUtf8()) : -1;
        if (date < 0)
            return -1;
        const auto at = std::lower_bound(FDates.begin(), FDates.end(), date);
        const int rank = (FEmptyRank ? 1 : 0) + int(at - FDates.begin());
        if (at == FDates.end() || *at != date) {
            FDates.insert(at, date);
            makeRoom(rank);
        }
        return rank;
    }
    const auto at = std::lower_bound(FValues.begin(), FValues.end(), value, [](const QVariant &a, const QVariant &b) {
        return GridSortProxy::compareValues(a, b) < 0;
    });
    const int rank = int(at - FValues.begin());
    if (at != FValues.end() && GridSortProxy::compareValues(*at, value) == 0)
        return rank;
    FValues.insert(at, value);
    makeRoom(rank);
    return rank;
}

void ColumnRanks::rowInserted(int row, const QVariant &value)
{
    if (!FBuilt)
        return;
    const int rank = placeValue(value);
    if (rank < 0)
        clear(); // made again from the list when next asked for
    else
        FRank.insert(FRank.begin() + row, rank);
}

void ColumnRanks::rowChanged(int row, const QVariant &value)
{
    if (!FBuilt)
        return;
    const int rank = placeValue(value);
    if (rank < 0)
        clear();
    else
        FRank[size_t(row)] = rank;
}

void ColumnRanks::rowRemoved(int row)
{
    // The value keeps its rank: another row may hold it, and a rank without rows orders nothing.
    if (FBuilt)
        FRank.erase(FRank.begin() + row);
}
