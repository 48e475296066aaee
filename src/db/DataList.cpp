#include "DataList.h"

#include "foundation/Errors.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <bit>

#include <sqlite3.h>

namespace {

enum CellType : quint8 { Null = 0, Int = 1, Real = 2, Text = 3 };

// Past this share of distinct texts a column stops interning: the table of
// distinct values would cost more than it saves.
constexpr qsizetype kInternProbeRows = 2000;

QString upper(const QString &s)
{
    return s.toUpper();
}

QString sqlError(const QSqlQuery &q)
{
    const QSqlError e = q.lastError();
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.text();
    return text;
}

} // namespace

struct TDataList::Column {
    QString name;
    std::vector<quint64> slot;
    std::vector<quint8> type;
    std::vector<QString> strings;
    QHash<QString, int> intern;
    bool interning = true;

    void clear()
    {
        slot.clear();
        type.clear();
        strings.clear();
        intern.clear();
        interning = true;
    }

    int addString(const QString &s)
    {
        if (interning) {
            auto it = intern.constFind(s);
            if (it != intern.constEnd())
                return it.value();
            const int idx = int(strings.size());
            strings.push_back(s);
            intern.insert(s, idx);
            if (qsizetype(type.size()) == kInternProbeRows && qsizetype(strings.size()) > kInternProbeRows / 2) {
                interning = false;
                intern = {};
            }
            return idx;
        }
        strings.push_back(s);
        return int(strings.size() - 1);
    }

    void set(qsizetype row, const QVariant &v)
    {
        quint8 t = Null;
        quint64 bits = 0;
        if (!v.isNull() && v.isValid()) {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
                bits = std::bit_cast<quint64>(qint64(v.toLongLong()));
                t = Int;
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                bits = std::bit_cast<quint64>(v.toDouble());
                t = Real;
                break;
            case QMetaType::QByteArray:
                bits = quint64(addString(QString::fromUtf8(v.toByteArray())));
                t = Text;
                break;
            default:
                bits = quint64(addString(v.toString()));
                t = Text;
                break;
            }
        }
        if (row == qsizetype(type.size())) {
            slot.push_back(bits);
            type.push_back(t);
        } else {
            slot[row] = bits;
            type[row] = t;
        }
    }

    QVariant get(qsizetype row) const
    {
        const quint64 bits = slot[row];
        switch (type[row]) {
        case Int:
            return QVariant(std::bit_cast<qint64>(bits));
        case Real:
            return QVariant(std::bit_cast<double>(bits));
        case Text:
            return QVariant(strings[size_t(bits)]);
        default:
            return QVariant();
        }
    }

    // Appending while reading: the text of the cell above is compared first,
    // since sorted and joined lists repeat their names row after row.
    QByteArray lastText;
    int lastIndex = -1;

    void push(quint8 t, quint64 bits)
    {
        slot.push_back(bits);
        type.push_back(t);
    }
    void setNull() { push(Null, 0); }
    void setInt(qint64 i) { push(Int, std::bit_cast<quint64>(i)); }
    void setReal(double d) { push(Real, std::bit_cast<quint64>(d)); }
    void setText(const char *text, int size)
    {
        if (lastIndex >= 0 && lastText.size() == size && memcmp(lastText.constData(), text, size_t(size)) == 0) {
            push(Text, quint64(lastIndex));
            return;
        }
        lastIndex = addString(QString::fromUtf8(text, size));
        lastText = QByteArray(text, size);
        push(Text, quint64(lastIndex));
    }
    void finish()
    {
        intern = {};
        lastText = {};
        lastIndex = -1;
        slot.shrink_to_fit();
        type.shrink_to_fit();
        strings.shrink_to_fit();
    }

    void erase(qsizetype row)
    {
        slot.erase(slot.begin() + row);
        type.erase(type.begin() + row);
    }
};

TDataList::TDataList(QSqlDatabase db, QObject *parent) : QObject(parent), FConnection(db.connectionName()) {}

TDataList::~TDataList() = default;

void TDataList::setSql(const QString &sql)
{
    close();
    FSql = sql;
    FTableInfoRead = false;
}

void TDataList::setParam(const QString &name, const QVariant &value)
{
    QString key = upper(name);
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    FParams.insert(key, value);
}

QVariant TDataList::param(const QString &name) const
{
    return FParams.value(upper(name));
}

QStringList TDataList::parameterNames(const QString &sql)
{
    QStringList names;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('[')) {
            quote = QLatin1Char(']');
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < sql.size()
            && (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
            i = j - 1;
        }
    }
    return names;
}

