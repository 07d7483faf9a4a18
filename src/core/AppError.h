#pragma once

#include <QString>
#include <stdexcept>

// The one error type of the program: a message meant for the user.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message) : std::runtime_error(message.toStdString()) { }
    QString message() const { return QString::fromUtf8(what()); }
};
