#pragma once

#include <QList>
#include <QString>

// One rule of a dialog's checks that an input failed: its number as the
// dialog's rules count them, the message the user reads, and where the user is
// taken (the page and the field, by object name; no field: the focus stays).
struct TFailedRule {
    QString number;
    QString message;
    QString page;
    QString field;

    bool operator==(const TFailedRule &) const = default;
};

using TFailedRules = QList<TFailedRule>;