void TDataList::open()
{
    if (isOpen())
        return;
    Q_EMIT aboutToReset();
    try {
        readAll();
    } catch (...) {
        FColumns.clear();
        FColumnNames.clear();
        FColumnIndex.clear();
        FRowCount = 0;
        Q_EMIT reset();
        throw;
    }
    rebuildVisible();
    setState(State::Browse);
    FCurrent = FVisible.empty() ? -1 : 0;
    Q_EMIT reset();
    Q_EMIT currentRowChanged(FCurrent);
}

void TDataList::readAll()
{
    // Straight through the SQLite API on the connection's own handle: reading a
    // register of 100 000 rows through QSqlQuery::value() costs a QVariant per
    // cell, which is most of the time spent.
    const QVariant handle = database().driver() ? database().driver()->handle() : QVariant();
    sqlite3 *db = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3 *const *>(handle.constData())
        : nullptr;
    if (!db || !database().isOpen()) {
        QString text = database().lastError().text();
        if (text.trimmed().isEmpty())
            text = QStringLiteral("Нет соединения с базой данных");
        throw AppError(text);
    }

    const QStringList params = parameterNames(FSql);
    for (const QString &name : params)
        if (!FParams.contains(upper(name)))
            throw AppError(QStringLiteral("Параметр :%1 не задан").arg(name));

    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = FSql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> guard(stmt, sqlite3_finalize);

    std::vector<QByteArray> keepAlive;
    for (const QString &name : params) {
        const QByteArray placeholder = (QLatin1Char(':') + name).toUtf8();
        const int idx = sqlite3_bind_parameter_index(stmt, placeholder.constData());
        if (idx <= 0)
            continue;
        const QVariant v = FParams.value(upper(name));
        int rc;
        if (v.isNull() || !v.isValid()) {
            rc = sqlite3_bind_null(stmt, idx);
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            rc = sqlite3_bind_double(stmt, idx, v.toDouble());
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt
                   || v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::Bool) {
            rc = sqlite3_bind_int64(stmt, idx, v.toLongLong());
        } else {
            keepAlive.push_back(v.toString().toUtf8());
            rc = sqlite3_bind_text(stmt, idx, keepAlive.back().constData(), int(keepAlive.back().size()),
                                   SQLITE_STATIC);
        }
        if (rc != SQLITE_OK)
            throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
    }

    FColumns.clear();
    FColumnNames.clear();
    FColumnIndex.clear();
    FRowCount = 0;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        auto col = std::make_unique<Column>();
        col->name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        FColumnNames << col->name;
        const QString key = upper(col->name);
        if (!FColumnIndex.contains(key))
            FColumnIndex.insert(key, i);
        FColumns.push_back(std::move(col));
    }

    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            Column &col = *FColumns[size_t(i)];
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                col.setInt(sqlite3_column_int64(stmt, i));
                break;
            case SQLITE_FLOAT:
                col.setReal(sqlite3_column_double(stmt, i));
                break;
            case SQLITE_NULL:
                col.setNull();
                break;
            default: {
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                col.setText(text, sqlite3_column_bytes(stmt, i));
                break;
            }
            }
        }
        ++FRowCount;
    }
    if (rc != SQLITE_DONE)
        throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
    for (auto &col : FColumns)
        col->finish();
}

void TDataList::rebuildVisible()
{
    FVisible.clear();
    FVisible.reserve(size_t(FRowCount));
    for (int r = 0; r < FRowCount; ++r)
        if (!FFilter || FFilter(*this, r))
            FVisible.push_back(r);
}

void TDataList::close()
{
    if (!isOpen())
        return;
    Q_EMIT aboutToReset();
    FColumns.clear();
    FColumnNames.clear();
    FColumnIndex.clear();
    FRowCount = 0;
    FVisible.clear();
    FBuffer.clear();
    FChanged.clear();
    FCurrent = -1;
    setState(State::Inactive);
    Q_EMIT reset();
    Q_EMIT currentRowChanged(-1);
}

void TDataList::refresh()
{
    if (!isOpen())
        return;
    QVariant key;
    QString keyName;
    if (FCurrent >= 0 && columnCount() > 0) {
        keyName = FColumnNames.first();
        key = value(FCurrent, 0);
    }
    Q_EMIT aboutToReset();
    struct ResetGuard {
        TDataList *list;
        ~ResetGuard()
        {
            Q_EMIT list->reset();
            Q_EMIT list->currentRowChanged(list->FCurrent);
        }
    } guard{this};
    FBuffer.clear();
    FChanged.clear();
    setState(State::Browse);
    try {
        readAll();
    } catch (...) {
        FColumns.clear();
        FColumnNames.clear();
        FColumnIndex.clear();
        FRowCount = 0;
        FVisible.clear();
        FCurrent = -1;
        setState(State::Inactive);
        throw;
    }
    rebuildVisible();
    FCurrent = FVisible.empty() ? -1 : 0;
    if (!keyName.isEmpty() && !key.isNull()) {
        const int col = fieldIndex(keyName);
        if (col >= 0) {
            const qint64 wanted = key.toLongLong();
            for (int r = 0; r < rowCount(); ++r) {
                const QVariant v = value(r, col);
                if (!v.isNull() && v.toLongLong() == wanted) {
                    FCurrent = r;
                    break;
                }
            }
        }
    }
}

