#include "provisioning/errors.h"

namespace velkarion::provisioning {

DownloadCancelled::DownloadCancelled()
    : UserError(QStringLiteral("Download cancelled. Retry to resume."))
{
}

NotEnoughSpace::NotEnoughSpace(QString folder)
    : UserError(QStringLiteral("Not enough disk space. Free up space, then retry."))
    , m_folder(std::move(folder))
{
}

FileSystemError::FileSystemError(QString text, int osError)
    : UserError(std::move(text))
    , m_osError(osError)
{
}

} // namespace velkarion::provisioning
