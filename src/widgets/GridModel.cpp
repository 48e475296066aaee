#include "widgets/GridModel.h"

#include "db/DataList.h"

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
    endResetModel();
}

void GridModel::setList(TDataList *list)
{
    beginResetModel();
    if (FList)
        disconnect(FList, nullptr, this, nullptr);
    FList = list;
    if (FList) {
        connect(FList, &TDataList::aboutToReset, this, &GridModel::listAboutToReset);
        connect(FList, &TDataList::reset, this, &GridModel::listReset);
        connect(FList, &TDataList::rowChanged, this, &GridModel::listRowChanged);
        connect(FList, &TDataList::rowsAboutToBeInserted, this,
                [this](int first, int last) { beginInsertRows({}, first, last); });
        connect(FList, &TDataList::rowsInserted, this, [this] {
            FRows = FList->rowCount();
            endInsertRows();
        });
        connect(FList, &TDataList::rowsAboutToBeRemoved, this,
                [this](int first, int last) { beginRemoveRows({}, first, last); });
        connect(FList, &TDataList::rowsRemoved, this, [this] {
            FRows = FList->rowCount();
            endRemoveRows();
        });
    }
    resolveFields();
    FRows = FList ? FList->rowCount() : 0;
    endResetModel();
}

int GridModel::columnOf(const QString &name) const
{
    for (int i = 0; i < FNames.size(); ++i)
        if (FNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void GridModel::resolveFields()
{
    FFields.clear();
    for (const QString &name : FNames)
        FFields.append(FList ? FList->fieldIndex(name) : -1);
}

void GridModel::listAboutToReset()
{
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
    // An appended or removed row changes the count without a reset.
    if (!FList || FList->rowCount() != FRows) {
        listReset();
        return;
    }
    if (row >= 0 && row < FRows)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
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
        return field < 0 ? QString() : TDataListModel::displayText(FList->value(index.row(), field));
    case Qt::EditRole:
        return field < 0 ? QVariant() : FList->value(index.row(), field);
    case Qt::TextAlignmentRole: {
        if (field < 0)
            return {};
        const auto type = FList->value(index.row(), field).typeId();
        const bool number = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double;
        return QVariant::fromValue<Qt::Alignment>((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        if (!FStyler)
            return {};
        RowStyle style;
        FStyler(index.row(), style);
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
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
        return FTitles.value(section, FNames.value(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

GridSortProxy::GridSortProxy(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    setSortRole(Qt::EditRole);
}

void GridSortProxy::setSortKeys(const QList<SortKey> &keys)
{
    FKeys = keys;
    if (FKeys.isEmpty()) {
        sort(-1);
    } else {
        invalidate();
        sort(0, Qt::AscendingOrder); // the orders live in the keys
    }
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
    static thread_local QCollator collator = [] {
        QCollator c(QLocale{});
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int r = collator.compare(a.toString(), b.toString());
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool GridSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QAbstractItemModel *src = sourceModel();
    for (const SortKey &key : FKeys) {
        const int c = compareValues(src->index(left.row(), key.column).data(Qt::EditRole),
                                    src->index(right.row(), key.column).data(Qt::EditRole));
        if (c != 0)
            return key.order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    return left.row() < right.row(); // stable: equal rows keep the list's order
}
