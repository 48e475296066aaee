#pragma once

#include <QApplication>

// The application object. An exception that escapes an event handler is the
// program's general error: its message is shown and the program goes on.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Loads Qt's own Russian texts (the buttons of message boxes and dialogs).
    void loadTranslations();
};
