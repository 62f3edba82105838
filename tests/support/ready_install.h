#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>

namespace velkarion::test {

// A model home and a data folder in which start-up finds everything installed, so it goes
// straight to the main window: the required model file at its managed place with the exact
// length (sparse, nothing is hashed at start-up) and the runtime with its installed marker.
// `serverProgram` becomes the managed llama-server (a copy); empty leaves a placeholder file.
inline bool prepareReadyInstall(const QString &home, const QString &modelHome,
                                const QString &serverProgram = {})
{
    const QString modelFolder = modelHome
        + QStringLiteral("/676c35070db6dbe52f93e9c864ee0fba4eddea94b9c875d9cb10daff453fbaee");
    const QString runtime = home + QStringLiteral("/runtime/llama-b10621-vulkan");
    if (!QDir().mkpath(modelFolder) || !QDir().mkpath(runtime))
        return false;
    QFile model(modelFolder + QStringLiteral("/gemma-4-E4B_q4_0-it.gguf"));
    if (!model.open(QIODevice::WriteOnly) || !model.resize(5154941280))
        return false;
    const QString program = runtime + QStringLiteral("/llama-server");
    if (serverProgram.isEmpty()) {
        QFile placeholder(program);
        if (!placeholder.open(QIODevice::WriteOnly))
            return false;
    } else if (!QFile::copy(serverProgram, program)) {
        return false;
    }
    QFile marker(home + QStringLiteral("/runtime/installed-b10621-e4b"));
    return marker.open(QIODevice::WriteOnly)
        && marker.write("676c35070db6dbe52f93e9c864ee0fba4eddea94b9c875d9cb10daff453fbaee\n"
                        "3db8e4411033ef4531072be43377e859bcdbf9640c7bb36f9656e538eabd0978\n")
               > 0;
}

} // namespace velkarion::test
