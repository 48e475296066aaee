#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The program's own error: carries the Russian text that the user is shown.
class AppError : public std::exception
{
public:
    explicit AppError(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString &message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// The text of any exception, for the general error display.
inline QString ErrorText(const std::exception &e)
{
    if (auto app = dynamic_cast<const AppError *>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}
