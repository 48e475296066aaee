#pragma once

#include <QDate>

class TDataList;

// Whether a felling site waits for its inspection: it is not inspected yet and
// its timber is hauled or the haulage deadline has passed. The felling-sites
// view colours these rows, the deadline board lists them, the status bar counts
// them; all three ask here so that they never disagree.
bool IsCutDue(bool inspected, bool forwarded, const QDate &forwardEnd, const QDate &today);
// The haulage deadline has passed (today is later than it, by calendar day).
bool IsPastForwardEnd(const QDate &forwardEnd, const QDate &today);

// One felling site's state under the rule.
struct TCutDue {
    bool inspected = false;
    bool due = false;
    bool overdue = false; // due and past the haulage deadline
    QDate forwardEnd;     // 30.12.1899 when empty, like every empty date
};

// Reads the rule's columns (INSPECTED, FORWARDED, FORWARD_END) of a list of
// felling sites, by stored row, so a filter on the list changes nothing.
class TCutDueReader
{
public:
    explicit TCutDueReader(const TDataList &list);
    bool isValid() const { return FInspected >= 0 && FForwarded >= 0 && FForwardEnd >= 0; }
    TCutDue operator()(int rawRow, const QDate &today) const;

private:
    const TDataList &FList;
    int FInspected;
    int FForwarded;
    int FForwardEnd;
};

// How many felling sites of the list are due, and how many of them overdue.
struct TDueCounts {
    int due = 0;
    int overdue = 0;
};
TDueCounts CountDueCuts(const TDataList &list, const QDate &today);
