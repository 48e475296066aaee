#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
struct TRegisterOptions;

// The settings page of where the register lives: the file, or a PostgreSQL
// database on a server (host, port, database, user, SSL mode). The password
// is not asked here: libpq reads it from ~/.pgpass.
class TRegisterPage : public QWidget
{
    Q_OBJECT

public:
    explicit TRegisterPage(const QString &file, QWidget *parent = nullptr);

    void SetValue(const TRegisterOptions &Value);
    void GetValue(TRegisterOptions &Value) const;
    QList<QWidget *> TabStops() const;

private:
    void FollowEngine();

    QRadioButton *FFile = nullptr;
    QRadioButton *FServer = nullptr;
    QLineEdit *FHost = nullptr;
    QSpinBox *FPort = nullptr;
    QLineEdit *FDatabase = nullptr;
    QLineEdit *FUser = nullptr;
    QComboBox *FSsl = nullptr;
};
