/*
 * Holds the result of one SQL statement in memory and tracks a current row in it. Raw rows live in
 * FStore, FVisible lists in ascending order the raw numbers that pass the filter, and FCurrent is
 * an index into FVisible, not a raw number. Full reads, whether made here or handed over, enter
 * through adoptRows(), while refreshRows() patches single rows in place. Methods that need the
 * whole list call waitLoaded() first, since a background reader may still be at work. Replacing
 * the rows is announced by aboutToReset() before and reset() after, followed by
 * currentRowChanged().
 */
#include "DataList.h"

#include "db/Engine.h"
#include "db/SqlError.h"
#include "db/BackgroundLoad.h"
#include "db/SqliteHandle.h"
#include "foundation/Errors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>

#include <sqlite3.h>

namespace {

QString upper(const QString &s)
{
    return s.toUpper();
}

} // namespace

TDataList::TDataList(QSqlDatabase db, QObject *parent) : QObject(parent), FConnection(db.connectionName()) {}

TDataList::~TDataList() = default;

// Parameters and the filter outlive the change of statement. The table information belongs to the
// old statement, so it is marked unread.
void TDataList::setSql(const QString &sql)
{
    close();
    FSql = sql;
    FTableInfoRead = false;
}

// Keys are stored in upper case without the colon, so ":id" and "ID" set the same parameter. An
// open list is not read again by this call.
void TDataList::setParam(const QString &name, const QVariant &value)
{
    QString key = upper(name);
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    FParams.insert(key, value);
}

QVariant TDataList::param(const QString &name) const
{
    return FParams.value(upper(name));
}

// Scans the text once and skips whatever stands in single quotes, double quotes or square
// brackets. For example, "A = :ID AND B = ':X' AND C = :id" gives just ID, as the quoted name is
// skipped and the repeat differs only in case.
QStringList TDataList::parameterNames(const QString &sql)
{
    QStringList names;
    // The null character means the scan is outside quotes; otherwise this holds the character that
    // ends the quoted part. A doubled quote inside a literal closes and reopens it at once, so the
    // scan stays right.
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('[')) {
            quote = QLatin1Char(']');
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < sql.size()
            && (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
            // The loop's own increment then lands on the first character after the name.
            i = j - 1;
        }
    }
    return names;
}

void TDataList::open()
{
    // The wait may itself open the list, which is why isOpen() is tested after it.
    waitLoaded();
    if (isOpen())
        return;
    // Read into a local store, so a statement that fails leaves the list as it was.
    TRowStore store;
    readAll(store, FSql);
    adoptRows(std::move(store));
}

void TDataList::takeStore(TRowStore &&store)
{
    FStore = std::move(store);
    FColumnIndex.clear();
    // When two columns share a name, the first one wins; the later one can be reached by index
    // only. The index is complete before rebuildVisible() runs, so a filter can look up columns by
    // name.
    for (int i = 0; i < FStore.columnCount(); ++i)
        if (!FColumnIndex.contains(upper(FStore.columnNames()[i])))
            FColumnIndex.insert(upper(FStore.columnNames()[i]), i);
    rebuildVisible();
}

void TDataList::adoptRows(TRowStore &&store, std::optional<qint64> currentKey)
{
    // A row the user went to among the first rows stays current in the whole list.
    qint64 firstRowsKey = 0;
    // Row 0 is where the list starts by itself, so just a row further down counts as the user's
    // choice. The key must be taken here, before takeStore() replaces the rows it is read from.
    if (FFirstRows && !currentKey && FCurrent > 0 && FStore.keyAt(rawRowOf(FCurrent), 0, firstRowsKey))
        currentKey = firstRowsKey;
    FFirstRows = false;
    Q_EMIT aboutToReset();
    takeStore(std::move(store));
    setState(State::Browse);
    FCurrent = FVisible.empty() ? -1 : 0;
    if (currentKey) {
        // The key may be gone or hidden by the filter; the current row then stays on the first
        // visible one.
        const int row = rowOfKey(*currentKey);
        if (row >= 0)
            FCurrent = row;
    }
    Q_EMIT reset();
    // Sent even when the index is the same as before, because the row behind it may be a different
    // one.
    Q_EMIT currentRowChanged(FCurrent);
}

