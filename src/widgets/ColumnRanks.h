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
    // A column of ISO dates (and empty cells) orders by numbers made of the
    // dates' digits, without the collation; false for any other column.
    bool buildDates(const TDataList &list, int field);
    // The rank of a value, making room for it when no row holds an equal one
    // yet; -1 when the ranks must be made again (a column of dates got another value).
    int placeValue(const QVariant &value);
    void makeRoom(int rank); // ranks from rank up move one up

    std::vector<QVariant> FValues; // one value per rank, in order
    std::vector<double> FDates;    // a column of dates: one date's number per rank, after the empty rank
    bool FDatesOnly = false;
    bool FEmptyRank = false; // a column of dates: rank 0 is the empty value
    std::vector<int> FRank;  // per visible row
    bool FBuilt = false;
};
