#pragma once

#include <QHeaderView>
#include <QTimer>
#include <QVector>

class QLineEdit;

// Column titles with a row of line edits under them, one per column, for
// typing filter conditions. Typing is debounced: filtersChanged comes once the
// user pauses.
class FilterHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit FilterHeader(QWidget *parent = nullptr);

    void setFilterRowVisible(bool visible);
    bool filterRowVisible() const { return FVisible; }

    QString filterText(int column) const;
    void setFilterText(int column, const QString &text); // debounced like typing
    void clearFilters();                                 // at once, no signal
    QLineEdit *filterEdit(int column) const { return FEdits.value(column); }

    QSize sizeHint() const override;

Q_SIGNALS:
    void filtersChanged();

protected:
    void updateGeometries() override;

private:
    void rebuildEdits();
    void placeEdits();
    int editHeight() const;

    QVector<QLineEdit *> FEdits;
    QTimer FDebounce;
    bool FVisible = false;
};
