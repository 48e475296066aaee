#pragma once

#include "foundation/DateTime.h"
#include "foundation/FailedRule.h"

// What the act's checks look at, as the act dialog shows it: "chosen" is a
// lookup box holding a key; figures are the values the number fields show.
struct TActCheckInput {
    bool chairman = false;
    bool person2 = false;
    bool person3 = false;
    bool otherPerson = false;
    bool director = false;
    bool userPerson = false;
    bool power = false;
    bool powerValid = false; // the shown power is the representative's and in force on the act's day
    TDateTime actDate;
    TDateTime notified;
    int notificationKind = 0;

    double siteArea = 0;      // the felling site's planned area
    double siteAreaUnder = 0; // its undergrowth area
    bool undergrowth = false; // the site keeps undergrowth: assessed on the act
    bool thining = false;     // a thinning: its quality assessed on the act
    bool frCondition = false;
    bool frPlacement = false;
    bool frReliability = false;
    bool frMeasures = false;
    bool cqCleaning = false;
    bool cqState = false;
    bool cqOffer = false;
    double density = 0;

    double planned = 0; // the site's planned volume
    double cut = 0;     // the act's actual volume
    int tolerance = 10; // in percent, of the site's accounting method
    double notHauled = 0;
    double areaCut = 0;

    // The act's violations as last read.
    bool violationCutOver = false;
    bool violationCutUnder = false;
    bool violationNotHauled = false;
    bool violationBoundaries = false;
};

// The act's 21 rules, in their order; an empty list lets the act be saved.
TFailedRules ActChecks(const TActCheckInput &in);

// Whole days between two moments, the time of day counted; the remainder of a day is dropped.
qint64 WholeDaysBetween(const TDateTime &a, const TDateTime &b);
