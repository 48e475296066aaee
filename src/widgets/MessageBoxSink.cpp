/*
 * Shows a message as a modal QMessageBox and hands the answer back in the program's own button
 * type. The helpers translate buttons and icon, so callers handle no QMessageBox values; show()
 * blocks in exec() until the user answers.
 */
#include "widgets/MessageBoxSink.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QMessageBox::StandardButton toQt(MsgButton b)
{
    switch (b) {
    case MsgButton::Ok: return QMessageBox::Ok;
    case MsgButton::Yes: return QMessageBox::Yes;
    case MsgButton::No: return QMessageBox::No;
    case MsgButton::Cancel: return QMessageBox::Cancel;
    case MsgButton::None: break;
    }
    return QMessageBox::NoButton;
}

// Takes an int because exec() returns one; a value other than these four becomes None, for which
// show() then picks a fallback.
MsgButton fromQt(int b)
{
    switch (b) {
    case QMessageBox::Ok: return MsgButton::Ok;
    case QMessageBox::Yes: return MsgButton::Yes;
    case QMessageBox::No: return MsgButton::No;
    case QMessageBox::Cancel: return MsgButton::Cancel;
    default: return MsgButton::None;
    }
}

QMessageBox::Icon iconOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Error: return QMessageBox::Critical;
    case MsgKind::Warning: return QMessageBox::Warning;
    case MsgKind::Question: return QMessageBox::Question;
    case MsgKind::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}
}

MsgButton MessageBoxSink::show(const QString &text, const QString &title, MsgKind kind, MsgButtons buttons,
                               MsgButton defaultButton)
{
    QMessageBox box(iconOf(kind), title, text, QMessageBox::NoButton, QApplication::activeWindow());
    QMessageBox::StandardButtons qtButtons;
    for (MsgButton b : {MsgButton::Yes, MsgButton::No, MsgButton::Ok, MsgButton::Cancel})
        if (buttons.testFlag(b))
            qtButtons |= toQt(b);
    // When none of the four buttons is asked for, the box gets OK, and the caller receives Ok
    // although it never set that flag.
    if (!qtButtons)
        qtButtons = QMessageBox::Ok;
    box.setStandardButtons(qtButtons);
    if (buttons.testFlag(defaultButton))
        box.setDefaultButton(toQt(defaultButton));
    // Escape answers Cancel, else No, else the only button.
    if (buttons.testFlag(MsgButton::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons.testFlag(MsgButton::No))
        box.setEscapeButton(QMessageBox::No);
    const int answer = box.exec();
    const MsgButton result = fromQt(answer);
    // Without a recognised answer, Cancel is returned if it was offered, otherwise defaultButton,
    // even when that was not among the buttons.
    return result == MsgButton::None ? (buttons.testFlag(MsgButton::Cancel) ? MsgButton::Cancel : defaultButton)
                                     : result;
}