// Refuses rows whose column count differs, and refuses while the list is closed, edited, loading
// or showing first rows. On refusal the passed store is not moved from, so the caller still holds
// its rows.
bool TDataList::takeFreshRows(TRowStore &&store)
{
    if (!isOpen() || isEditing() || isLoading() || FFirstRows || store.columnCount() != columnCount())
        return false;
    std::optional<qint64> currentKey;
    qint64 key = 0;
    if (FCurrent >= 0 && FStore.keyAt(rawRowOf(FCurrent), 0, key))
        currentKey = key;
    adoptRows(std::move(store), currentKey);
    return true;
}

void TDataList::setLoader(TBackgroundLoad *loader)
{
    FLoader = loader;
}

bool TDataList::isLoading() const
{
    return FLoader && FLoader->isLoading(this);
}

// Needs the same statement text and equal parameters, otherwise it falls back to open(). The
// source's filter is not taken over: adoptRows() applies this list's own filter to the copied raw
// rows.
void TDataList::openCopyOf(TDataList &source)
{
    waitLoaded();
    if (isOpen())
        return;
    source.waitLoaded();
    if (!source.isOpen() || source.FSql != FSql || source.FParams != FParams) {
        open();
        return;
    }
    adoptRows(source.FStore.copy());
}

void TDataList::waitLoaded()
{
    if (!FLoader)
        return;
    // A guarded copy, so that after finish() it can be told whether the loader still exists and is
    // still the one attached. If it is, the rows did not arrive.
    const QPointer<TBackgroundLoad> loader = FLoader;
    loader->finish();
    if (loader && FLoader == loader) {
        // Not read yet (a write held the reader off): read it here, on the
        // program's own connection, which also sees that write.
        FLoader = nullptr;
        loader->release(this);
        TRowStore store;
        readAll(store, FSql);
        adoptRows(std::move(store));
    }
}

bool TDataList::showFirstRows(int count)
{
    if (isOpen() || !isLoading())
        return false;
    TRowStore store;
    try {
        // The statement becomes a subquery, so its own text needs no change, and count is bound to
        // the question mark as an extra value. The filter still applies afterwards: if 50 rows are
        // read and 30 pass, 30 are shown.
        readAll(store, QStringLiteral("SELECT * FROM (%1) AS FIRST_ROWS LIMIT ?").arg(FSql), {count});
    } catch (const std::exception &) {
        return false; // the whole read tells what is wrong
    }
    Q_EMIT aboutToReset();
    takeStore(std::move(store));
    FCurrent = FVisible.empty() ? -1 : 0;
    // The state stays Inactive, so isOpen() is false although rowCount() may be above zero.
    // FFirstRows is what tells this case from a plain closed list.
    FFirstRows = true;
    Q_EMIT reset();
    Q_EMIT currentRowChanged(FCurrent);
    return true;
}

void TDataList::dropFirstRows()
{
    // Once the list is open its rows are the whole result, and they must not be dropped here.
    if (!FFirstRows || isOpen())
        return;
    FFirstRows = false;
    Q_EMIT aboutToReset();
    FStore.clear();
    FColumnIndex.clear();
    FVisible.clear();
    FCurrent = -1;
    Q_EMIT reset();
    Q_EMIT currentRowChanged(-1);
}

// Fills just the given store and leaves the list's own rows alone, so callers can read first and
// replace afterwards. The values in extra go to the question marks that callers add around the
// statement.
void TDataList::readAll(TRowStore &store, const QString &sqlText, const QVariantList &extra) const
{
    // A parameter set to NULL on purpose passes, since the test is for the key and not for its
    // value.
    const QStringList params = parameterNames(sqlText);
    for (const QString &name : params)
        if (!FParams.contains(upper(name)))
            throw AppError(QStringLiteral("Параметр :%1 не задан").arg(name));

    const QSqlDatabase conn = database();
    if (!conn.isOpen()) {
        QString text = conn.lastError().text();
        if (text.trimmed().isEmpty())
            text = QStringLiteral("Нет соединения с базой данных");
        throw AppError(text);
    }

    // Through QtSql where the driver's SQLite is not ours, and on the server.
    sqlite3 *db = sharedSqliteHandle(conn);
    if (!db) {
        store = TRowStore::read(conn, sqlText, FParams, extra);
        return;
    }
    store = TRowStore::read(db, sqlText, FParams, extra);
}

