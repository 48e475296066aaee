#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class TDataList;

// Binds fields of a dialog to columns of a list's current row. A field shows
// the row's value whenever the row, its pending values or the list's state
// change, and while the list edits a row every change the user makes goes
// into the pending row; post() or cancel() of the list then stores or drops
// it. A field is bound through a property of it (its user property unless
// named): the text of a line edit, the check of a check box, the value of a
// number or date field, the key of a lookup box.
class TDataLink : public QObject
{
    Q_OBJECT

public:
    explicit TDataLink(TDataList *list, QObject *parent = nullptr);

    void bind(QObject *field, const QString &column, const char *property = nullptr);
    TDataList *list() const { return FList; }
    QString columnOf(const QObject *field) const;

    // Shows the current row in every field.
    void load();
    // Puts into the pending row what every field shows: text typed into a
    // field not yet left (a field holding typed text apart from its value
    // offers a commit() slot), and a value the field shows differently from
    // the row, such as a number kept within the field's bounds. Called by a
    // dialog before it checks and saves, so it checks and stores what the
    // user sees.
    void storeShown();

private Q_SLOTS:
    void fieldChanged();

private:
    struct Binding {
        QPointer<QObject> field;
        QString column;
        int property = -1; // index in the field's meta-object
    };
    void loadColumn(int column);
    void loadBinding(const Binding &b);
    QVariant shownForm(const Binding &b) const; // the row's value as the field would show it
    void storeBinding(const Binding &b);

    QPointer<TDataList> FList;
    QList<Binding> FBindings;
    bool FLoading = false;
};
