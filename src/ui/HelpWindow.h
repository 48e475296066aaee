#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QListWidget;
class QTextBrowser;

// The user's manual: HTML pages in a folder "help" beside the help file the
// path object names, shown in a window of the program (no system viewer needed).

// The manual's first topic for the given help file path.
QString HelpManualIndex(const QString &helpFile);

class THelpWindow : public QWidget
{
    Q_OBJECT

public:
    // parent owns the window; it stays a window of its own above it.
    THelpWindow(const QString &indexFile, QWidget *parent);

    // Back to the first topic.
    void ShowHome();

    QListWidget *Contents = nullptr;
    QTextBrowser *Browser = nullptr;

private:
    void FillContents();
    void SelectCurrentTopic(const QUrl &source);

    QString FIndexFile;
};

// Opens the manual at its first topic, reusing the window parent already owns.
THelpWindow *HelpWindowShow(QWidget *parent, const QString &indexFile);
