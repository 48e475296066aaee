/*
 * Decides whether a stored text is an ISO date, makes the text a grid shows for a value, and tests
 * that text against a needle. One template serves both raw bytes and QString views, so the two
 * follow the same rule. CellMatcher::matches picks its path by the cell's stored type and, for
 * fractional numbers, dates and other texts, looks in a hash first; only a value not met before is
 * formatted and compared.
 */
#include "widgets/CellText.h"

#include "db/DataListModel.h"
#include "db/RowStore.h"
#include "foundation/DateTime.h"

#include <QStringView>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

template <typename Text>
bool isoDate(const Text &text)
{
    qsizetype n = text.size();
    if (n > 0 && text[n - 1] == '\n')
        --n; // a pattern's end also matches before a last line break
    const auto digits = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            if (text[i] < '0' || text[i] > '9')
                return false;
        return true;
    };
    // Only the shape is checked, not the calendar: "2024-13-01" passes, "2024-3-01" does not.
    if (n < 10 || !digits(0, 4) || text[4] != '-' || !digits(5, 7) || text[7] != '-' || !digits(8, 10))
        return false;
    if (n == 10)
        return true;
    if (n < 16 || text[10] != ' ' || !digits(11, 13) || text[13] != ':' || !digits(14, 16))
        return false;
    if (n == 16)
        return true;
    if (n < 19 || text[16] != ':' || !digits(17, 19))
        return false;
    if (n == 19)
        return true;
    // A fraction needs at least one digit after the point, hence more than 20 characters.
    return n > 20 && text[19] == '.' && digits(20, n);
}

} // namespace

bool CellText::isIsoDate(const QByteArray &bytes)
{
    return isoDate(bytes);
}

bool CellText::columnHoldsDates(const TRowStore &store, int field)
{
    // Empty cells and numbers do not count against the column, so one without texts also gives
    // true.
    for (int r = 0; r < store.rowCount(); ++r)
        if (store.cellType(r, field) == 3 && !isoDate(store.textBytes(r, field)))
            return false;
    return true;
}

QString CellText::shown(const QVariant &value, bool dateColumn)
{
    if (value.typeId() != QMetaType::QString)
        return TDataListModel::displayText(value);
    const QString text = value.toString();
    if (dateColumn && isoDate(QStringView(text)))
        return TDateTime::fromIso(text).date().toString(QStringLiteral("dd.MM.yyyy"));
    return text;
}

CellMatcher::CellMatcher(const QString &needle, bool dateColumn, bool byAddress)
    : FNeedle(needle), FDates(dateColumn), FByAddress(byAddress),
      FNumbersMayMatch(std::none_of(needle.begin(), needle.end(), [](QChar c) { return c.isLetter(); }))
{
}

bool CellMatcher::test(const QVariant &value) const
{
    return CellText::shown(value, FDates).contains(FNeedle, Qt::CaseInsensitive);
}

bool CellMatcher::matches(const TRowStore &store, int rawRow, int field)
{
    switch (store.cellType(rawRow, field)) {
    case 0:
        return FNeedle.isEmpty();
    case 1:
        return FNumbersMayMatch && test(store.get(rawRow, field));
    case 2: {
        const QVariant value = store.get(rawRow, field);
        const double d = value.toDouble();
        // Infinity and NaN may be written with letters, so they still go on to the test.
        if (!FNumbersMayMatch && std::isfinite(d))
            return false;
        // Keyed by its bits, a NaN finds its own entry again; compared as a double it would equal
        // nothing.
        const quint64 bits = std::bit_cast<quint64>(d);
        auto it = FReals.constFind(bits);
        if (it == FReals.constEnd())
            it = FReals.insert(bits, test(value));
        return it.value();
    }
    default: {
        const QByteArray bytes = store.textBytes(rawRow, field);
        if (FDates && isoDate(bytes)) {
            const auto digit = [&bytes](int i) { return bytes[i] - '0'; };
            const int year = ((digit(0) * 10 + digit(1)) * 10 + digit(2)) * 10 + digit(3);
            // 2024-03-15 gives 20240315, so all times of one day share one remembered answer.
            const int day = year * 10000 + (digit(5) * 10 + digit(6)) * 100 + digit(8) * 10 + digit(9);
            auto it = FDays.constFind(day);
            if (it == FDays.constEnd())
                it = FDays.insert(day, testText(bytes));
            return it.value();
        }
        if (FByAddress) {
            // The hash compares pointers, not characters, so an entry holds only while the store's
            // bytes stay in place.
            auto it = FAddresses.constFind(bytes.constData());
            if (it == FAddresses.constEnd())
                it = FAddresses.insert(bytes.constData(), testText(bytes));
            return it.value();
        }
        auto it = FTexts.constFind(bytes);
        if (it == FTexts.constEnd())
            it = FTexts.insert(bytes, testText(bytes));
        return it.value();
    }
    }
}

bool CellMatcher::testText(const QByteArray &bytes)
{
    return test(QString::fromUtf8(bytes));
}
