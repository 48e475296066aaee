#pragma once

#include <QComboBox>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;
class LookupModel;

// A drop-down list of the rows of a model (usually a TDataList's), keyed on
// one column and showing one or more others. Its value is a key or nothing:
// without a value it shows the placeholder and its text is empty. Over a
// TDataList's model, choosing a row makes it the list's current row, so that
// detail lists follow. Typed letters find a row by its shown text, from the
// start of the text or of a word in it, in any case. The mouse wheel does not change the value while the
// list is closed: it scrolls the dialog instead.
class LookupBox : public QComboBox
{
    Q_OBJECT
    // The bound value of a data link.
    Q_PROPERTY(QVariant keyValue READ keyValue WRITE setKeyValue NOTIFY keyValueChanged USER true)

public:
    explicit LookupBox(QWidget *parent = nullptr);
    ~LookupBox() override;

    // Columns are found by their titles in the model's horizontal header
    // (for a TDataList, the column names).
    void setLookup(QAbstractItemModel *model, const QString &keyColumn, const QStringList &displayColumns);
    void setLookup(QAbstractItemModel *model, const QString &keyColumn, const QString &displayColumn)
    {
        setLookup(model, keyColumn, QStringList{displayColumn});
    }
    QAbstractItemModel *sourceModel() const;
    // How the display columns are shown: %1, %2… stand for them in order
    // ("№ %1 с %2 по %3"). Without a format they are parted by a dash
    // ("Сорокин Михаил Юрьевич — мастер леса"), an empty one left out.
    void setDisplayFormat(const QString &format);

    // The key of the shown row; a null QVariant without a value.
    QVariant keyValue() const;
    bool hasValue() const { return currentIndex() >= 0; }
    // Shows the row with that key; a null value or an unknown key leaves the box without a value.
    void setKeyValue(const QVariant &key);
    void clearValue() { setKeyValue(QVariant()); }

    // The row of the model with that key, -1 when none.
    int rowOfKey(const QVariant &key) const;

Q_SIGNALS:
    // Whenever the value changes, by the user or by the program.
    void keyValueChanged(const QVariant &key);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void indexChanged(int index);
    void resolveColumns();

    LookupModel *FLookup;
    int FKeyColumn = -1;
    QString FKeyName;
    QStringList FDisplayNames;
    // While the rows are read again: the key to show again afterwards.
    QVariant FKeyBeforeReset;
    bool FResetting = false;
};
