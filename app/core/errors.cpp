#include "core/errors.h"

namespace velkarion::core {

UserError::UserError(QString text)
    : m_text(std::move(text))
    , m_utf8(m_text.toUtf8())
{
}

QString errorText(const std::exception &error)
{
    if (const auto *user = dynamic_cast<const UserError *>(&error))
        return user->text();
    return QString::fromUtf8(error.what());
}

QString errorText(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

} // namespace velkarion::core
