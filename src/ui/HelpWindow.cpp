/*
 * Shows the HTML manual in a window with a topic list beside a text browser. The index page
 * supplies the topics, and choosing one sets the browser's source. Each change of source comes
 * back through SelectCurrentTopic, which moves the highlight and renames the window, so links,
 * history buttons and the list stay in step. HelpWindowShow is the entry point and reuses a window
 * its parent already has.
 */
#include "ui/HelpWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char *const WindowName = "HelpWindow";

// Reduces a URL to its file, so addresses of the same page compare equal: "help/a.html#x" and
// "help/../help/a.html" give one path. A file that does not exist gives an empty string.
QString pageOf(const QUrl &url)
{
    return QFileInfo(url.toLocalFile()).canonicalFilePath();
}

} // namespace

// Only the folder of the given path matters: "/app/manual.chm" leads to "/app/help/index.html".
QString HelpManualIndex(const QString &helpFile)
{
    return QFileInfo(helpFile).dir().filePath(QStringLiteral("help/index.html"));
}

THelpWindow::THelpWindow(const QString &indexFile, QWidget *parent)
    : QWidget(parent, Qt::Window), FIndexFile(indexFile)
{
    // HelpWindowShow finds an open window by this name, so both must use the same constant.
    setObjectName(QString::fromLatin1(WindowName));
    setWindowTitle(QStringLiteral("Глейдмарк — справка"));

    auto *tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction *back = tools->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Назад"));
    QAction *forward = tools->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Вперёд"));
    QAction *home = tools->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Содержание"));
    back->setObjectName(QStringLiteral("HelpBack"));
    forward->setObjectName(QStringLiteral("HelpForward"));
    home->setObjectName(QStringLiteral("HelpHome"));
    back->setShortcut(QKeySequence::Back);
    forward->setShortcut(QKeySequence::Forward);

    Contents = new QListWidget(this);
    Contents->setObjectName(QStringLiteral("HelpContents"));
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Links out of the manual go to the system's browser, never into this window.
    Browser->setOpenExternalLinks(true);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(Contents);
    splitter->addWidget(Browser);
    splitter->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(splitter, 1);
    resize(1100, 720);

    // There is no history yet; from here on the browser's signals switch the two actions.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QAction::triggered, Browser, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, Browser, &QTextBrowser::forward);
    connect(home, &QAction::triggered, this, &THelpWindow::ShowHome);
    connect(Browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    // The signal's page, not source(): the browser reports a new page before source() returns it.
    connect(Browser, &QTextBrowser::sourceChanged, this, &THelpWindow::SelectCurrentTopic);
    // Activation covers the keyboard and the next connection a plain click. Neither signal is sent
    // when SelectCurrentTopic sets the row from code, so following a link does not load the page a
    // second time.
    connect(Contents, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { Browser->setSource(item->data(Qt::UserRole).toUrl()); });
    connect(Contents, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { Browser->setSource(item->data(Qt::UserRole).toUrl()); });

    // The list is filled before its width is measured and before the first page loads, since that
    // page's topic must already be there to be highlighted.
    FillContents();
    // Topic names whole, without a scroll bar under them.
    const int contentsWidth = Contents->sizeHintForColumn(0) + 2 * Contents->frameWidth() + 8;
    // The browser gets what is left of the width set by resize above.
    splitter->setSizes({contentsWidth, width() - contentsWidth});
    ShowHome();
}

void THelpWindow::ShowHome()
{
    Browser->setSource(QUrl::fromLocalFile(FIndexFile));
}

// The contents list is the first topic's own list of links, so the pages
// alone decide what the manual holds.
void THelpWindow::FillContents()
{
    const QUrl index = QUrl::fromLocalFile(FIndexFile);
    auto *first = new QListWidgetItem(QStringLiteral("Содержание"), Contents);
    first->setData(Qt::UserRole, index);

    // A separate browser, never shown, parses the index, so the visible one gains no history entry
    // and sends no signal.
    QTextBrowser reader;
    reader.setSource(index);
    // Starting with the index itself keeps links back to it from adding a second entry.
    QStringList seen{pageOf(index)};
    for (QTextBlock block = reader.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            // Links are relative to the index: "a.html" becomes a file beside it.
            const QUrl target = index.resolved(QUrl(format.anchorHref()));
            // Leaves out web links, links to a place within a page, and pages already listed. The
            // first accepted link to a page therefore names its topic and fixes its position.
            if (!target.isLocalFile() || target.hasFragment() || seen.contains(pageOf(target)))
                continue;
            seen << pageOf(target);
            auto *item = new QListWidgetItem(fragment.text().trimmed(), Contents);
            item->setData(Qt::UserRole, target);
        }
    }
}

void THelpWindow::SelectCurrentTopic(const QUrl &source)
{
    const QString page = pageOf(source);
    // A page opened at an anchor still matches its topic, because pageOf ignores the anchor. A
    // page absent from the list leaves the highlight where it was.
    for (int i = 0; i < Contents->count(); ++i) {
        if (pageOf(Contents->item(i)->data(Qt::UserRole).toUrl()) == page) {
            Contents->setCurrentRow(i);
            break;
        }
    }
    const QString title = Browser->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Глейдмарк — справка")
                                   : QStringLiteral("Глейдмарк — справка: %1").arg(title));
}

THelpWindow *HelpWindowShow(QWidget *parent, const QString &indexFile)
{
    // Only direct children count, and without a parent there is nothing to search, so a new window
    // is made each time.
    auto *window = parent ? parent->findChild<THelpWindow *>(QString::fromLatin1(WindowName), Qt::FindDirectChildrenOnly)
                          : nullptr;
    // A reused window returns to the index it was built with; indexFile matters only for a new
    // one.
    if (window)
        window->ShowHome();
    else {
        window = new THelpWindow(indexFile, parent);
        // Nobody owns a window without a parent, so it deletes itself on closing. One with a
        // parent is merely hidden and is found again by the next call.
        if (!parent)
            window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    // A reused window may already be open behind others, where show alone would not bring it
    // forward.
    window->raise();
    window->activateWindow();
    return window;
}
