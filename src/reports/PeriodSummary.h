#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// What the period summary covers: the acts dated from From to To (both
// included) of the felling sites of one forest enterprise, optionally of one
// forestry district and of one forest user (the site's).
struct TSummaryFilter {
    QDate From;
    QDate To;
    int ForestryID = 0;
    int SubForestryID = 0; // 0: every forestry district
    int UserID = 0;        // 0: every forest user
};

// One kind of violation found in the period. Cases: the violations of that
// kind; Percent: the cases against the inspected felling sites. A violation's
// size goes to Area when its unit is hectares, to Volume when cubic metres;
// a size in another unit counts as a case only.
struct TSummaryKind {
    int KindID = 0;
    QString Name;
    int Cases = 0;
    double Percent = 0.0;
    double Area = 0.0;
    double Volume = 0.0;
};

// One violation of an act of the period.
struct TSummaryViolation {
    int KindID = 0;
    QString Name;
    double Size = 0.0;
    int UnitID = 0;
    QString Unit;
};

// One act of the period with its felling site.
struct TSummaryAct {
    int ActID = 0;
    QDate Date;
    QString User;
    QString SubForestry;
    QString Compartment;
    QString Stand;
    int Cut = 0;
    double Area = 0.0;    // the site's area by the permit, hectares
    double Planned = 0.0; // the site's volume by the permit
    double Actual = 0.0;  // the volume the act found
    QList<TSummaryViolation> Violations;
};

// Acts and violations of one month of the period.
struct TSummaryMonth {
    QDate Month; // its first day
    int Acts = 0;
    int Violations = 0;
};

// The period summary ("Сводная ведомость нарушений"): the heading, the
// inspected felling sites, a row per kind of violation with the totals, the
// acts of the period, and the acts and violations per month.
struct TPeriodSummary {
    TSummaryFilter Filter;
    QString Region;
    QString Forestry;
    QString SubForestry; // "все" without a district
    QString User;        // "все" without a forest user
    int Sites = 0;       // felling sites inspected in the period
    QList<TSummaryKind> Kinds; // by the kind's key
    TSummaryKind Total;
    QList<TSummaryAct> Acts; // by date, then number
    QList<TSummaryMonth> Months; // every month of the period, in order
};

// The units whose sizes the summary adds up (keys of UNITS).
inline constexpr int HectareUnitID = 1;
inline constexpr int CubicMetreUnitID = 2;

// Reads the summary with the filter; raises AppError with the engine's
// explanation when the register cannot be read. regionID names the region of
// the heading.
TPeriodSummary BuildPeriodSummary(const QSqlDatabase &db, const TSummaryFilter &filter, int regionID);

// The first and last day of the quarter of a day.
QDate QuarterStart(const QDate &day);
QDate QuarterEnd(const QDate &day);
