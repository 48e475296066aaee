/*
 * Reports failed rules together in one warning; returns true only when there are none.
 */
#include "RuleMessages.h"

#include "foundation/Messages.h"

#include <QTabWidget>
#include <QWidget>

bool ShowFailedRules(QWidget *dialog, QTabWidget *pages, const TFailedRules &failed, const QString &separator)
{
    if (failed.isEmpty())
        return true;
    QString text;
    // Later matches override earlier ones, so the last page and the last field found win. The page
    // turns before its field is focused.
    for (const TFailedRule &rule : failed) {
        text += rule.message + separator;
        if (pages && !rule.page.isEmpty())
            if (auto *page = pages->findChild<QWidget *>(rule.page))
                pages->setCurrentWidget(page);
        if (!rule.field.isEmpty())
            if (auto *field = dialog->findChild<QWidget *>(rule.field))
                field->setFocus();
    }
    ShowMessage(text, QStringLiteral("Неверные данные"), MsgKind::Warning);
    return false;
}
