#pragma once

#include <QVariant>

#include <vector>

class TDataList;

// The sort rank of one column's value in each visible row of a list: the
// column's distinct values are put in order once (the order of
// GridSortProxy::compareValues: empty first, numbers as numbers, text by the
// locale's collation) and a sort then compares integers. Equal values share a
// rank. Rows follow the list's one-row changes; a reset of the list needs a
// new build.
class ColumnRanks
{
public:
    void build(const TDataList &list, int field);
    bool isBuilt() const { return FBuilt; }
    void clear();

    int rank(int row) const { return FRank[size_t(row)]; }
    int rowCount() const { return int(FRank.size()); }

    void rowInserted(int row, const QVariant &value);
    void rowChanged(int row, const QVariant &value);
    void rowRemoved(int row);

private:
    // The rank of a value, making room for it when no row holds an equal one yet.
    int placeValue(const QVariant &value);

    std::vector<QVariant> FValues; // one value per rank, in order
    std::vector<int> FRank;        // per visible row
    bool FBuilt = false;
};
