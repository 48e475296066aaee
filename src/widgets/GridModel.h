#pragma once

#include "db/DataList.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVector>

#include <functional>

// Colours and weight of one drawn row; an invalid colour keeps the grid's default.
struct RowStyle {
    QColor background;
    QColor foreground;
    bool bold = false;
};
// Called with the row of the list (not of the sorted view).
using RowStyler = std::function<void(int listRow, RowStyle &style)>;

// The chosen columns of a TDataList, by name, as a table model. Its columns
// never change when the list is re-read, so the header keeps the user's
// widths and order across refreshes; rows are removed and inserted instead
// of a model reset.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit GridModel(QObject *parent = nullptr);

    void setColumns(const QStringList &names, const QStringList &titles);
    void setList(TDataList *list);
    TDataList *list() const { return FList; }
    void setRowStyler(RowStyler styler) { FStyler = std::move(styler); }

    QString columnName(int column) const { return FNames.value(column); }
    int columnOf(const QString &name) const; // -1 when absent
    int fieldOf(int column) const { return FFields.value(column, -1); } // list column, -1 when absent

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void rowsReloaded();

private:
    void listAboutToReset();
    void listReset();
    void listRowChanged(int row);
    void resolveFields();

    QPointer<TDataList> FList;
    QStringList FNames;
    QStringList FTitles;
    QVector<int> FFields;
    int FRows = 0;
    RowStyler FStyler;
};

// One column of a multi-column sort.
struct SortKey {
    int column = 0;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool operator==(const SortKey &) const = default;
};

// Sorts on the raw values (numbers as numbers, text by the locale's
// collation, empty values first) by several columns at once, and marks the
// sorted titles with arrows (numbered when more than one column sorts).
class GridSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit GridSortProxy(QObject *parent = nullptr);

    void setSortKeys(const QList<SortKey> &keys);
    const QList<SortKey> &sortKeys() const { return FKeys; }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // -1, 0 or 1 for two raw values.
    static int compareValues(const QVariant &a, const QVariant &b);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QList<SortKey> FKeys;
};
