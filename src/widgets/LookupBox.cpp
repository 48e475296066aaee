#include "widgets/LookupBox.h"

#include "db/DataList.h"

#include <QAbstractItemView>
#include <QIdentityProxyModel>
#include <QWheelEvent>

// Column 0 shows the display columns of each row joined by blanks.
class LookupModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVector<int> FDisplay;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (index.column() == 0 && (role == Qt::DisplayRole || role == Qt::ToolTipRole) && !FDisplay.isEmpty()) {
            QStringList parts;
            for (int c : FDisplay) {
                const QString part = sourceModel()->index(index.row(), c).data(Qt::DisplayRole).toString();
                if (!part.isEmpty())
                    parts << part;
            }
            return parts.join(' ');
        }
        // Column 0 is often the numeric key, which the list would right-align.
        if (index.column() == 0 && role == Qt::TextAlignmentRole)
            return QVariant::fromValue<Qt::Alignment>(Qt::AlignLeft | Qt::AlignVCenter);
        return QIdentityProxyModel::data(index, role);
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
