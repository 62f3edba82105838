#pragma once

#include "core/errors.h"

#include <QString>

namespace velkarion::provisioning {

// The user paused or cancelled a download; partial files are kept for the next run.
class DownloadCancelled final : public core::UserError
{
public:
    DownloadCancelled();
};

// A write ran out of disk space; `folder()` is where.
class NotEnoughSpace final : public core::UserError
{
public:
    explicit NotEnoughSpace(QString folder);
    const QString &folder() const noexcept { return m_folder; }

private:
    QString m_folder;
};

// One download attempt failed at the HTTP level ("Download HTTP 404", "Invalid download range", …).
class DownloadError final : public core::UserError
{
    using UserError::UserError;
};

// A file-system call failed; `osError()` is the operating system's error number (errno on
// Linux, GetLastError() on Windows), 0 when unknown.
class FileSystemError final : public core::UserError
{
public:
    FileSystemError(QString text, int osError);
    int osError() const noexcept { return m_osError; }
    // True for the platform's "disk full" numbers.
    bool isDiskFull() const noexcept;

private:
    int m_osError = 0;
};

} // namespace velkarion::provisioning
