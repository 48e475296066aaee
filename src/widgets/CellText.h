#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

class TRowStore;

// The text a grid shows for a cell. A column is a date column when every text
// in it is an ISO date (YYYY-MM-DD, optionally with a time): it shows its
// texts as dd.MM.yyyy. Other texts show as stored, numbers in the locale.
// The choice is made once for a column, not by testing each shown cell.
namespace CellText {

bool isIsoDate(const QByteArray &bytes);
// Whether every text of the column (over all rows of the store) is an ISO date.
bool columnHoldsDates(const TRowStore &store, int field);
QString shown(const QVariant &value, bool dateColumn);

} // namespace CellText

// Whether the shown text of a column's cells contains a text, without regard
// to case; each distinct text, day or fractional number is tested once and
// remembered. byAddress: the store does not change while the matcher lives
// (one search), so the address of a text's bytes stands for the text (the
// store keeps a repeated text once) and no text is hashed.
class CellMatcher
{
public:
    CellMatcher(const QString &needle, bool dateColumn, bool byAddress = false);

    bool matches(const TRowStore &store, int rawRow, int field);

private:
    bool test(const QVariant &value) const;
    bool testText(const QByteArray &bytes);

    QString FNeedle;
    bool FDates;
    bool FByAddress;
    bool FNumbersMayMatch; // a number shows only digits, signs and separators
    QHash<QByteArray, bool> FTexts;
    QHash<const char *, bool> FAddresses;
    QHash<int, bool> FDays; // a date column shows a date's day only
    QHash<quint64, bool> FReals;
};