int TDataList::fieldIndex(const QString &name) const
{
    return FColumnIndex.value(upper(name), -1);
}

void TDataList::setCurrentRow(int row)
{
    if (FVisible.empty())
        row = -1;
    else
        row = std::clamp(row, 0, rowCount() - 1);
    if (row == FCurrent)
        return;
    if (FState == State::Edit || FState == State::Insert)
        post();
    FCurrent = row;
    Q_EMIT currentRowChanged(FCurrent);
}

bool TDataList::next()
{
    if (FCurrent + 1 >= rowCount())
        return false;
    setCurrentRow(FCurrent + 1);
    return true;
}

bool TDataList::locate(const QString &column, const QVariant &value)
{
    const int col = fieldIndex(column);
    if (col < 0)
        throw AppError(QStringLiteral("Поле %1 не найдено").arg(column));
    for (int r = 0; r < rowCount(); ++r) {
        const QVariant v = this->value(r, col);
        if (v.isNull() != value.isNull())
            continue;
        bool equal;
        if (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
            equal = v.toString() == value.toString();
        else if (v.typeId() == QMetaType::Double || value.typeId() == QMetaType::Double)
            equal = v.toDouble() == value.toDouble();
        else
            equal = v.toLongLong() == value.toLongLong();
        if (equal) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

QVariant TDataList::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return FColumns[size_t(column)]->get(FVisible[size_t(row)]);
}

QVariant TDataList::rawValue(int rawRow, int column) const
{
    if (rawRow < 0 || rawRow >= FRowCount || column < 0 || column >= columnCount())
        return {};
    return FColumns[size_t(column)]->get(rawRow);
}

QVariant TDataList::value(const QString &column) const
{
    const int col = fieldIndex(column);
    if (col < 0) {
        if (FState == State::Edit || FState == State::Insert) {
            const auto it = FExtra.constFind(upper(column));
            if (it != FExtra.constEnd())
                return it.value();
        }
        if (!isOpen())
            throw AppError(QStringLiteral("Список закрыт: поле %1 недоступно").arg(column));
        throw AppError(QStringLiteral("Поле %1 не найдено").arg(column));
    }
    if (FState == State::Edit || FState == State::Insert)
        return FBuffer.value(col);
    return value(FCurrent, col);
}

bool TDataList::isNull(const QString &column) const
{
    return value(column).isNull();
}

int TDataList::asInteger(const QString &column) const
{
    return value(column).toInt();
}

double TDataList::asFloat(const QString &column) const
{
    return value(column).toDouble();
}

QString TDataList::asString(const QString &column) const
{
    return value(column).toString();
}

bool TDataList::asBoolean(const QString &column) const
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("true");
    }
    return v.toLongLong() != 0;
}

TDateTime TDataList::asDateTime(const QString &column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
        return TDateTime(v.toDouble());
    return TDateTime::fromIso(v.toString());
}

void TDataList::setState(State s)
{
    if (FState == s)
        return;
    FState = s;
    Q_EMIT stateChanged(s);
}

QVector<QVariant> TDataList::rowValues(int rawRow) const
{
    QVector<QVariant> values(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        values[c] = FColumns[size_t(c)]->get(rawRow);
    return values;
}

void TDataList::storeRow(int rawRow, const QVector<QVariant> &values)
{
    for (int c = 0; c < columnCount(); ++c)
        FColumns[size_t(c)]->set(rawRow, values.value(c));
}

void TDataList::edit()
{
    if (!isOpen())
        throw AppError(QStringLiteral("Список закрыт"));
    if (FState == State::Edit || FState == State::Insert)
        return;
    if (FCurrent < 0)
        throw AppError(QStringLiteral("Нет записи для изменения"));
    FBuffer = rowValues(FVisible[size_t(FCurrent)]);
    FChanged = QVector<bool>(columnCount(), false);
    FExtra.clear();
    setState(State::Edit);
}

void TDataList::append()
{
    if (!isOpen())
        throw AppError(QStringLiteral("Список закрыт"));
    if (FState == State::Edit || FState == State::Insert)
        post();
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
    default:
        if (v.metaType() == QMetaType::fromType<TDateTime>())
            return QVariant(v.value<TDateTime>().toIso());
        return v;
    }
}

