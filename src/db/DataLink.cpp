/*
 * Moves values both ways between properties of QObject fields and columns of a TDataList. Signals
 * of the list lead to load() or loadColumn(), which convert the row's value to the property's own
 * type and write it to the field. The field's notify signal leads back through fieldChanged() to
 * storeBinding(), which puts the value into the pending row. FLoading separates the two
 * directions, so a value written by a load is not taken for the user's input.
 */
#include "DataLink.h"

#include "db/DataList.h"
#include "foundation/DateTime.h"
#include "foundation/Errors.h"

#include <QDate>
#include <QDateTime>
#include <QMetaProperty>

#include <cmath>

TDataLink::TDataLink(TDataList *list, QObject *parent) : QObject(parent), FList(list)
{
    connect(list, &TDataList::currentRowChanged, this, &TDataLink::load);
    connect(list, &TDataList::rowChanged, this, &TDataLink::load);
    connect(list, &TDataList::reset, this, &TDataLink::load);
    connect(list, &TDataList::stateChanged, this, &TDataLink::load);
    connect(list, &TDataList::pendingValueChanged, this, &TDataLink::loadColumn);
}

void TDataLink::bind(QObject *field, const QString &column, const char *property)
{
    const QMetaObject *mo = field->metaObject();
    // An unknown property name gives index -1 and so an invalid property, which the check below
    // turns into an AppError. A property without a notify signal is refused as well, because its
    // changes could not reach fieldChanged().
    const QMetaProperty p = property ? mo->property(mo->indexOfProperty(property)) : mo->userProperty();
    if (!p.isValid() || !p.hasNotifySignal())
        throw AppError(QStringLiteral("Поле %1 нельзя связать с %2").arg(field->objectName(), column));
    Binding b{field, column, p.propertyIndex()};
    FBindings << b;
    // Connected by meta-object index because the notify signal is known only at run time.
    // fieldChanged() takes no arguments, so it fits a notify signal of any signature.
    const int slot = metaObject()->indexOfSlot("fieldChanged()");
    QMetaObject::connect(field, p.notifySignalIndex(), this, slot);
    loadBinding(b);
}

QString TDataLink::columnOf(const QObject *field) const
{
    for (const Binding &b : FBindings)
        if (b.field == field)
            return b.column;
    return {};
}

void TDataLink::load()
{
    for (const Binding &b : std::as_const(FBindings))
        loadBinding(b);
}

void TDataLink::loadColumn(int column)
{
    if (!FList || column < 0 || column >= FList->columnCount())
        return;
    const QString name = FList->columnNames().at(column);
    // Several fields may be bound to one column, so the loop goes on after a match.
    for (const Binding &b : std::as_const(FBindings))
        if (b.column.compare(name, Qt::CaseInsensitive) == 0)
            loadBinding(b);
}

QVariant TDataLink::shownForm(const Binding &b) const
{
    const QMetaProperty p = b.field->metaObject()->property(b.property);
    // A pending row counts as a row even when currentRow() is -1, as when appending to an empty
    // list. The tests before it also keep the list's accessors from raising AppError for a closed
    // list or an absent column.
    const bool hasRow = FList->isOpen() && FList->hasField(b.column) && (FList->isEditing() || FList->currentRow() >= 0);
    const int type = p.metaType().id();
    if (type == QMetaType::QString)
        return hasRow ? FList->asString(b.column) : QString();
    if (type == QMetaType::Double)
        return hasRow ? FList->asFloat(b.column) : 0.0;
    if (type == QMetaType::Int)
        return hasRow ? FList->asInteger(b.column) : 0;
    if (type == QMetaType::LongLong)
        return hasRow ? FList->value(b.column).toLongLong() : 0;
    if (type == QMetaType::Bool)
        return hasRow && FList->asBoolean(b.column);
    if (type == QMetaType::QDate)
        return (hasRow ? FList->asDateTime(b.column) : TDateTime()).date();
    if (type == QMetaType::QDateTime)
        return (hasRow ? FList->asDateTime(b.column) : TDateTime()).toQDateTime();
    if (p.metaType() == QMetaType::fromType<TDateTime>())
        return QVariant::fromValue(hasRow ? FList->asDateTime(b.column) : TDateTime());
    return hasRow ? FList->value(b.column) : QVariant();
}

void TDataLink::loadBinding(const Binding &b)
{
    if (!b.field || !FList)
        return;
    const QMetaProperty p = b.field->metaObject()->property(b.property);
    const QVariant v = shownForm(b);
    // An unchanged field is not written again. Nullness is compared separately because equal
    // values can still differ in it.
    if (p.read(b.field) == v && p.read(b.field).isNull() == v.isNull())
        return;
    // The previous value is restored rather than false, so a load nested inside another does not
    // lift the guard early.
    const bool was = FLoading;
    FLoading = true;
    p.write(b.field, v);
    FLoading = was;
}

void TDataLink::storeShown()
{
    if (!FList || !FList->isEditing())
        return;
    for (const Binding &b : std::as_const(FBindings)) {
        if (!b.field)
            continue;
        const QMetaObject *mo = b.field->metaObject();
        const int commit = mo->indexOfMethod("commit()");
        if (commit < 0)
            continue; // a field without typed text shows what it stored
        mo->method(commit).invoke(b.field.data()); // stores through fieldChanged when it changes
        // Read after commit(), which may have changed the property. For example, a column holding
        // 150 in a field that caps at 100 shows 100; the load did not store that, so the
        // difference is found and stored here.
        const QVariant shown = mo->property(b.property).read(b.field);
        const QVariant stored = shownForm(b);
        if (shown != stored || shown.isNull() != stored.isNull())
            storeBinding(b);
    }
}

void TDataLink::storeBinding(const Binding &b)
{
    if (!b.field || !FList || !FList->isEditing())
        return;
    const QMetaProperty p = b.field->metaObject()->property(b.property);
    QVariant v = p.read(b.field);
    if (v.typeId() == QMetaType::QDate && v.toDate().isValid()) {
        // A date picked keeps the time of day the value had.
        const double old = FList->asDateTime(b.column).value();
        // With an old value of 45000.75 the fraction is 0.75, and it is added to the day number of
        // the picked date. Zero or negative values give no time of day.
        const double frac = old > 0 ? old - std::floor(old) : 0;
        v = QVariant(TDateTime(TDateTime::fromDate(v.toDate()).value() + frac).toIso());
    }
    FList->setValue(b.column, v);
}

void TDataLink::fieldChanged()
{
    if (FLoading)
        return;
    // Bindings are matched by sender, so a field bound more than once has each of its bindings
    // stored.
    for (const Binding &b : std::as_const(FBindings))
        if (b.field == sender())
            storeBinding(b);
}
