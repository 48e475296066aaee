// The writing half of the data list: the pending row, and the statements that
// store it in the list's own table.
#include "DataList.h"

#include "db/SqlError.h"
#include "db/BackgroundLoad.h"
#include "foundation/Errors.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

void TDataList::edit()
{
    waitLoaded();
    if (!isOpen())
        throw AppError(QStringLiteral("Список закрыт"));
    if (isEditing())
        return;
    if (FCurrent < 0)
        throw AppError(QStringLiteral("Нет записи для изменения"));
    FBuffer = FStore.row(FVisible[size_t(FCurrent)]);
    FChanged = QVector<bool>(columnCount(), false);
    FExtra.clear();
    setState(State::Edit);
}

void TDataList::append()
{
    waitLoaded();
    if (!isOpen())
        throw AppError(QStringLiteral("Список закрыт"));
    dropPending();
    FBuffer = QVector<QVariant>(columnCount());
    FChanged = QVector<bool>(columnCount(), false);
    FExtra.clear();
    setState(State::Insert);
}

QVariant TDataList::convertForStorage(const QVariant &v) const
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QVariant(qint64(v.toBool() ? 1 : 0));
    case QMetaType::QString:
        // Text is text, an empty one too: QtSql would bind a null QString as
        // NULL, and lists that join names with || would lose the whole name.
        return v.toString().isNull() ? QVariant(QStringLiteral("")) : v;
    case QMetaType::QDate:
        return QVariant(TDateTime::fromDate(v.toDate()).toIso());
    case QMetaType::QDateTime:
        return QVariant(TDateTime::fromDateTime(v.toDateTime()).toIso());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return QVariant(v.toLongLong());
    case QMetaType::Float:
        return QVariant(v.toDouble());
    default:
        if (v.metaType() == QMetaType::fromType<TDateTime>())
            return QVariant(v.value<TDateTime>().toIso());
        return v;
    }
}

void TDataList::setValue(const QString &column, const QVariant &value)
{
    if (!isEditing())
        throw AppError(QStringLiteral("Запись не редактируется"));
    const QVariant stored = convertForStorage(value);
    const int col = fieldIndex(column);
    if (col < 0) {
        ensureTableInfo();
        if (!FTableColumns.contains(column.toUpper()))
            throw AppError(QStringLiteral("Поле %1 не найдено").arg(column));
        FExtra.insert(column.toUpper(), stored);
        return;
    }
    const bool same = FBuffer[col] == stored && FBuffer[col].isNull() == stored.isNull();
    FBuffer[col] = stored;
    FChanged[col] = true;
    if (!same)
        Q_EMIT pendingValueChanged(col);
}

void TDataList::setDateTime(const QString &column, const TDateTime &value)
{
    setValue(column, QVariant(value.toIso()));
}

bool TDataList::isModified() const
{
    if (!isEditing())
        return false;
    return FState == State::Insert || !FExtra.isEmpty() || FChanged.contains(true);
}

QString TDataList::tableName() const
{
    ensureTableInfo();
    return FTable;
}

QString TDataList::keyColumn() const
{
    ensureTableInfo();
    return FKey;
}

void TDataList::ensureTableInfo() const
{
    if (FTableInfoRead)
        return;
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+\\[?([A-Za-z_][A-Za-z0-9_]*)\\]?"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = from.match(FSql);
    if (!m.hasMatch())
        throw AppError(QStringLiteral("Не удалось определить таблицу списка"));
    FTable = m.captured(1);
    FTableColumns.clear();
    FKey.clear();
    QSqlQuery q(database());
    // The table name comes from our own statement text, never from the user.
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(FTable))))
        throw AppError(SqlErrorText(q.lastError()));
    QString first;
    while (q.next()) {
        const QString name = q.value(1).toString();
        if (first.isEmpty())
            first = name;
        FTableColumns << name.toUpper();
        if (q.value(5).toInt() == 1 && FKey.isEmpty())
            FKey = name;
    }
    if (FTableColumns.isEmpty())
        throw AppError(QStringLiteral("Таблица %1 не найдена").arg(FTable));
    if (FKey.isEmpty())
        FKey = first;
    FTableInfoRead = true;
}

