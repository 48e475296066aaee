#pragma once

#include <QAbstractItemView>
#include <QComboBox>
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

// Types into a drop-down as a user does: into the closed box, or into its open
// list and then Enter, which chooses the row found.
inline bool typeIntoDropDown(QComboBox *box, const QString &text, bool dropped)
{
    if (!dropped) {
        typeText(box, text);
        return true;
    }
    box->showPopup();
    if (!QTest::qWaitFor([box] { return box->view()->isVisible(); }))
        return false;
    typeText(box->view(), text);
    QTest::keyClick(box->view(), Qt::Key_Return);
    return QTest::qWaitFor([box] { return !box->view()->isVisible(); });
}