// Walks the raw rows upwards, which gives FVisible the ascending order that insertVisible()
// depends on. The filter receives raw row numbers.
void TDataList::rebuildVisible()
{
    FVisible.clear();
    FVisible.reserve(size_t(FStore.rowCount()));
    for (int r = 0; r < FStore.rowCount(); ++r)
        if (!FFilter || FFilter(*this, r))
            FVisible.push_back(r);
}

// Detaches a background reader, drops first rows if they are shown, and then empties an open list.
// The statement, the parameters and the filter are kept, so open() can read the same list again. A
// list that was already closed and empty sends no signals.
void TDataList::close()
{
    if (FLoader) {
        const QPointer<TBackgroundLoad> loader = FLoader;
        // Cleared before release(), so isLoading() already answers false during that call.
        FLoader = nullptr;
        loader->release(this);
    }
    dropFirstRows();
    if (!isOpen())
        return;
    Q_EMIT aboutToReset();
    FStore.clear();
    FColumnIndex.clear();
    FVisible.clear();
    FBuffer.clear();
    FChanged.clear();
    FExtra.clear();
    FCurrent = -1;
    setState(State::Inactive);
    Q_EMIT reset();
    Q_EMIT currentRowChanged(-1);
}

void TDataList::refresh()
{
    waitLoaded();
    if (!isOpen())
        return;
    const qint64 key = FCurrent >= 0 && columnCount() > 0 ? value(FCurrent, 0).toLongLong() : 0;
    // Both NULL and a real key of 0 convert to 0, so whether there was a key is remembered
    // separately.
    const bool hadKey = FCurrent >= 0 && columnCount() > 0 && !value(FCurrent, 0).isNull();
    // Read first: a list that cannot be read again (another program holds the
    // file) keeps its rows and its pending row. A dialog open over it must not
    // see its figures turn to nothing, nor store a guess made from them.
    TRowStore store;
    readAll(store, FSql);
    dropPending();
    adoptRows(std::move(store), hadKey ? std::optional<qint64>(key) : std::nullopt);
}

