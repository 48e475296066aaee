/*
 * Keeps one line edit per section under the column titles and tells the owner when the user pauses
 * in typing. A text change starts a single-shot timer, whose timeout is forwarded as
 * filtersChanged; the owner then reads each condition through filterText. The edits are matched to
 * the section count whenever it changes, and realigned when sections are resized or moved.
 */
#include "widgets/FilterHeader.h"

#include <QLineEdit>

FilterHeader::FilterHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    FDebounce.setSingleShot(true);
    FDebounce.setInterval(350);
    connect(&FDebounce, &QTimer::timeout, this, &FilterHeader::filtersChanged);
    connect(this, &QHeaderView::sectionCountChanged, this, &FilterHeader::rebuildEdits);
    connect(this, &QHeaderView::sectionResized, this, &FilterHeader::placeEdits);
    connect(this, &QHeaderView::sectionMoved, this, &FilterHeader::placeEdits);
    connect(this, &QHeaderView::geometriesChanged, this, &FilterHeader::placeEdits);
}

void FilterHeader::setFilterRowVisible(bool visible)
{
    if (FVisible == visible)
        return;
    FVisible = visible;
    // Clearing also stops the timer, so conditions being dropped here do not announce themselves
    // later. FVisible is already false, so rebuildEdits then removes the edits.
    if (!visible)
        clearFilters();
    rebuildEdits();
    updateGeometries();
}

QString FilterHeader::filterText(int column) const
{
    QLineEdit *edit = FEdits.value(column);
    return edit ? edit->text() : QString();
}

void FilterHeader::setFilterText(int column, const QString &text)
{
    if (QLineEdit *edit = FEdits.value(column))
        edit->setText(text);
}

void FilterHeader::clearFilters()
{
    for (QLineEdit *edit : FEdits) {
        // Without the blocker each clear would emit textChanged and start the timer again.
        const QSignalBlocker block(edit);
        edit->clear();
    }
    FDebounce.stop();
}

int FilterHeader::editHeight() const
{
    return FEdits.isEmpty() ? 0 : FEdits.first()->sizeHint().height();
}

QSize FilterHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    if (FVisible)
        size.setHeight(size.height() + editHeight() + 2);
    return size;
}

void FilterHeader::updateGeometries()
{
    // The bottom margin keeps the titles out of the strip where the edits lie; it must match the
    // extra height in sizeHint.
    setViewportMargins(0, 0, 0, FVisible ? editHeight() + 2 : 0);
    QHeaderView::updateGeometries();
    placeEdits();
}

void FilterHeader::rebuildEdits()
{
    const int wanted = FVisible ? count() : 0;
    // Surplus edits go from the end, so the remaining ones keep their column index and text.
    while (FEdits.size() > wanted) {
        QLineEdit *edit = FEdits.takeLast();
        edit->hide();
        edit->deleteLater();
    }
    while (FEdits.size() < wanted) {
        auto *edit = new QLineEdit(this);
        edit->setToolTip(QStringLiteral("Фильтр"));
        edit->setClearButtonEnabled(true);
        connect(edit, &QLineEdit::textChanged, this, [this] { FDebounce.start(); });
        edit->show();
        FEdits.append(edit);
    }
    updateGeometries();
}

void FilterHeader::placeEdits()
{
    const int h = editHeight();
    // The base class's height is asked for because the override already includes the edit row.
    const int top = QHeaderView::sizeHint().height();
    for (int i = 0; i < FEdits.size(); ++i) {
        QLineEdit *edit = FEdits[i];
        edit->setVisible(FVisible && !isSectionHidden(i));
        edit->setGeometry(sectionViewportPosition(i), top, sectionSize(i), h);
    }
}
