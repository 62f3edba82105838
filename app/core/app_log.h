#pragma once

#include <QString>

#include <optional>

namespace velkarion::core {

// logs/app.log: a small plain-text log of the rare events that explain a failure on a user's
// machine. Each write is complete on disk when it returns and never fails or throws; several
// AppLog values may share one file. Above kRotateBytes the file moves to "app.log.1".
class AppLog final
{
public:
    static constexpr qint64 kRotateBytes = 524288;

    AppLog() = default;
    explicit AppLog(QString path)
        : m_path(std::move(path))
    {
    }
    // The log in `logsFolder`; touches nothing on disk.
    static AppLog openLog(const QString &logsFolder);

    const QString &path() const { return m_path; }
    bool isOpen() const { return !m_path.isEmpty(); }

    // "<local time>  <event>  <detail>\n", then the stack trace and "\n" when given.
    void write(const QString &event, const QString &detail,
               const std::optional<QString> &stackTrace = std::nullopt) const noexcept;

private:
    QString m_path;
};

} // namespace velkarion::core