// Works in an order that keeps raw row numbers valid: rows are first updated in place, then hidden
// or shown, then removed, and last appended. The current row is followed by its raw number
// meanwhile, because visible indexes shift with each of these steps.
void TDataList::refreshRows(const QList<qint64> &keys)
{
    waitLoaded();
    if (!isOpen() || keys.isEmpty() || columnCount() == 0)
        return;
    dropPending();
    QStringList marks;
    QVariantList values;
    // The set drops repeated keys: 5, 5, 7 needs two question marks and two values.
    const QSet<qint64> wanted(keys.begin(), keys.end());
    for (qint64 k : wanted) {
        marks << QStringLiteral("?");
        values << QVariant(k);
    }
    // The list's own statement, narrowed to the keys: SQLite turns it into key lookups.
    const QString first = columnNames().first();
    const QString sql = QStringLiteral("SELECT * FROM (%1) AS KEYED WHERE \"%2\" IN (%3)")
                            .arg(FSql, QString(first).replace(QLatin1Char('"'), QStringLiteral("\"\"")),
                                 marks.join(QLatin1Char(',')));
    TRowStore fresh;
    readAll(fresh, sql, values);
    // Checked before any stored row is touched, because the fresh rows are copied over the old
    // ones column by column.
    if (fresh.columnCount() != columnCount())
        throw AppError(QStringLiteral("Список изменил состав полей"));

    QHash<qint64, int> found; // key → row of fresh
    for (int r = 0; r < fresh.rowCount(); ++r)
        found.insert(fresh.get(r, 0).toLongLong(), r);

    // One pass over the rows for the ones that hold the keys, and where each shows.
    QHash<qint64, std::vector<int>> raws;
    for (int r = 0; r < FStore.rowCount(); ++r) {
        qint64 k;
        if (FStore.keyAt(r, 0, k) && wanted.contains(k))
            raws[k].push_back(r);
    }
    // The inverse of FVisible, saving a search for each key. With three raw rows and FVisible
    // holding 0 and 2, it becomes 0, -1, 1, where -1 marks a hidden row.
    std::vector<int> shownAt(size_t(FStore.rowCount()), -1);
    for (int v = 0; v < rowCount(); ++v)
        shownAt[size_t(FVisible[size_t(v)])] = v;

    // Changed rows first: they move nothing.
    std::vector<int> gone, appear, hide;
    std::vector<QVector<QVariant>> added;
    for (qint64 k : wanted) {
        const auto it = found.constFind(k);
        // A key with no stored row gives an empty vector, which below means that the row is new to
        // the list.
        const std::vector<int> &mine = raws.value(k);
        if (it == found.constEnd()) {
            gone.insert(gone.end(), mine.begin(), mine.end());
            continue;
        }
        const QVector<QVariant> row = fresh.row(it.value());
        if (mine.empty()) {
            added.push_back(row);
            continue;
        }
        const int raw = mine.front();
        FStore.setRow(raw, row);
        const bool shown = shownAt[size_t(raw)] >= 0;
        // Tested after setRow(), so the filter judges the new values. Together with the old
        // visibility this gives four cases: changed in place, to be hidden, to appear, or hidden
        // before and after, which needs no signal.
        const bool passes = !FFilter || FFilter(*this, raw);
        if (shown && passes)
            Q_EMIT rowChanged(shownAt[size_t(raw)]);
        else if (shown)
            hide.push_back(raw);
        else if (passes)
            appear.push_back(raw);
    }

    // Then the rows that come, go, or cross the filter; there are few.
    const int currentRaw = rawRowOf(FCurrent);
    // Follows the raw number of the current record, and becomes -1 once that record is hidden or
    // removed.
    int keepRaw = currentRaw;
    for (int raw : hide) {
        const auto pos = std::find(FVisible.begin(), FVisible.end(), raw);
        const int v = int(pos - FVisible.begin());
        Q_EMIT rowsAboutToBeRemoved(v, v);
        FVisible.erase(pos);
        // A current row below the hidden one moves up with its record. If the hidden row was both
        // current and last, as with index 2 of three rows, the index steps back to 1; elsewhere it
        // stays and points to the row that followed.
        if (FCurrent > v || FCurrent >= rowCount())
            --FCurrent;
        Q_EMIT rowsRemoved();
        if (raw == keepRaw)
            keepRaw = -1;
    }
    for (int raw : appear)
        insertVisible(raw);
    // Removed from the highest number down, since each removal renumbers the rows after it. Taking
    // out 3 before 7 would leave the second row at 6.
    std::sort(gone.begin(), gone.end(), std::greater<int>());
    for (int raw : gone) {
        // Removing a raw row above the current record lowers its number: 9 becomes 8 when row 4
        // goes.
        if (raw == keepRaw)
            keepRaw = -1;
        else if (keepRaw > raw)
            --keepRaw;
        removeRawRow(raw);
    }
    for (const QVector<QVariant> &row : added) {
        // New rows get the highest raw number and so stand at the end, whatever order the
        // statement asks for, until the list is read in full again.
        const int raw = FStore.appendRow(row);
        if (!FFilter || FFilter(*this, raw))
            insertVisible(raw);
    }

    // The current row stays on its record; when that record went, on its neighbour.
    int wantedRow = -1;
    if (keepRaw >= 0) {
        const auto pos = std::find(FVisible.begin(), FVisible.end(), keepRaw);
        if (pos != FVisible.end())
            wantedRow = int(pos - FVisible.begin());
    }
    if (wantedRow < 0)
        wantedRow = std::min(std::max(FCurrent, 0), rowCount() - 1);
    if (rowCount() == 0)
        wantedRow = -1;
    // The index alone is not enough: when the current record goes and the next one slides into its
    // place, the index is the same but bound fields must load another record.
    if (wantedRow != FCurrent || keepRaw != currentRaw) {
        FCurrent = wantedRow;
        Q_EMIT currentRowChanged(FCurrent);
    }
}

// Finds the place by binary search, so FVisible must be ascending and must not yet hold rawRow.
// With FVisible 0, 2, 5, raw row 3 goes in at visible index 2. A current row at or after that
// place moves down by one and stays on its record.
void TDataList::insertVisible(int rawRow)
{
    // Visible rows keep the order of the raw rows.
    const auto pos = std::lower_bound(FVisible.begin(), FVisible.end(), rawRow);
    const int v = int(pos - FVisible.begin());
    Q_EMIT rowsAboutToBeInserted(v, v);
    FVisible.insert(pos, rawRow);
    if (FCurrent >= v)
        ++FCurrent;
    Q_EMIT rowsInserted();
}

