#pragma once

#include <QAbstractTableModel>

class TDataList;

// A read-only Qt item model over a list's visible rows. Titles are the column
// names; DisplayRole gives the value as shown (dates as dd.MM.yyyy, numbers in
// the locale), EditRole the raw value for sorting and editors.
class TDataListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TDataListModel(TDataList *list);
    TDataList *list() const { return FList; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The shown text of a raw value of the given column.
    static QString displayText(const QVariant &value);

private:
    TDataList *FList;
};
