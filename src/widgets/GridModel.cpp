/*
 * Presents a TDataList as a table model and sorts it through a proxy by several keys. GridModel
 * turns the list's signals into Qt's begin and end calls and keeps its own row count, so views see
 * a change only between those calls. For each column it caches the ranks of the values and whether
 * the column shows dates; both are worked out on first use, adjusted as single rows change and
 * dropped on a reset. GridSortProxy compares those ranks, or the values themselves when its source
 * is another kind of model.
 */
#include "widgets/GridModel.h"

#include "db/DataList.h"
#include "widgets/CellText.h"

#include <QCollator>
#include <QFont>
#include <QLocale>

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setColumns(const QStringList &names, const QStringList &titles)
{
    beginResetModel();
    FNames = names;
    FTitles = titles;
    resolveFields();
    forgetColumns();
    endResetModel();
}

void GridModel::setList(TDataList *list)
{
    beginResetModel();
    // Signals of the former list would otherwise go on changing the rows of the new one.
    if (FList)
        disconnect(FList, nullptr, this, nullptr);
    FList = list;
    if (FList) {
        connect(FList, &TDataList::aboutToReset, this, &GridModel::listAboutToReset);
        connect(FList, &TDataList::reset, this, &GridModel::listReset);
        connect(FList, &TDataList::rowChanged, this, &GridModel::listRowChanged);
        // The range is kept because listRowsInserted takes no arguments and needs it to update the
        // ranks.
        connect(FList, &TDataList::rowsAboutToBeInserted, this, [this](int first, int last) {
            FFirst = first;
            FLast = last;
            beginInsertRows({}, first, last);
        });
        connect(FList, &TDataList::rowsInserted, this, &GridModel::listRowsInserted);
        connect(FList, &TDataList::rowsAboutToBeRemoved, this, [this](int first, int last) {
            FFirst = first;
            FLast = last;
            beginRemoveRows({}, first, last);
        });
        connect(FList, &TDataList::rowsRemoved, this, &GridModel::listRowsRemoved);
    }
    resolveFields();
    forgetColumns();
    FRows = FList ? FList->rowCount() : 0;
    endResetModel();
}

