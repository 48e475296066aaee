/*
 * Keeps the current sink in one global pointer, read anew for each message, so a replaced sink
 * takes effect from the next message on.
 */
#include "Messages.h"

#include <QDebug>

namespace {
IMessageSink *g_sink = nullptr;
}

MsgButton ShowMessage(const QString &text, const QString &title, MsgKind kind, MsgButtons buttons,
                      MsgButton defaultButton)
{
    if (g_sink)
        return g_sink->show(text, title, kind, buttons, defaultButton);
    qWarning().noquote() << title << ":" << text;
    return defaultButton;
}

IMessageSink *SetMessageSink(IMessageSink *sink)
{
    IMessageSink *old = g_sink;
    g_sink = sink;
    return old;
}
