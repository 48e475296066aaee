/*
 * Presents a data list to Qt views as a flat table and holds no rows of its own. Each read goes
 * straight to the list, while the list's signals are translated into the begin/end calls that Qt
 * requires around a change. Raw values pass through the text formatter only for display, so
 * editing and sorting see them unformatted.
 */
#include "DataListModel.h"

#include "db/DataList.h"

#include <QLocale>
#include <QRegularExpression>

TDataListModel::TDataListModel(TDataList *list) : QAbstractTableModel(list), FList(list)
{
    // Each pair must bracket the list's change: the first signal while the old rows still stand,
    // the second once the new ones do, or views and persistent indexes go out of step.
    connect(list, &TDataList::aboutToReset, this, [this] { beginResetModel(); });
    connect(list, &TDataList::reset, this, [this] { endResetModel(); });
    connect(list, &TDataList::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(list, &TDataList::rowsInserted, this, [this] { endInsertRows(); });
    connect(list, &TDataList::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(list, &TDataList::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(list, &TDataList::rowChanged, this, [this](int row) {
        // A row of -1 or a list without columns would give invalid indexes, so such a signal is
        // dropped.
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

int TDataListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells in a table have no children.
    return parent.isValid() ? 0 : FList->rowCount();
}

int TDataListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FList->columnCount();
}

QVariant TDataListModel::data(const QModelIndex &index, int role) const
{
    // Rejects out-of-range cells and indexes of another model before the list is asked.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const QVariant v = FList->value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(v);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant TDataListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FList->columnCount())
        return FList->columnNames().at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString TDataListModel::displayText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double) {
        // 1234.5 is first written with three decimals and loses its zeros again; 2.0 loses the
        // separator too and shows as 2.
        QString s = QLocale().toString(value.toDouble(), 'f', 3);
        // Trailing zeros of the fraction say nothing.
        const QChar dp = QLocale().decimalPoint().at(0);
        if (s.contains(dp)) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(dp))
                s.chop(1);
        }
        return s;
    }
    if (value.typeId() == QMetaType::QString) {
        static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?$"));
        const QString s = value.toString();
        // Only text that is wholly an ISO date or date-time is reformatted; 2024-03-05 14:30 shows
        // as 05.03.2024, without its time.
        if (iso.match(s).hasMatch())
            return TDateTime::fromIso(s).date().toString(QStringLiteral("dd.MM.yyyy"));
        return s;
    }
    return value.toString();
}
