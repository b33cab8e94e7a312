#pragma once

#include <QString>

// An error whose message is the Russian text shown to the user, carried as UTF-8 in what().
template <typename StandardError>
class UserFacingError : public StandardError {
public:
    explicit UserFacingError(const QString& message) : StandardError(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(this->what()); }
};