int GridModel::columnOf(const QString &name) const
{
    // Case is ignored, and of duplicate names the first column wins.
    for (int i = 0; i < FNames.size(); ++i)
        if (FNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Field numbers belong to the current list, so they are looked up again when the list or the
// columns change. -1 marks a column the list lacks, or no list at all; readers test for it.
void GridModel::resolveFields()
{
    FFields.clear();
    for (const QString &name : FNames)
        FFields.append(FList ? FList->fieldIndex(name) : -1);
}

// Sizes both caches to the columns and empties them; ranks and showsDates fill them again on
// demand.
void GridModel::forgetColumns()
{
    FRanks.assign(size_t(FNames.size()), ColumnRanks());
    FShown.assign(size_t(FNames.size()), Shown::Unknown);
}

// Brings the caches up to date for one row. A single text that is no date turns a Dates column
// Plain at once, with no scan. The other way needs a fresh look at the whole column, so Plain
// becomes Unknown when a date text arrives.
void GridModel::noteRow(int row, bool inserted)
{
    // Before the views hear of the row: a sorting proxy asks for its rank at once.
    for (int c = 0; c < int(FNames.size()); ++c) {
        const int field = FFields.value(c, -1);
        if (field < 0)
            continue;
        const QVariant value = FList->value(row, field);
        if (inserted)
            FRanks[size_t(c)].rowInserted(row, value);
        else
            FRanks[size_t(c)].rowChanged(row, value);
        // Numbers and nulls leave the date verdict as it is; only texts can change it.
        if (value.typeId() != QMetaType::QString)
            continue;
        const bool date = CellText::isIsoDate(value.toString().toUtf8());
        if (FShown[size_t(c)] == Shown::Dates && !date)
            FShown[size_t(c)] = Shown::Plain;
        else if (FShown[size_t(c)] == Shown::Plain && date)
            FShown[size_t(c)] = Shown::Unknown; // it may have been the last text that was not a date
    }
}

void GridModel::listRowsInserted()
{
    // The count must be new before endInsertRows, when views and the proxy start asking for the
    // added rows.
    FRows = FList->rowCount();
    // Upwards, so each row is entered at its final number: with rows 3 to 5 inserted, 3 is in
    // place before 4 is added.
    for (int row = FFirst; row <= FLast; ++row)
        noteRow(row, true);
    endInsertRows();
}

void GridModel::listRowsRemoved()
{
    FRows = FList->rowCount();
    // Downwards, because each removal shifts the rows after it: with 3 to 5 removed, taking out 3
    // first would turn 4 into 3.
    for (int row = FLast; row >= FFirst; --row)
        for (ColumnRanks &ranks : FRanks)
            ranks.rowRemoved(row);
    for (Shown &shown : FShown)
        if (shown == Shown::Plain)
            shown = Shown::Unknown; // the removed row may have held its only text that was not a date
    endRemoveRows();
}

void GridModel::listAboutToReset()
{
    forgetColumns();
    // Reported as a removal of all rows, not as a model reset, so the views keep their columns.
    // With FRows at 0, index and data give nothing for the old rows while the list is being
    // refilled.
    if (FRows > 0) {
        beginRemoveRows({}, 0, FRows - 1);
        FRows = 0;
        endRemoveRows();
    }
}

void GridModel::listReset()
{
    listAboutToReset(); // a reset without the warning signal
    resolveFields();
    forgetColumns();
    const int n = FList ? FList->rowCount() : 0;
    if (n > 0) {
        beginInsertRows({}, 0, n - 1);
        FRows = n;
        endInsertRows();
    }
    Q_EMIT rowsReloaded();
}

void GridModel::listRowChanged(int row)
{
    // A row the views have not been told about yet is ignored.
    if (row >= 0 && row < FRows) {
        noteRow(row, false);
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

// The column is scanned at most once until its cached answer is set back to Unknown.
bool GridModel::showsDates(int column) const
{
    const int field = FFields.value(column, -1);
    if (!FList || field < 0 || column >= int(FShown.size()))
        return false;
    Shown &shown = FShown[size_t(column)];
    if (shown == Shown::Unknown)
        shown = CellText::columnHoldsDates(FList->store(), field) ? Shown::Dates : Shown::Plain;
    return shown == Shown::Dates;
}

QString GridModel::cellText(int row, int column) const
{
    const int field = FFields.value(column, -1);
    if (!FList || field < 0 || row < 0 || row >= FRows)
        return {};
    return CellText::shown(FList->value(row, field), showsDates(column));
}

// Builds the ranks on the first request, so columns that are never sorted cost nothing. Returns
// null for a column without a field. The pointer must not be kept: forgetColumns replaces the
// ranks.
const ColumnRanks *GridModel::ranks(int column) const
{
    const int field = FFields.value(column, -1);
    if (!FList || field < 0 || column >= int(FRanks.size()))
        return nullptr;
    ColumnRanks &ranks = FRanks[size_t(column)];
    if (!ranks.isBuilt())
        ranks.build(*FList, field);
    return &ranks;
}

QModelIndex GridModel::index(int row, int column, const QModelIndex &parent) const
{
    // Called for every comparison of a sort: no virtual calls for the bounds.
    if (parent.isValid() || row < 0 || row >= FRows || column < 0 || column >= int(FNames.size()))
        return {};
    return createIndex(row, column);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FRows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FNames.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!FList || !index.isValid() || index.row() >= FRows)
        return {};
    const int field = FFields.value(index.column(), -1);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cellText(index.row(), index.column());
    case Qt::EditRole:
        return field < 0 ? QVariant() : FList->value(index.row(), field);
    case Qt::TextAlignmentRole: {
        if (field < 0)
            return {};
        // The store is addressed by its raw row, whereas FList->value takes the list's row, hence
        // the translation.
        const int type = FList->store().cellType(FList->rawRowOf(index.row()), field);
        const bool number = type == 1 || type == 2;
        return QVariant::fromValue<Qt::Alignment>((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        if (!FStyler)
            return {};
        RowStyle style;
        FStyler(index.row(), style);
        // An invalid colour or a style that is not bold returns an empty value, which leaves the
        // view's own look in place.
        if (role == Qt::BackgroundRole)
            return style.background.isValid() ? QVariant(style.background) : QVariant();
        if (role == Qt::ForegroundRole)
            return style.foreground.isValid() ? QVariant(style.foreground) : QVariant();
        if (!style.bold)
            return {};
        QFont font;
        font.setBold(true);
        return font;
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A column with no title of its own in the list of titles shows its name.
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
        return FTitles.value(section, FNames.value(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

GridSortProxy::GridSortProxy(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Dynamic sorting puts inserted and changed rows in place as their signals arrive, which is
    // why GridModel updates its ranks before sending them.
    setDynamicSortFilter(true);
    setSortRole(Qt::EditRole);
}

void GridSortProxy::setSortKeys(const QList<SortKey> &keys)
{
    FKeys = keys;
    if (FKeys.isEmpty()) {
        // Column -1 returns the rows to the order of the source model.
        sort(-1);
    } else {
        // The proxy is always sorted by column 0 ascending, and Qt skips a repeated sort with the
        // same column and order. Invalidating first makes new keys take effect.
        invalidate();
        sort(0, Qt::AscendingOrder); // the orders live in the keys
    }
    // The sort marks are part of the titles, so the header has to read them again.
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QVariant GridSortProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    QVariant title = QSortFilterProxyModel::headerData(section, orientation, role);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return title;
    for (int i = 0; i < FKeys.size(); ++i) {
        if (FKeys[i].column != section)
            continue;
        // With several keys the mark also carries the key's place: a descending second key gives
        // ▼2, a single key just the arrow.
        QString mark = FKeys[i].order == Qt::AscendingOrder ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC");
        if (FKeys.size() > 1)
            mark += QString::number(i + 1);
        return title.toString() + mark;
    }
    return title;
}

static bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Returns -1, 0 or 1. Nulls come before everything and equal each other; two numbers compare by
// value; any other pair, a number with a text included, compares as text.
int GridSortProxy::compareValues(const QVariant &a, const QVariant &b)
{
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    const int r = collator().compare(a.toString(), b.toString());
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

const QCollator &GridSortProxy::collator()
{
    // Created once per thread, since building a collator for each comparison would be costly.
    // Numeric mode puts "a2" before "a10".
    static thread_local const QCollator collator = [] {
        QCollator c(QLocale{});
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

void GridSortProxy::setSourceModel(QAbstractItemModel *model)
{
    // Set before the base call so that any comparison made while the source is attached already
    // uses the right model. It is null for other models, and lessThan then compares values.
    FGrid = qobject_cast<GridModel *>(model);
    QSortFilterProxyModel::setSourceModel(model);
}

bool GridSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (FGrid) {
        // Ranks: the values were put in order once, a comparison is of integers.
        const int l = left.row(), r = right.row();
        // Equal ranks pass the decision to the next key. With keys A ascending and B descending,
        // rows ranked (1, 4) and (1, 7) tie on A, and the second comes first by B.
        for (const SortKey &key : FKeys) {
            const ColumnRanks *ranks = FGrid->ranks(key.column);
            // A key whose column has no ranks, or none for these rows yet, is skipped.
            if (!ranks || l >= ranks->rowCount() || r >= ranks->rowCount())
                continue;
            const int a = ranks->rank(l), b = ranks->rank(r);
            if (a != b)
                return key.order == Qt::AscendingOrder ? a < b : a > b;
        }
        // Ties fall back to the list's order, even under descending keys, because the proxy itself
        // sorts ascending.
        return l < r;
    }
    const QAbstractItemModel *src = sourceModel();
    for (const SortKey &key : FKeys) {
        const int c = compareValues(src->index(left.row(), key.column).data(Qt::EditRole),
                                    src->index(right.row(), key.column).data(Qt::EditRole));
        if (c != 0)
            return key.order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    return left.row() < right.row(); // stable: equal rows keep the list's order
}
