/*
 * Runs a user's command behind a catch for every exception: a std::exception is shown with its own
 * text, anything else with a fixed message, and the caller gets false.
 */
#include "widgets/Command.h"

#include "foundation/Errors.h"
#include "foundation/Messages.h"

namespace {
const QString ErrorTitle = QStringLiteral("Ошибка");
}

void ShowGeneralError(const std::exception &e)
{
    ShowMessage(ErrorText(e), ErrorTitle, MsgKind::Error);
}

void ShowUnknownError()
{
    ShowMessage(QStringLiteral("Неизвестная ошибка."), ErrorTitle, MsgKind::Error);
}

bool RunCommand(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const std::exception &e) {
        ShowGeneralError(e);
    } catch (...) {
        ShowUnknownError();
    }
    return false;
}
