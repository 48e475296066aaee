#pragma once

#include <QDateTime>
#include <QString>

// How long the change history is kept: section "History" of the options
// file, key "KeepMonths"; 0 (the default) keeps it for ever.
struct THistoryOptions {
    int KeepMonths = 0;

    void LoadFromIni(const QString &fileName);
    // Writes the one key, leaving every other section and key as it was.
    void SaveToIni(const QString &fileName) const;
    // The stamp before which entries go (ISO text), or empty when none go.
    QString DropBefore(const QDateTime &now) const;

    static const QString Section;
};
