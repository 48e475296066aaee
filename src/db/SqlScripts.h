#pragma once

#include <QString>

// The program's SQL texts, one named constant each. Parameters are named
// (":ID_CUT") and are always bound, never pasted into the text. Table names
// after JOIN are bracketed; SQLite reads them as quoted identifiers.

// Reference lists
extern const QString REGIONS_LIST;
extern const QString DISTRICTS_LIST;    // :ID_REGION
extern const QString PLHO_LIST;
extern const QString FORESTRY_LIST;     // :ID_PLHO
extern const QString SUBFORESTRY_LIST;  // :ID_FORESTRY
extern const QString CUTKIND_LIST;
extern const QString CUTTYPES_LIST;
extern const QString ACCOUNTINGTYPES_LIST;
extern const QString CLEANINGTYPE_LIST;
extern const QString USER_LIST;
extern const QString INSPECTIONTYPES_LIST;
extern const QString NOTIFICATIONTYPE_LIST;
extern const QString UNITS_LIST;
extern const QString VIOLATIONTYPES_LIST;
extern const QString FRCONDITION_LIST;
extern const QString FRPLACEMENT_LIST;
extern const QString FRRELIABILITY_LIST;
extern const QString FRMEASURE_LIST;
extern const QString CQCLEANING_LIST;
extern const QString CQSTATE_LIST;
extern const QString CQOFFER_LIST;

// Data lists
extern const QString ACTS_LIST;
extern const QString INSPECTIONS_LIST;
// The acts view: the keys the commands need and the columns its grid shows,
// read from INSPECTIONS_LIST, so that SQLite drops the joins nobody reads.
extern const QString INSPECTIONS_VIEW;
// The keys of the rows that show a forest user's name (parameter :ID), for
// refreshing just those rows after a rename.
extern const QString CUTS_OF_USER;
extern const QString ACTS_OF_USER;
extern const QString USERPERSONS_OF_USER;
extern const QString POWERS_OF_USER;
extern const QString CUTS_LIST;
extern const QString VIOLATIONS_LIST;     // :ID_INSPECTION
extern const QString PERSONS_LIST;
extern const QString USERPERSONS_LIST;
extern const QString POWER_LIST;          // :ID_USERPERSON
extern const QString CLEANING_LIST;       // :ID_CUT; cleaning methods with full names
extern const QString CLEANING_SHORT_LIST; // :ID_CUT; cleaning methods with short names
extern const QString PERSON_IN_ACT;       // :ID_PERSON
extern const QString USERPERSON_IN_ACT;   // :ID_USERPERSON

// Identifier allocation: one column MAXID, NULL for an empty table
extern const QString CUTS_MAXID;
extern const QString ACTS_MAXID;
extern const QString VIOLATION_MAXID;
extern const QString CLEANING_MAXID;
extern const QString PERSONS_MAXID;
extern const QString POST_MAXID;
extern const QString USERS_MAXID;
extern const QString USERPERSONS_MAXID;
extern const QString POWERS_MAXID;

// In-use tests: one row or more means the key is in use
extern const QString CUT_USED;             // :IDCUT
extern const QString PERSON_USED;          // :IDPERSON
extern const QString POWER_USED;           // :IDPOWER
extern const QString POST_USED;            // :IDPOST
extern const QString USERPERSON_USED;      // :IDUSERPERSON
extern const QString USERS_USED;           // :IDUSER
extern const QString VIOLATION_EXISTS_SQL; // :ID_INSPECTION, :ID_VIOLATIONTYPE; column ROW_EXISTS

// Deletions and maintenance
extern const QString DELETE_CLEANING;   // :ID_CUT
extern const QString DELETE_VIOLATIONS; // :ID_INSPECTION
extern const QString USER_VERSION;
extern const QString SERVER_VERSION; // the same on the server: column USER_VERSION
extern const QString COMPRESS;
