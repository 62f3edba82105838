#pragma once

#include <QString>
#include <QStringList>

namespace velkarion::core {

// The prompt versions a lane may pin in config.json.
inline const QStringList &knownPromptVersions()
{
    static const QStringList versions{QStringLiteral("eval500-v7.2-strip-rule5")};
    return versions;
}

} // namespace velkarion::core