// Removes a row from the store and lowers the higher raw numbers in FVisible to match. With
// FVisible 0, 2, 5, removing raw row 2 leaves 0, 4. Both are changed before rowsRemoved(), so
// listeners find indexes and store in agreement.
void TDataList::removeRawRow(int rawRow)
{
    const auto pos = std::find(FVisible.begin(), FVisible.end(), rawRow);
    if (pos != FVisible.end()) {
        const int v = int(pos - FVisible.begin());
        Q_EMIT rowsAboutToBeRemoved(v, v);
        FVisible.erase(FVisible.begin() + v);
        for (int &r : FVisible)
            if (r > rawRow)
                --r;
        FStore.removeRow(rawRow);
        if (FCurrent > v)
            --FCurrent;
        else if (FCurrent == v && FCurrent >= rowCount())
            FCurrent = rowCount() - 1;
        Q_EMIT rowsRemoved();
    } else {
        // A hidden row goes without a signal, since no visible index changes, but the raw numbers
        // after it still shift.
        for (int &r : FVisible)
            if (r > rawRow)
                --r;
        FStore.removeRow(rawRow);
    }
}

int TDataList::fieldIndex(const QString &name) const
{
    return FColumnIndex.value(upper(name), -1);
}

void TDataList::dropPending()
{
    if (isEditing())
        cancel();
}

void TDataList::setCurrentRow(int row)
{
    // Out-of-range rows are clamped: among 10 rows, 99 becomes 9 and -5 becomes 0.
    if (FVisible.empty())
        row = -1;
    else
        row = std::clamp(row, 0, rowCount() - 1);
    // Moving to the row that is already current returns before dropPending(), so a pending row
    // survives it.
    if (row == FCurrent)
        return;
    dropPending();
    FCurrent = row;
    Q_EMIT currentRowChanged(FCurrent);
}

bool TDataList::next()
{
    // Also covers an empty list, where FCurrent is -1 and 0 >= 0 holds. At the end nothing moves
    // and a pending row is kept.
    if (FCurrent + 1 >= rowCount())
        return false;
    setCurrentRow(FCurrent + 1);
    return true;
}

