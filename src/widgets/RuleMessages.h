#pragma once

#include "foundation/FailedRule.h"

class QTabWidget;
class QWidget;

// Shows what a dialog's checks found: every failed rule's message, each
// followed by the dialog's separator, in one warning box titled "Неверные
// данные"; the page and the field of the last failed rule that names them are
// the ones shown. True when nothing failed (and nothing is shown).
bool ShowFailedRules(QWidget *dialog, QTabWidget *pages, const TFailedRules &failed, const QString &separator);
