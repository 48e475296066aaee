#pragma once

#include "foundation/Messages.h"

#include <QList>
#include <QQueue>
#include <QString>

struct RecordedMessage {
    QString text;
    QString title;
    MsgKind kind;
    MsgButtons buttons;
    MsgButton defaultButton;
};

// Stands in for the message boxes while it lives: records every message and
// answers with the scripted buttons in turn, then with each box's default.
class MessageRecorder : public IMessageSink
{
public:
    MessageRecorder();
    ~MessageRecorder() override;
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    void answer(MsgButton button) { FAnswers.enqueue(button); }
    const QList<RecordedMessage> &messages() const { return FMessages; }
    QStringList texts() const;
    QStringList titles() const;
    void clear() { FMessages.clear(); FAnswers.clear(); }

    MsgButton show(const QString &text, const QString &title, MsgKind kind, MsgButtons buttons,
                   MsgButton defaultButton) override;

private:
    IMessageSink *FPrevious = nullptr;
    QList<RecordedMessage> FMessages;
    QQueue<MsgButton> FAnswers;
};
