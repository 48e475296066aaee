/*
 * Builds and reads the time-stamped names of the copies and picks the copies that may go. A copy's
 * age comes from its name alone, not from the file's own date. The choice collects the names to
 * keep under two rules, the newest few and the newest of each recent month, and returns the rest
 * without touching the disk.
 */
#include "BackupRetention.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd-HHmmss");

} // namespace

namespace BackupNames {

QString CopyName(const QDateTime &at)
{
    return QStringLiteral("Glademark-%1.db").arg(at.toString(kFormat));
}

std::optional<QDateTime> CopyTime(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^Glademark-(\\d{4}-\\d{2}-\\d{2}-\\d{6})\\.db$"));
    const auto match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern checks digits only: Glademark-2024-13-40-000000.db matches it and is turned away
    // here, as there is no month 13.
    const QDateTime at = QDateTime::fromString(match.captured(1), kFormat);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

QString BeforeRestoreName(const QDateTime &at)
{
    return QStringLiteral("Glademark-before-restore-%1.db").arg(at.toString(kFormat));
}

QString BeforeUpgradeName(const QDateTime &at)
{
    return QStringLiteral("Glademark-before-upgrade-%1.db").arg(at.toString(kFormat));
}

} // namespace BackupNames

QStringList CopiesToRemove(const QStringList &fileNames, const QDateTime &now, int keepNewest, int months)
{
    struct Copy {
        QString name;
        QDateTime at;
    };
    QList<Copy> copies;
    for (const QString &name : fileNames)
        if (const auto at = BackupNames::CopyTime(name))
            copies.append({name, *at});
    // Newest first; the name breaks a tie so the answer never depends on the order given.
    std::sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) {
        return a.at != b.at ? a.at > b.at : a.name > b.name;
    });

    QSet<QString> keep;
    // One copy is kept even when keepNewest is 0 or negative.
    for (int i = 0; i < copies.size() && i < std::max(keepNewest, 1); ++i)
        keep.insert(copies[i].name);
    const QDate thisMonth(now.date().year(), now.date().month(), 1);
    // With months = 12 and now in March 2025, this is 1 April 2024: twelve months, counting the
    // current one.
    const QDate firstMonth = thisMonth.addMonths(-(months - 1));
    QSet<QPair<int, int>> monthsSeen;
    for (const Copy &c : copies) {
        const QDate d = c.at.date();
        // A copy dated after the current month gets no monthly place; only the count above can
        // keep it.
        if (QDate(d.year(), d.month(), 1) < firstMonth || QDate(d.year(), d.month(), 1) > thisMonth)
            continue;
        // The list runs newest first, so the first copy met in a month is its newest.
        if (!monthsSeen.contains({d.year(), d.month()})) {
            monthsSeen.insert({d.year(), d.month()});
            keep.insert(c.name);
        }
    }

    QStringList remove;
    for (const Copy &c : copies)
        if (!keep.contains(c.name))
            remove << c.name;
    return remove;
}
