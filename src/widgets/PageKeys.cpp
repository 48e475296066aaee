#include "PageKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTabWidget>

namespace PageKeys {

namespace {

void turn(QTabWidget *pages, int step)
{
    const int count = pages->count();
    if (count < 2)
        return;
    // Past the last page comes the first again, as in every tabbed dialog; a
    // disabled page is stepped over.
    int index = pages->currentIndex();
    for (int i = 0; i < count; ++i) {
        index = (index + step + count) % count;
        if (pages->isTabEnabled(index))
            break;
    }
    pages->setCurrentIndex(index);
    // The focus goes with the page to its first field, so typing goes on there.
    QWidget *page = pages->currentWidget();
    for (QWidget *w = page ? page->nextInFocusChain() : nullptr; w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page)) {
            w->setFocus(Qt::TabFocusReason);
            break;
        }
    }
}

} // namespace

void install(QTabWidget *pages)
{
    QWidget *window = pages->window();
    const QList<QPair<QKeySequence, int>> keys{
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto &[key, step] : keys) {
        auto *shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, pages, [pages, step = step] { turn(pages, step); });
    }
}

} // namespace PageKeys
