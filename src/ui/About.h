#pragma once

#include <QDialog>

class QLabel;

// The About box: program name, version, purpose and the database version.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *Comments = nullptr;
    QLabel *DBVersionLabel = nullptr;

private:
    void FormCreate();
};

// The program's version, the package's own (set by the build).
QString ProgramVersion();

// Answers "glademark --version" on standard output without a window or a display,
// for packaging tools; true when that was the one argument given.
bool AnswerVersionOption(int argc, char *argv[]);

// Shows the About box modally; it is made for each showing and freed after it.
void FormAboutBoxShow(QWidget *parent = nullptr);
