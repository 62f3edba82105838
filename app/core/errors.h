#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace velkarion::core {

// A failure whose text reaches the user as it stands; what() is that text in UTF-8.
class UserError : public std::exception
{
public:
    explicit UserError(QString text);
    const char *what() const noexcept override { return m_utf8.constData(); }
    const QString &text() const noexcept { return m_text; }

private:
    QString m_text;
    QByteArray m_utf8;
};

// Outside data (a settings file, a preference) that does not have the required form.
class FormatError final : public UserError
{
    using UserError::UserError;
};

// A file could not be read or written.
class IoError final : public UserError
{
    using UserError::UserError;
};

// An operation was asked of something in the wrong state.
class StateError final : public UserError
{
    using UserError::UserError;
};

// The text of any exception, for status lines and logs.
QString errorText(const std::exception &error);
QString errorText(const std::exception_ptr &error);

} // namespace velkarion::core
