// The general error display: an exception that leaves an event handler is
// shown as a message and the program goes on. Runs under TApplication itself,
// so it has its own main().
#include "foundation/Errors.h"
#include "support/MessageRecorder.h"
#include "ui/Application.h"

#include <QTest>
#include <QTimer>

namespace {
class Thrower : public QObject
{
public:
    int handled = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) {
            ++handled;
            throw AppError(QStringLiteral("Нельзя удалить лесосеку."));
        }
        if (e->type() == QEvent::User + 1) {
            ++handled;
            throw std::runtime_error("disk full");
        }
        return QObject::event(e);
    }
};
}

class TestApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exceptionsFromHandlersAreShown()
    {
        MessageRecorder recorder;
        Thrower thrower;
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::Type(QEvent::User + 1)));
        QTRY_COMPARE(thrower.handled, 2);
        QCOMPARE(recorder.texts(), (QStringList{QStringLiteral("Нельзя удалить лесосеку."), QStringLiteral("disk full")}));
        QCOMPARE(recorder.messages().first().kind, MsgKind::Error);
        // The event loop is still alive after both.
        bool later = false;
        QTimer::singleShot(0, [&later] { later = true; });
        QTRY_VERIFY(later);
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
