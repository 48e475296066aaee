#pragma once

#include <QFlags>
#include <QString>

// Every message box of the program goes through this seam: the program
// installs a QMessageBox sink, tests install a recorder with scripted answers.

enum class MsgKind { Error, Warning, Question, Information };

enum class MsgButton { None = 0x0, Ok = 0x1, Yes = 0x2, No = 0x4, Cancel = 0x8 };
Q_DECLARE_FLAGS(MsgButtons, MsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgButtons)

class IMessageSink
{
public:
    virtual ~IMessageSink() = default;
    virtual MsgButton show(const QString &text, const QString &title, MsgKind kind, MsgButtons buttons,
                           MsgButton defaultButton) = 0;
};

// Shows a message through the installed sink and returns the button pressed.
// Without a sink the message goes to the log and the default button is the answer.
MsgButton ShowMessage(const QString &text, const QString &title, MsgKind kind,
                      MsgButtons buttons = MsgButton::Ok, MsgButton defaultButton = MsgButton::Ok);

// Installs a sink (not owned); returns the one installed before. nullptr removes it.
IMessageSink *SetMessageSink(IMessageSink *sink);