// Scans the visible rows from the top and stops at the first match. The scan compares stored
// values, not those of a pending row. An unknown column raises AppError, while a value not found
// returns false and leaves the current row alone.
bool TDataList::locate(const QString &column, const QVariant &value)
{
    waitLoaded();
    const int col = fieldIndex(column);
    if (col < 0)
        throw AppError(QStringLiteral("Поле %1 не найдено").arg(column));
    for (int r = 0; r < rowCount(); ++r) {
        const QVariant v = this->value(r, col);
        // NULL matches NULL only; without this test it would convert to 0 or empty text and match
        // those.
        if (v.isNull() != value.isNull())
            continue;
        bool equal;
        // One text side is enough for a comparison as text, so the number 7 matches "7". Failing
        // that, one floating-point side makes it a comparison of doubles, and the rest are
        // compared as integers.
        if (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
            equal = v.toString() == value.toString();
        else if (v.typeId() == QMetaType::Double || value.typeId() == QMetaType::Double)
            equal = v.toDouble() == value.toDouble();
        else
            equal = v.toLongLong() == value.toLongLong();
        if (equal) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

int TDataList::rowOfKey(qint64 key) const
{
    if (columnCount() == 0)
        return -1;
    for (int r = 0; r < rowCount(); ++r) {
        const QVariant v = FStore.get(FVisible[size_t(r)], 0);
        // A NULL key would convert to 0, so it is excluded before the comparison.
        if (!v.isNull() && v.toLongLong() == key)
            return r;
    }
    return -1;
}

QVariant TDataList::value(int row, int column) const
{
    // Gives an invalid QVariant for a row out of range, so passing FCurrent is fine even when it
    // is -1.
    if (row < 0 || row >= rowCount())
        return {};
    return FStore.get(FVisible[size_t(row)], column);
}

QVariant TDataList::value(const QString &column) const
{
    const int col = fieldIndex(column);
    if (col < 0) {
        // A column the statement does not show can still have been set on the pending row, and its
        // value is then found in FExtra.
        if (isEditing()) {
            const auto it = FExtra.constFind(upper(column));
            if (it != FExtra.constEnd())
                return it.value();
        }
        if (!isOpen())
            throw AppError(QStringLiteral("Список закрыт: поле %1 недоступно").arg(column));
        throw AppError(QStringLiteral("Поле %1 не найдено").arg(column));
    }
    // While editing, the buffer stands in for the stored row, so callers see values that are not
    // posted yet.
    if (isEditing())
        return FBuffer.value(col);
    return value(FCurrent, col);
}

bool TDataList::isNull(const QString &column) const
{
    return value(column).isNull();
}

int TDataList::asInteger(const QString &column) const
{
    return value(column).toInt();
}

double TDataList::asFloat(const QString &column) const
{
    return value(column).toDouble();
}

QString TDataList::asString(const QString &column) const
{
    return value(column).toString();
}

// Text is true for "1" or "true" in any case, with surrounding spaces ignored, so " TRUE " is true
// but "2" is false. Other types are true when their integer value is not zero, so the number 2 is
// true.
bool TDataList::asBoolean(const QString &column) const
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("true");
    }
    return v.toLongLong() != 0;
}

TDateTime TDataList::asDateTime(const QString &column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return {};
    // Numbers are taken as the numeric form of TDateTime, other values as ISO text.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
        return TDateTime(v.toDouble());
    return TDateTime::fromIso(v.toString());
}

void TDataList::setState(State s)
{
    if (FState == s)
        return;
    // Assigned before the signal, so slots that ask isOpen() or isEditing() see the new state.
    FState = s;
    Q_EMIT stateChanged(s);
}

void TDataList::setMaster(TDataList *master, const QString &masterColumn)
{
    // Drops all connections from the old master, so setting the same master twice does not run
    // masterMoved() twice per signal.
    if (FMaster)
        disconnect(FMaster, nullptr, this, nullptr);
    FMaster = master;
    FMasterColumn = masterColumn;
    if (master) {
        connect(master, &TDataList::currentRowChanged, this, &TDataList::masterMoved);
        connect(master, &TDataList::rowChanged, this, &TDataList::masterMoved);
        connect(master, &TDataList::reset, this, &TDataList::masterMoved);
        // Sets the parameter at once, so the list can be opened before the master first moves.
        masterMoved();
    }
}

void TDataList::masterMoved()
{
    if (!FMaster)
        return;
    // Stays NULL when the master is closed, has no current row or lacks the column. An equality
    // test in the statement then matches nothing, and the detail list is empty.
    QVariant v;
    if (FMaster->isOpen() && FMaster->currentRow() >= 0 && FMaster->hasField(FMasterColumn))
        v = FMaster->value(FMaster->currentRow(), FMaster->fieldIndex(FMasterColumn));
    const QString key = upper(FMasterColumn);
    // The master also signals changes that leave this value alone; re-reading then would drop the
    // pending row for nothing. Testing for the key tells a parameter never set from one set to
    // NULL.
    const bool same = FParams.contains(key) && FParams.value(key) == v && FParams.value(key).isNull() == v.isNull();
    setParam(FMasterColumn, v);
    // A closed list just keeps the new parameter for its next open().
    if (isOpen() && !same) {
        dropPending();
        close();
        open();
    }
}

void TDataList::setFilter(RowFilter filter)
{
    waitLoaded();
    dropPending();
    QVariant key;
    // Remembered by key, because the index of the record changes with the filter.
    if (FCurrent >= 0 && columnCount() > 0)
        key = value(FCurrent, 0);
    // Stored even for a closed list, where it takes effect when rows are next read.
    FFilter = std::move(filter);
    if (!isOpen())
        return;
    Q_EMIT aboutToReset();
    rebuildVisible();
    // The fallback when the old record has no key or does not pass the new filter.
    FCurrent = FVisible.empty() ? -1 : 0;
    if (!key.isNull())
        for (int r = 0; r < rowCount(); ++r)
            if (value(r, 0) == key) {
                FCurrent = r;
                break;
            }
    Q_EMIT reset();
    Q_EMIT currentRowChanged(FCurrent);
}

// Created on first request and then shared, so the views of one list work on the same model.
TDataListModel *TDataList::model()
{
    if (!FModel)
        FModel = new TDataListModel(this);
    return FModel;
}
