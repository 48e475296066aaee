/*
 * Keeps one number of months in an INI file and turns it into the cut-off stamp for old entries.
 */
#include "db/HistoryOptions.h"

#include "foundation/IniFile.h"

const QString THistoryOptions::Section = QStringLiteral("History");

void THistoryOptions::LoadFromIni(const QString &fileName)
{
    const TIniFile ini(fileName);
    KeepMonths = qMax(0, ini.ReadInteger(Section, QStringLiteral("KeepMonths"), 0));
}

void THistoryOptions::SaveToIni(const QString &fileName) const
{
    TIniFile ini(fileName);
    ini.WriteInteger(Section, QStringLiteral("KeepMonths"), KeepMonths);
    ini.UpdateFile();
}

QString THistoryOptions::DropBefore(const QDateTime &now) const
{
    if (KeepMonths <= 0)
        return QString();
    // Whole days go: with 3 months, any time on 2024-05-31 gives 2024-02-29 00:00:00, the day
    // clamped to the month's end.
    return now.date().addMonths(-KeepMonths).startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