void TDataList::writePending()
{
    ensureTableInfo();

    // Own columns only: the list's columns that its table has, plus columns
    // set that the statement does not show.
    QStringList names;
    QVariantList values;
    QSet<QString> seen;
    for (int c = 0; c < columnCount(); ++c) {
        const QString key = columnNames()[c].toUpper();
        if (!FChanged[c] || seen.contains(key) || !FTableColumns.contains(key))
            continue;
        // A column name that a join brings in as well is written only from its first occurrence.
        if (fieldIndex(key) != c)
            continue;
        seen.insert(key);
        names << columnNames()[c];
        values << FBuffer[c];
    }
    for (auto it = FExtra.constBegin(); it != FExtra.constEnd(); ++it) {
        if (seen.contains(it.key()))
            continue;
        names << it.key();
        values << it.value();
    }

    const TWriteGate gate;
    QSqlQuery q(database());
    if (FState == State::Insert) {
        QStringList marks;
        QStringList cols;
        for (const QString &n : names) {
            marks << QStringLiteral("?");
            cols << quoted(n);
        }
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(quoted(FTable), cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        if (!q.prepare(sql))
            throw AppError(SqlErrorText(q.lastError()));
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw AppError(SqlErrorText(q.lastError()));
        return;
    }

    if (names.isEmpty())
        return;
    const int keyCol = fieldIndex(FKey);
    if (keyCol < 0)
        throw AppError(QStringLiteral("В списке нет ключевого поля %1").arg(FKey));
    QStringList sets;
    for (const QString &n : names)
        sets << quoted(n) + QStringLiteral(" = ?");
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(quoted(FTable), sets.join(QLatin1String(", ")), quoted(FKey));
    if (!q.prepare(sql))
        throw AppError(SqlErrorText(q.lastError()));
    for (const QVariant &v : values)
        q.addBindValue(v);
    q.addBindValue(value(FCurrent, keyCol));
    if (!q.exec())
        throw AppError(SqlErrorText(q.lastError()));
}

void TDataList::post()
{
    if (!isEditing())
        return;
    // Throws with the pending row and the stored rows as they were.
    writePending();

    const QVector<QVariant> row = FBuffer;
    const bool inserting = FState == State::Insert;
    FBuffer.clear();
    FChanged.clear();
    FExtra.clear();
    setState(State::Browse);
    if (inserting) {
        // The new row joins the list at its end and becomes current.
        const int raw = FStore.appendRow(row);
        if (!FFilter || FFilter(*this, raw)) {
            insertVisible(raw);
            FCurrent = int(std::find(FVisible.begin(), FVisible.end(), raw) - FVisible.begin());
        }
        Q_EMIT currentRowChanged(FCurrent);
        return;
    }
    FStore.setRow(FVisible[size_t(FCurrent)], row);
    Q_EMIT rowChanged(FCurrent);
}

void TDataList::cancel()
{
    if (!isEditing())
        return;
    FBuffer.clear();
    FChanged.clear();
    FExtra.clear();
    // Bound fields follow the state change back to the stored row.
    setState(State::Browse);
}

void TDataList::deleteCurrent()
{
    if (FState == State::Insert) {
        cancel();
        return;
    }
    cancel();
    waitLoaded();
    if (!isOpen() || FCurrent < 0)
        throw AppError(QStringLiteral("Нет записи для удаления"));
    ensureTableInfo();
    const int keyCol = fieldIndex(FKey);
    if (keyCol < 0)
        throw AppError(QStringLiteral("В списке нет ключевого поля %1").arg(FKey));
    const TWriteGate gate;
    QSqlQuery q(database());
    if (!q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(FTable), quoted(FKey))))
        throw AppError(SqlErrorText(q.lastError()));
    q.addBindValue(value(FCurrent, keyCol));
    if (!q.exec())
        throw AppError(SqlErrorText(q.lastError()));

    removeRawRow(FVisible[size_t(FCurrent)]);
    Q_EMIT currentRowChanged(FCurrent);
}
