/*
 * Installs itself as the message sink on construction and puts back the sink it replaced on
 * destruction, so nested recorders must end in reverse order.
 */
#include "MessageRecorder.h"

MessageRecorder::MessageRecorder() : FPrevious(SetMessageSink(this)) {}

MessageRecorder::~MessageRecorder()
{
    SetMessageSink(FPrevious);
}

QStringList MessageRecorder::texts() const
{
    QStringList r;
    for (const auto &m : FMessages)
        r << m.text;
    return r;
}

QStringList MessageRecorder::titles() const
{
    QStringList r;
    for (const auto &m : FMessages)
        r << m.title;
    return r;
}

MsgButton MessageRecorder::show(const QString &text, const QString &title, MsgKind kind, MsgButtons buttons,
                                MsgButton defaultButton)
{
    FMessages.append({text, title, kind, buttons, defaultButton});
    // With Yes queued and No the default, two calls return Yes, then No.
    return FAnswers.isEmpty() ? defaultButton : FAnswers.dequeue();
}
