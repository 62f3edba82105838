#include "core/app_log.h"

#include "core/expand_home.h"
#include "core/file_ops.h"
#include "core/time_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velkarion::core {

AppLog AppLog::openLog(const QString &logsFolder)
{
    return AppLog(joinPath(logsFolder, QStringLiteral("app.log")));
}

void AppLog::write(const QString &event, const QString &detail,
                   const std::optional<QString> &stackTrace) const noexcept
{
    if (m_path.isEmpty())
        return;
    try {
        const QFileInfo info(m_path);
        if (!QDir().mkpath(info.absolutePath()))
            return;
        if (info.exists() && info.size() > kRotateBytes) {
            QString ignored;
            replaceFile(m_path, m_path + QStringLiteral(".1"), &ignored);
        }
        QString entry = isoLocal(nowMicros()) + QStringLiteral("  ") + event + QStringLiteral("  ")
                        + detail + QLatin1Char('\n');
        if (stackTrace)
            entry += *stackTrace + QLatin1Char('\n');
        const QByteArray bytes = entry.toUtf8();

        QFile out(m_path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        if (out.write(bytes) == bytes.size()) {
            QString ignored;
            syncToDisk(out, &ignored);
        }
        out.close();
    } catch (...) {
        // The log must never disturb the application; the entry is lost.
    }
}

} // namespace velkarion::core
