// The writing half of the data list: the pending row, and the statements that
// store it in the list's own table.
#include "DataList.h"

#include "db/Engine.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "db/BackgroundLoad.h"
#include "foundation/Errors.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>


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
    // The table name comes from our own statement text, never from the user.
    const QSqlDatabase db = database();
    if (EngineOf(db) == TEngine::Postgres) {
        const QSqlRecord columns = db.record(CatalogName(db, FTable));
        for (int i = 0; i < columns.count(); ++i)
            FTableColumns << columns.fieldName(i).toUpper();
        if (FTableColumns.isEmpty())
            throw AppError(QStringLiteral("Таблица %1 не найдена").arg(FTable));
        const QSqlIndex primary = db.primaryIndex(CatalogName(db, FTable));
        FKey = primary.isEmpty() ? columns.fieldName(0) : primary.fieldName(0);
        FTableInfoRead = true;
        return;
    }
    // On a file the engine's own answer, so that a file held by another program says so.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QuotedName(db, FTable))))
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
    // On the server the write and its announcement to the other workstations
    // go together; a new row's key is taken under a lock to the end.
    const bool server = EngineOf(database()) == TEngine::Postgres;
    std::optional<TTransaction> own;
    if (server)
        own.emplace(database());
    QSqlQuery q(database());
    if (FState == State::Insert) {
        if (server)
            RunSql(q, QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(QuotedName(database(), FTable)));
        insertPending(q, names, values);
        if (server) {
            announce(FPostedKey);
            own->commit();
        }
        return;
    }

    if (names.isEmpty())
        return;
    const int keyCol = fieldIndex(FKey);
    if (keyCol < 0)
        throw AppError(QStringLiteral("В списке нет ключевого поля %1").arg(FKey));
    QStringList sets;
    for (const QString &n : names)
        sets << QuotedName(database(), n) + QStringLiteral(" = ?");
    QVariantList binds = values;
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(QuotedName(database(), FTable), sets.join(QLatin1String(", ")),
                                 unchangedSince(FVisible[size_t(FCurrent)], binds));
    RunPositional(q, sql, binds);
    if (q.numRowsAffected() == 0)
        rowChangedElsewhere(value(FCurrent, keyCol).toLongLong(), ConflictOn::Save);
    if (server) {
        announce(value(FCurrent, keyCol).toLongLong());
        own->commit();
    }
}

void TDataList::announce(qint64 key) const
{
    if (EngineOf(database()) != TEngine::Postgres)
        return;
    // Sent when the writing transaction commits, never for one rolled back.
    QSqlQuery q(database());
    RunSql(q, QStringLiteral("SELECT pg_notify(:CHANNEL, :PAYLOAD)"),
           {{QStringLiteral("CHANNEL"), ChangeChannel},
            {QStringLiteral("PAYLOAD"), FTable.toUpper() + QLatin1Char(' ') + QString::number(key)}});
}

void TDataList::insertPending(QSqlQuery &q, const QStringList &names, const QVariantList &values)
{
    QStringList marks;
    QStringList cols;
    QVariantList binds;
    int keyAt = -1;
    for (int i = 0; i < names.size(); ++i) {
        cols << QuotedName(database(), names[i]);
        if (names[i].compare(FKey, Qt::CaseInsensitive) == 0 && !values[i].isNull()) {
            // The key asked for, or the largest plus one when another program
            // has taken it since: one statement, so nobody writes in between.
            keyAt = i;
            marks << QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE %2 = ?) "
                                    "THEN (SELECT MAX(%2) + 1 FROM %1) ELSE ? END")
                         .arg(QuotedName(database(), FTable), QuotedName(database(), FKey));
            binds << values[i] << values[i];
            continue;
        }
        marks << QStringLiteral("?");
        binds << values[i];
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QuotedName(database(), FTable), cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    if (keyAt >= 0)
        sql += QStringLiteral(" RETURNING %1").arg(QuotedName(database(), FKey));
    RunPositional(q, sql, binds);
    if (keyAt < 0 || !q.next())
        return;
    const QVariant given = q.value(0);
    const int col = fieldIndex(FKey);
    if (col >= 0)
        FBuffer[col] = given;
    else
        FExtra.insert(FKey.toUpper(), given);
    FPostedKey = given.toLongLong();
}