void TDataList::setValue(const QString &column, const QVariant &value)
{
    if (FState != State::Edit && FState != State::Insert)
        throw AppError(QStringLiteral("Запись не редактируется"));
    const QVariant stored = convertForStorage(value);
    const int col = fieldIndex(column);
    if (col < 0) {
        ensureTableInfo();
        if (!FTableColumns.contains(upper(column)))
            throw AppError(QStringLiteral("Поле %1 не найдено").arg(column));
        FExtra.insert(upper(column), stored);
        return;
    }
    FBuffer[col] = stored;
    FChanged[col] = true;
}

void TDataList::setDateTime(const QString &column, const TDateTime &value)
{
    setValue(column, QVariant(value.toIso()));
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
    if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(FTable)))
        throw AppError(sqlError(q));
    QString first;
    while (q.next()) {
        const QString name = q.value(1).toString();
        if (first.isEmpty())
            first = name;
        FTableColumns << upper(name);
        if (q.value(5).toInt() == 1 && FKey.isEmpty())
            FKey = name;
    }
    if (FTableColumns.isEmpty())
        throw AppError(QStringLiteral("Таблица %1 не найдена").arg(FTable));
    if (FKey.isEmpty())
        FKey = first;
    FTableInfoRead = true;
}

void TDataList::post()
{
    if (FState != State::Edit && FState != State::Insert)
        return;
    ensureTableInfo();

    // Own columns only: the list's columns that its table has, plus columns
    // set that the statement does not show.
    QStringList names;
    QVariantList values;
    QSet<QString> seen;
    for (int c = 0; c < columnCount(); ++c) {
        const QString key = upper(FColumnNames[c]);
        if (!FChanged[c] || seen.contains(key) || !FTableColumns.contains(key))
            continue;
        // A column name that a join brings in as well is written only from its first occurrence.
        if (fieldIndex(key) != c)
            continue;
        seen.insert(key);
        names << FColumnNames[c];
        values << FBuffer[c];
    }
    for (auto it = FExtra.constBegin(); it != FExtra.constEnd(); ++it) {
        if (seen.contains(it.key()))
            continue;
        names << it.key();
        values << it.value();
    }

    QSqlQuery q(database());
    if (FState == State::Insert) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        QStringList quoted;
        for (const QString &n : names)
            quoted << QLatin1Char('"') + n + QLatin1Char('"');
        const QString sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                .arg(FTable, quoted.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        if (!q.prepare(sql))
            throw AppError(sqlError(q));
        for (int i = 0; i < values.size(); ++i)
            q.addBindValue(values[i]);
        if (!q.exec())
            throw AppError(sqlError(q));
        // The new row joins the list at its end and becomes current.
        const int raw = int(FRowCount);
        for (int c = 0; c < columnCount(); ++c)
            FColumns[size_t(c)]->set(raw, FBuffer[c]);
        ++FRowCount;
        if (!FFilter || FFilter(*this, raw))
            FVisible.push_back(raw);
        FBuffer.clear();
        FChanged.clear();
        FExtra.clear();
        Q_EMIT aboutToReset();
        setState(State::Browse);
        const int visibleIndex = int(std::find(FVisible.begin(), FVisible.end(), raw) - FVisible.begin());
        FCurrent = visibleIndex < rowCount() ? visibleIndex : (FVisible.empty() ? -1 : 0);
        Q_EMIT reset();
        Q_EMIT currentRowChanged(FCurrent);
        return;
    }

    const int keyCol = fieldIndex(FKey);
    const QVariant oldKey = keyCol >= 0 ? value(FCurrent, keyCol) : QVariant();
    if (!names.isEmpty()) {
        if (keyCol < 0)
            throw AppError(QStringLiteral("В списке нет ключевого поля %1").arg(FKey));
        QStringList sets;
        for (const QString &n : names)
            sets << QLatin1Char('"') + n + QStringLiteral("\" = ?");
        const QString sql = QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"%3\" = ?")
                                .arg(FTable, sets.join(QLatin1String(", ")), FKey);
        if (!q.prepare(sql))
            throw AppError(sqlError(q));
        for (const QVariant &v : values)
            q.addBindValue(v);
        q.addBindValue(oldKey);
        if (!q.exec())
            throw AppError(sqlError(q));
    }
    storeRow(FVisible[size_t(FCurrent)], FBuffer);
    FBuffer.clear();
    FChanged.clear();
    FExtra.clear();
    setState(State::Browse);
    Q_EMIT rowChanged(FCurrent);
}

