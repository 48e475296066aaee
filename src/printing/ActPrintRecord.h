#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

// Kinds of the print record's fields.
enum class TFieldKind { Integer, Date, Float, String };

struct TFieldDef {
    QString Name;
    TFieldKind Kind;
    int Size; // characters of a string field; 0 for the other kinds
};

// The print record `Inspection`: one act as flat, named, typed fields that the
// report template reads (data source "DBI"). It holds no record or exactly one.
// A value is stored in its field's kind: int, QDate, double or QString.
class TInspectionRecord : public QObject
{
    Q_OBJECT

public:
    explicit TInspectionRecord(QObject *parent = nullptr);

    // The 71 fields in their declared order.
    static const QVector<TFieldDef> &FieldDefs();
    // Index of a field by name (matched without regard to case), -1 when absent.
    static int FieldIndex(const QString &name);

    int RecordCount() const { return FHasRecord ? 1 : 0; }
    void Clear();
    // Starts the one record with every field empty: 0, "", 0.0 and day zero (30.12.1899).
    void Append();

    // Raises AppError for a field the record does not have. Strings are kept
    // whole: a value cut to the field's size would print a wrong word on the act.
    void SetValue(const QString &name, const QVariant &value);
    QVariant Value(const QString &name) const;
    QVariant Value(int index) const { return FValues.value(index); }

    int AsInteger(const QString &name) const { return Value(name).toInt(); }
    double AsFloat(const QString &name) const { return Value(name).toDouble(); }
    QString AsString(const QString &name) const { return Value(name).toString(); }
    QDate AsDate(const QString &name) const { return Value(name).toDate(); }

    // Day zero of the date scale: an empty date reads as this day.
    static QDate DayZero() { return QDate(1899, 12, 30); }
    // A date as the act prints it, dd.MM.yyyy; a date never entered (day zero)
    // prints blank, never as 30.12.1899.
    static QString DateText(const QDate &date);

private:
    int CheckedIndex(const QString &name) const;

    bool FHasRecord = false;
    QVector<QVariant> FValues;
};
