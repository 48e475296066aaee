/*
 * Drives the manual window from the main form and checks the manual's own pages on disk. The two
 * window tests build AppGlobals first and then ask SystemPath where the manual belongs: one
 * expects a single message and no window, the other fills that place through copyManual and
 * expects the window. The last test opens no window and reads the HTML straight from
 * GLADEMARK_MANUAL_DIR. Qt Test runs the slots in declared order, so the missing manual is tried
 * before a copy is made.
 */
#include "support/AppGlobals.h"
#include "support/MessageRecorder.h"
#include "ui/HelpWindow.h"
#include "ui/Main.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

class TestHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingManualShowsTheMessage();
    void f1OpensTheManualAtItsFirstTopic();
    void manualPagesAndPicturesExist();

private:
    static void copyManual(const QString &to);
};

// Keeps the subfolders: images/main-acts.png under GLADEMARK_MANUAL_DIR lands in
// images/main-acts.png under the target. QFile::copy refuses to overwrite, so the target must not
// hold these files yet.
void TestHelp::copyManual(const QString &to)
{
    const QDir from(QStringLiteral(GLADEMARK_MANUAL_DIR));
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString copy = QDir(to).filePath(from.relativeFilePath(file));
        // QFile::copy creates no folders, so the parent comes first; mkpath also succeeds when it
        // exists already.
        QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
        QVERIFY(QFile::copy(file, copy));
    }
}

void TestHelp::missingManualShowsTheMessage()
{
    AppGlobals g;
    MessageRecorder recorder;
    TFormMain form;
    form.action(QStringLiteral("HelpHelp"))->trigger();
    QCOMPARE(recorder.messages().size(), 1);
    const QString expected = QDir::toNativeSeparators(HelpManualIndex(SystemPath->HelpFile()));
    QCOMPARE(recorder.texts().first(), QStringLiteral("Файл справки не найден: %1").arg(expected));
    QCOMPARE(recorder.titles().first(), QStringLiteral("Справка"));
    QVERIFY(!form.findChild<THelpWindow *>());
}

void TestHelp::f1OpensTheManualAtItsFirstTopic()
{
    AppGlobals g;
    const QString index = HelpManualIndex(SystemPath->HelpFile());
    copyManual(QFileInfo(index).path());
    MessageRecorder recorder;
    TFormMain form;
    form.show();
    // Window shortcuts answer only in the active window, so the key press has to wait for
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(&form));

    QTest::keyClick(&form, Qt::Key_F1);
    auto *help = form.findChild<THelpWindow *>();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QVERIFY(recorder.messages().isEmpty());
    QCOMPARE(help->Browser->source(), QUrl::fromLocalFile(index));
    QVERIFY(help->Browser->toPlainText().contains(QStringLiteral("Проверки акта")));
    // The contents list is the first page's own list of topics.
    QCOMPARE(help->Contents->count(), 10);
    QCOMPARE(help->Contents->currentRow(), 0);
    QCOMPARE(help->Contents->item(5)->text(), QStringLiteral("Проверки акта"));

    // Going to a topic and pressing F1 again reuses the window at the first topic.
    help->Contents->setCurrentRow(5);
    // Changing the row from code emits no itemClicked, so the signal is sent by hand in place of a
    // mouse click.
    emit help->Contents->itemClicked(help->Contents->item(5));
    QCOMPARE(QFileInfo(help->Browser->source().toLocalFile()).fileName(), QStringLiteral("checks.html"));
    QVERIFY(help->Browser->toPlainText().contains(QStringLiteral("Директор не указан.")));
    // Following a link in a page moves the contents list along.
    help->Browser->setSource(help->Browser->source().resolved(QUrl(QStringLiteral("data.html"))));
    QCOMPARE(help->Contents->currentItem()->text(), QStringLiteral("Где хранятся данные и как их копировать"));
    QVERIFY(help->windowTitle().endsWith(QStringLiteral("Где хранятся данные и как их копировать")));
    // The key goes to the main form, not to the manual window; a second window would make the
    // count below 2.
    QTest::keyClick(&form, Qt::Key_F1);
    QCOMPARE(form.findChildren<THelpWindow *>().size(), 1);
    QCOMPARE(help->Browser->source(), QUrl::fromLocalFile(index));
    QCOMPARE(help->Contents->currentRow(), 0);
}

// A link or picture of the manual that names a missing file would show a
// dead link or an empty frame to the user.
void TestHelp::manualPagesAndPicturesExist()
{
    const QDir manual(QStringLiteral(GLADEMARK_MANUAL_DIR));
    const QStringList pages = manual.entryList({QStringLiteral("*.html")}, QDir::Files);
    QVERIFY(pages.contains(QStringLiteral("index.html")));
    // Captures a whole quoted target without '#' or ':'. "checks.html" is taken; "#top",
    // "checks.html#top" and addresses with a scheme are not, so a page linked only with an anchor
    // does not count as referenced below.
    const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"#:]+)\""));
    QStringList referenced;
    for (const QString &page : pages) {
        QFile file(manual.filePath(page));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &m : reference.globalMatch(html)) {
            referenced << m.captured(1);
            QVERIFY2(QFileInfo::exists(manual.filePath(m.captured(1))),
                     qPrintable(page + QStringLiteral(" names a missing file: ") + m.captured(1)));
        }
    }
    // Every page is reachable from somewhere.
    for (const QString &page : pages)
        if (page != QLatin1String("index.html"))
            QVERIFY2(referenced.contains(page), qPrintable(page + QStringLiteral(" is linked from no page")));
}

// QTEST_MAIN creates the QApplication that the windows need.
QTEST_MAIN(TestHelp)
#include "tst_help.moc"
