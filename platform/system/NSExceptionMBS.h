#pragma once
// The update framework's exception, as the update driver catches it: a runtime error with
// the message to show.
#include <QString>
#include <stdexcept>

class NSExceptionMBS : public std::runtime_error {
public:
    explicit NSExceptionMBS(const QString &message)
        : std::runtime_error(message.toStdString()), Message(message) {}

    QString Message;
};
