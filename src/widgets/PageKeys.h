#pragma once

class QTabWidget;

// Ctrl+Tab / Ctrl+Shift+Tab and Ctrl+PgDn / Ctrl+PgUp turn the pages of a
// dialog from whatever field has the focus. They are taken before the field
// sees them: a drop-down list would read Ctrl+PgDn as a change of its value.
namespace PageKeys {

void install(QTabWidget *pages);

} // namespace PageKeys
