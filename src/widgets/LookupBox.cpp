#include "widgets/LookupBox.h"

#include "db/DataList.h"

#include <QAbstractItemView>
#include <QIdentityProxyModel>
#include <QWheelEvent>

namespace {

// Whether `prefix` begins a word of `text` other than its first: after a blank,
// a stop, a dash or any other character that is neither letter nor digit.
bool startsInnerWord(QStringView text, QStringView prefix, Qt::CaseSensitivity cs)
{
    for (qsizetype i = 1; i + prefix.size() <= text.size(); ++i)
        if (text[i].isLetterOrNumber() && !text[i - 1].isLetterOrNumber() && text.mid(i).startsWith(prefix, cs))
            return true;
    return false;
}

} // namespace

// Column 0 shows the display columns of each row: parted by a dash, or set
// into the box's format. Typing finds rows by that shown text, never by the key
// the source's column 0 often holds.
class LookupModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVector<int> FDisplay;
    QString FFormat;

    QString shownText(int row) const
    {
        QStringList parts;
        for (int c : FDisplay)
            parts << sourceModel()->index(row, c).data(Qt::DisplayRole).toString();
        if (FFormat.isEmpty()) {
            parts.removeAll(QString());
            return parts.join(QStringLiteral(" — "));
        }
        // %1…%9 in one pass, so that a value holding "%2" stays as it is.
        QString text;
        for (qsizetype i = 0; i < FFormat.size(); ++i) {
            const int n = FFormat[i] == QLatin1Char('%') && i + 1 < FFormat.size() ? FFormat[i + 1].digitValue() : -1;
            if (n >= 1 && n <= parts.size()) {
                text += parts[n - 1];
                ++i;
            } else {
                text += FFormat[i];
            }
        }
        return text;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (index.column() == 0 && (role == Qt::DisplayRole || role == Qt::ToolTipRole) && !FDisplay.isEmpty())
            return shownText(index.row());
        // Column 0 is often the numeric key, which the list would right-align.
        if (index.column() == 0 && role == Qt::TextAlignmentRole)
            return QVariant::fromValue<Qt::Alignment>(Qt::AlignLeft | Qt::AlignVCenter);
        return QIdentityProxyModel::data(index, role);
    }

    // The identity proxy would search the source, whose column 0 is the key.
    // Typed letters (a starts-with search) find the next row whose shown text
    // begins with them, else the next row with a word inside that does: "сор"
    // finds "Сорокин Михаил Юрьевич" before "Иванов Иван Ильич — сортировщик".
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits,
                          Qt::MatchFlags flags) const override
    {
        if (role != Qt::DisplayRole || (flags & Qt::MatchTypeMask) != Qt::MatchStartsWith || !start.isValid())
            return QAbstractItemModel::match(start, role, value, hits, flags);
        const QString prefix = value.toString();
        const Qt::CaseSensitivity cs = flags & Qt::MatchCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const int rows = rowCount();
        QModelIndexList found;
        for (const bool inner : {false, true}) {
            for (int i = 0; i < rows && (hits < 0 || found.size() < hits); ++i) {
                int row = start.row() + i;
                if (row >= rows) {
                    if (!(flags & Qt::MatchWrap))
                        break;
                    row -= rows;
                }
                const QString text = index(row, 0).data(Qt::DisplayRole).toString();
                if (inner ? !text.startsWith(prefix, cs) && startsInnerWord(text, prefix, cs)
                          : text.startsWith(prefix, cs))
                    found << index(row, start.column());
            }
            if (!found.isEmpty() && hits >= 0 && found.size() >= hits)
                break;
        }
        return found;
    }
};

