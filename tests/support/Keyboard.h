#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Types text into a widget one key at a time, each key carrying its character
// as a keyboard layout sends it. QTest::keyClicks takes Latin-1 only and
// stops at a Russian letter.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        const QChar upper = c.toUpper();
        const Qt::Key key = upper.unicode() < 0x80 ? Qt::Key(upper.unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}
