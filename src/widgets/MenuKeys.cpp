#include "widgets/MenuKeys.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QString>

namespace {

// The Russian (ЙЦУКЕН) letters and the Latin (QWERTY) keys they share.
const QString Cyrillic = QStringLiteral("ЙЦУКЕНГШЩЗФЫВАПРОЛДЯЧСМИТЬ");
const QString Latin = QStringLiteral("QWERTYUIOPASDFGHJKLZXCVBNM");

void addKey(QMenuBar *bar, QKeyCombination key, QMenu *menu)
{
    auto *shortcut = new QShortcut(QKeySequence(key), bar->window());
    auto open = [bar, menu] {
        if (bar->isVisible() && menu->menuAction()->isEnabled())
            bar->setActiveAction(menu->menuAction()); // opens it, as a click would
    };
    QObject::connect(shortcut, &QShortcut::activated, bar, open);
    // Under a Russian layout the key also reads as its Latin letter, which
    // makes the two shortcuts of one menu ambiguous to Qt; both mean the same.
    QObject::connect(shortcut, &QShortcut::activatedAmbiguously, bar, open);
}

} // namespace

namespace MenuKeys {

void addMenu(QMenuBar *bar, QMenu *menu, QChar letter)
{
    const QChar upper = letter.toUpper();
    addKey(bar, QKeyCombination(Qt::AltModifier, Qt::Key(upper.unicode())), menu);
    const qsizetype at = Cyrillic.indexOf(upper);
    if (at >= 0)
        addKey(bar, QKeyCombination(Qt::AltModifier, Qt::Key(Latin.at(at).unicode())), menu);
}

void addMenuBarKey(QMenuBar *bar)
{
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F10), bar->window());
    QObject::connect(shortcut, &QShortcut::activated, bar, [bar] {
        const QList<QAction *> actions = bar->actions();
        for (QAction *a : actions) {
            if (a->isVisible() && a->isEnabled() && a->menu()) {
                bar->setActiveAction(a);
                return;
            }
        }
    });
}

} // namespace MenuKeys