void TDataList::cancel()
{
    if (FState != State::Edit && FState != State::Insert)
        return;
    FBuffer.clear();
    FChanged.clear();
    FExtra.clear();
    setState(State::Browse);
    Q_EMIT rowChanged(FCurrent);
}

void TDataList::deleteCurrent()
{
    if (FState == State::Insert) {
        cancel();
        return;
    }
    cancel();
    if (!isOpen() || FCurrent < 0)
        throw AppError(QStringLiteral("Нет записи для удаления"));
    ensureTableInfo();
    const int keyCol = fieldIndex(FKey);
    if (keyCol < 0)
        throw AppError(QStringLiteral("В списке нет ключевого поля %1").arg(FKey));
    QSqlQuery q(database());
    if (!q.prepare(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?").arg(FTable, FKey)))
        throw AppError(sqlError(q));
    q.addBindValue(value(FCurrent, keyCol));
    if (!q.exec())
        throw AppError(sqlError(q));

    Q_EMIT aboutToReset();
    const int raw = FVisible[size_t(FCurrent)];
    for (auto &col : FColumns)
        col->erase(raw);
    --FRowCount;
    FVisible.erase(FVisible.begin() + FCurrent);
    for (int &r : FVisible)
        if (r > raw)
            --r;
    if (FCurrent >= rowCount())
        FCurrent = rowCount() - 1;
    Q_EMIT reset();
    Q_EMIT currentRowChanged(FCurrent);
}

void TDataList::setMaster(TDataList *master, const QString &masterColumn)
{
    if (FMaster)
        disconnect(FMaster, nullptr, this, nullptr);
    FMaster = master;
    FMasterColumn = masterColumn;
    if (master) {
        connect(master, &TDataList::currentRowChanged, this, &TDataList::masterMoved);
        connect(master, &TDataList::rowChanged, this, &TDataList::masterMoved);
        masterMoved();
    }
}

void TDataList::masterMoved()
{
    if (!FMaster)
        return;
    QVariant v;
    if (FMaster->isOpen() && FMaster->currentRow() >= 0 && FMaster->hasField(FMasterColumn))
        v = FMaster->value(FMaster->currentRow(), FMaster->fieldIndex(FMasterColumn));
    const QString key = upper(FMasterColumn);
    const bool same = FParams.contains(key) && FParams.value(key) == v && FParams.value(key).isNull() == v.isNull();
    setParam(FMasterColumn, v);
    if (isOpen() && !same) {
        close();
        open();
    }
}

void TDataList::setFilter(RowFilter filter)
{
    QVariant key;
    if (FCurrent >= 0 && columnCount() > 0)
        key = value(FCurrent, 0);
    FFilter = std::move(filter);
    if (!isOpen())
        return;
    Q_EMIT aboutToReset();
    rebuildVisible();
    FCurrent = FVisible.empty() ? -1 : 0;
    if (!key.isNull())
        for (int r = 0; r < rowCount(); ++r)
            if (value(r, 0) == key) {
                FCurrent = r;
                break;
            }
    Q_EMIT reset();
    Q_EMIT currentRowChanged(FCurrent);
}

TDataListModel *TDataList::model()
{
    if (!FModel)
        FModel = new TDataListModel(this);
    return FModel;
}

// ---------------------------------------------------------------------------

TDataListModel::TDataListModel(TDataList *list) : QAbstractTableModel(list), FList(list)
{
    connect(list, &TDataList::aboutToReset, this, [this] { beginResetModel(); });
    connect(list, &TDataList::reset, this, [this] { endResetModel(); });
    connect(list, &TDataList::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount())
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

int TDataListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FList->rowCount();
}

int TDataListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FList->columnCount();
}

QVariant TDataListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QVariant v = FList->value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(v);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant TDataListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FList->columnCount())
        return FList->columnNames().at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString TDataListModel::displayText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double) {
        QString s = QLocale().toString(value.toDouble(), 'f', 3);
        // Trailing zeros of the fraction say nothing.
        const QChar dp = QLocale().decimalPoint().at(0);
        if (s.contains(dp)) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(dp))
                s.chop(1);
        }
        return s;
    }
    if (value.typeId() == QMetaType::QString) {
        static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?$"));
        const QString s = value.toString();
        if (iso.match(s).hasMatch())
            return TDateTime::fromIso(s).date().toString(QStringLiteral("dd.MM.yyyy"));
        return s;
    }
    return value.toString();
}
