#pragma once

#include "foundation/DateTime.h"
#include "foundation/FailedRule.h"

// What the felling site's checks look at: the values of the site's pending row.
struct TCutCheckInput {
    QString permitNumber;
    int year = 0;             // the felling year
    TDateTime permitDate;
    bool user = false;        // a forest user chosen
    bool district = false;
    bool subForestry = false;
    QString compartment;
    QString stand;
    bool areaInHectares = false;
    double area = 0;
    double areaUnder = 0;
    TDateTime cutEnd;
    bool forwardDateDefined = false;
    TDateTime forwardEnd;
};

// The felling site's nine rules, in their order; an empty list lets the site be saved.
TFailedRules CutChecks(const TCutCheckInput &in);