static int findColumn(const QAbstractItemModel *model, const QString &name)
{
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

LookupBox::LookupBox(QWidget *parent) : QComboBox(parent), FLookup(new LookupModel(this))
{
    setFocusPolicy(Qt::StrongFocus); // the wheel must not give focus either
    setPlaceholderText(QStringLiteral("Выбрать"));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    connect(this, &QComboBox::currentIndexChanged, this, &LookupBox::indexChanged);
}

LookupBox::~LookupBox() = default;

void LookupBox::setLookup(QAbstractItemModel *model, const QString &keyColumn, const QStringList &displayColumns)
{
    if (QAbstractItemModel *old = FLookup->sourceModel())
        disconnect(old, nullptr, this, nullptr);
    {
        const QSignalBlocker block(this);
        setModel(FLookup); // re-attaching the model after a change of source
        FLookup->setSourceModel(model);
    }
    FKeyName = keyColumn;
    FDisplayNames = displayColumns;
    resolveColumns();
    // A closed list has no columns yet; find them again after each reset.
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &LookupBox::resolveColumns);
    // Re-reading the rows is no choice of the user's: the box keeps its key
    // (a bound field would otherwise take the empty value the reset passes through).
    disconnect(FLookup, &QAbstractItemModel::modelAboutToBeReset, this, nullptr);
    disconnect(FLookup, &QAbstractItemModel::modelReset, this, nullptr);
    connect(FLookup, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        FKeyBeforeReset = keyValue();
        FResetting = true;
    });
    connect(FLookup, &QAbstractItemModel::modelReset, this, [this] {
        resolveColumns();
        {
            const QSignalBlocker block(this);
            setCurrentIndex(rowOfKey(FKeyBeforeReset));
        }
        FResetting = false;
        const QVariant now = keyValue();
        if (now != FKeyBeforeReset || now.isNull() != FKeyBeforeReset.isNull())
            Q_EMIT keyValueChanged(now);
    });
    setModelColumn(0);
    setCurrentIndex(-1);
}

void LookupBox::resolveColumns()
{
    QAbstractItemModel *m = FLookup->sourceModel();
    FKeyColumn = m ? findColumn(m, FKeyName) : -1;
    FLookup->FDisplay.clear();
    for (const QString &name : std::as_const(FDisplayNames)) {
        const int c = m ? findColumn(m, name) : -1;
        if (c >= 0)
            FLookup->FDisplay.append(c);
    }
}

void LookupBox::setDisplayFormat(const QString &format)
{
    FLookup->FFormat = format;
    if (FLookup->rowCount() > 0)
        Q_EMIT FLookup->dataChanged(FLookup->index(0, 0), FLookup->index(FLookup->rowCount() - 1, 0));
}

QAbstractItemModel *LookupBox::sourceModel() const
{
    return FLookup->sourceModel();
}

int LookupBox::rowOfKey(const QVariant &key) const
{
    QAbstractItemModel *m = sourceModel();
    if (!m || FKeyColumn < 0 || key.isNull() || !key.isValid())
        return -1;
    bool numeric = false;
    const qlonglong wanted = key.toLongLong(&numeric);
    for (int r = 0; r < m->rowCount(); ++r) {
        const QVariant v = m->index(r, FKeyColumn).data(Qt::EditRole);
        if (v.isNull())
            continue;
        bool ok = false;
        const qlonglong have = v.toLongLong(&ok);
        if (numeric && ok ? have == wanted : v.toString() == key.toString())
            return r;
    }
    return -1;
}

QVariant LookupBox::keyValue() const
{
    QAbstractItemModel *m = sourceModel();
    const int row = currentIndex();
    if (!m || row < 0 || FKeyColumn < 0)
        return {};
    return m->index(row, FKeyColumn).data(Qt::EditRole);
}

void LookupBox::setKeyValue(const QVariant &key)
{
    const int row = rowOfKey(key);
    if (row == currentIndex() && row >= 0)
        return;
    setCurrentIndex(row);
}

void LookupBox::indexChanged(int index)
{
    if (FResetting)
        return;
    if (index >= 0) {
        if (auto *listModel = qobject_cast<TDataListModel *>(sourceModel()))
            if (listModel->list()->currentRow() != index)
                listModel->list()->setCurrentRow(index);
    }
    Q_EMIT keyValueChanged(keyValue());
}

void LookupBox::wheelEvent(QWheelEvent *event)
{
    if (view() && view()->isVisible()) {
        QComboBox::wheelEvent(event);
        return;
    }
    event->ignore(); // to the parent, which scrolls
}
