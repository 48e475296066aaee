#pragma once

#include <QChar>

class QMenu;
class QMenuBar;

// Keyboard access to a menu bar that leaves the captions as they are written
// (an '&' in a title would change what is shown).
namespace MenuKeys {

// Alt with the letter opens the menu. The letter is a Russian one; the Latin
// letter on the same key of a standard keyboard works too, so the key does not
// depend on the layout switched on.
void addMenu(QMenuBar *bar, QMenu *menu, QChar letter);

// F10 opens the first menu of the bar; the arrow keys go on from there.
void addMenuBarKey(QMenuBar *bar);

} // namespace MenuKeys
