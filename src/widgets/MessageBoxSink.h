#pragma once

#include "foundation/Messages.h"

// Shows the program's messages in QMessageBox, over the active window.
class MessageBoxSink : public IMessageSink
{
public:
    MsgButton show(const QString &text, const QString &title, MsgKind kind, MsgButtons buttons,
                   MsgButton defaultButton) override;
};