QString TDataList::unchangedSince(int rawRow, QVariantList &binds) const
{
    // The row as this list read it: every column of the table that the list
    // shows must still hold what it held, or another program has written it
    // since (a lost update if this write went ahead).
    QStringList terms;
    QSet<QString> seen;
    const int keyCol = fieldIndex(FKey);
    terms << QuotedName(database(), FKey) + QStringLiteral(" = ?");
    binds << FStore.get(rawRow, keyCol);
    seen.insert(FKey.toUpper());
    for (int c = 0; c < columnCount(); ++c) {
        const QString key = columnNames()[c].toUpper();
        if (seen.contains(key) || !FTableColumns.contains(key) || fieldIndex(key) != c)
            continue;
        seen.insert(key);
        terms << QuotedName(database(), columnNames()[c]) + SameValueOp(database()) + QLatin1Char('?');
        binds << FStore.get(rawRow, c);
    }
    return terms.join(QLatin1String(" AND "));
}

void TDataList::rowChangedElsewhere(qint64 key, ConflictOn on)
{
    std::optional<QVector<QVariant>> fresh = readRowOfKey(key);
    const int raw = rawRowOf(FCurrent);
    if (!fresh && on == ConflictOn::Delete) {
        removeRawRow(raw); // gone already: the list follows
        Q_EMIT currentRowChanged(FCurrent);
        throw TRowConflict(QStringLiteral("Запись уже удалена другим пользователем."));
    }
    if (!fresh) // the pending row stays, so the dialog keeps what was typed
        throw TRowConflict(QStringLiteral("Запись удалена другим пользователем. Сохранить изменения нельзя."));
    FStore.setRow(raw, *fresh);
    if (isEditing()) {
        // What the user typed stays; the rest shows what the other program stored.
        for (int c = 0; c < columnCount(); ++c) {
            if (FChanged[c] || c >= fresh->size())
                continue;
            const bool same = FBuffer[c] == (*fresh)[c] && FBuffer[c].isNull() == (*fresh)[c].isNull();
            FBuffer[c] = (*fresh)[c];
            if (!same)
                Q_EMIT pendingValueChanged(c);
        }
    }
    Q_EMIT rowChanged(FCurrent);
    throw TRowConflict(QStringLiteral("Запись изменена другим пользователем. Данные будут перечитаны."));
}

std::optional<QVector<QVariant>> TDataList::readRowOfKey(qint64 key) const
{
    ensureTableInfo();
    TRowStore fresh;
    readAll(fresh, QStringLiteral("SELECT * FROM (%1) AS ROW_OF_KEY WHERE %2 = ?").arg(FSql, QuotedName(database(), FKey)), {key});
    if (fresh.rowCount() == 0)
        return std::nullopt;
    return fresh.row(0);
}

void TDataList::post()
{
    if (!isEditing())
        return;
    FPostedKey = 0;
    // Throws with the pending row and the stored rows as they were.
    writePending();

    const QVector<QVariant> row = FBuffer;
    const bool inserting = FState == State::Insert;
    if (!inserting && FCurrent >= 0 && fieldIndex(FKey) >= 0)
        FPostedKey = value(FCurrent, fieldIndex(FKey)).toLongLong();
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
    QVariantList binds;
    const QString where = unchangedSince(FVisible[size_t(FCurrent)], binds);
    const bool server = EngineOf(database()) == TEngine::Postgres;
    std::optional<TTransaction> own;
    if (server)
        own.emplace(database());
    RunPositional(q, QStringLiteral("DELETE FROM %1 WHERE %2").arg(QuotedName(database(), FTable), where), binds);
    if (q.numRowsAffected() == 0)
        rowChangedElsewhere(value(FCurrent, keyCol).toLongLong(), ConflictOn::Delete);
    if (server) {
        announce(value(FCurrent, keyCol).toLongLong());
        own->commit();
    }

    removeRawRow(FVisible[size_t(FCurrent)]);
    Q_EMIT currentRowChanged(FCurrent);
}
