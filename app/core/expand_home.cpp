#include "core/expand_home.h"

#include <QDir>

namespace velkarion::core {

QString joinPath(const QString &base, const QString &name)
{
    if (base.isEmpty())
        return name;
    if (name.isEmpty())
        return base;
    const QChar separator = QDir::separator();
    if (base.endsWith(separator) || base.endsWith(QLatin1Char('/')))
        return base + name;
    return base + separator + name;
}

QString expandHome(const QString &path)
{
    const bool lone = path == QLatin1String("~");
    if (!lone && !path.startsWith(QLatin1String("~/")))
        return path;
    QString home;
    if (qEnvironmentVariableIsSet("HOME"))
        home = qEnvironmentVariable("HOME");
    else if (qEnvironmentVariableIsSet("USERPROFILE"))
        home = qEnvironmentVariable("USERPROFILE");
    if (lone)
        return home;
    return joinPath(home, path.mid(2));
}

} // namespace velkarion::core
