#pragma once

#include "db/DataList.h"
#include "widgets/ColumnRanks.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QColor>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVector>

#include <functional>
#include <vector>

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
// of a model reset. It keeps, per column, the sort ranks of its rows and
// whether it shows dates (see CellText), both made when first needed and
// kept in step with the list's one-row changes.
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

    // Whether the column shows its texts as dates (decided over all the list's rows).
    bool showsDates(int column) const;
    // The text a cell shows.
    QString cellText(int row, int column) const;
    // The order of each row's value among the column's values (GridSortProxy::compareValues):
    // the ranks of a column's rows, made when first asked for; null for a column the list lacks.
    const ColumnRanks *ranks(int column) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void rowsReloaded();

private:
    enum class Shown : quint8 { Unknown, Dates, Plain };

    void listAboutToReset();
    void listReset();
    void listRowChanged(int row);
    void listRowsInserted();
    void listRowsRemoved();
    void resolveFields();
    void forgetColumns(); // ranks and date choices are made again when next needed
    void noteRow(int row, bool inserted); // a row changed or came: keep the ranks and date choices right

    QPointer<TDataList> FList;
    QStringList FNames;
    QStringList FTitles;
    QVector<int> FFields;
    int FRows = 0;
    int FFirst = 0; // the rows the list announced it inserts or removes
    int FLast = -1;
    RowStyler FStyler;
    mutable std::vector<ColumnRanks> FRanks;
    mutable std::vector<Shown> FShown;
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

    void setSourceModel(QAbstractItemModel *model) override;

    // -1, 0 or 1 for two raw values.
    static int compareValues(const QVariant &a, const QVariant &b);
    // The collation of texts (numbers inside texts by value, case ignored).
    static const QCollator &collator();

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QList<SortKey> FKeys;
    QPointer<GridModel> FGrid; // the source, when it ranks its rows itself
};
