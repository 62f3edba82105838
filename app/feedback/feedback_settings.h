#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace velkarion::feedback {

// Where events are posted. Built from the build settings, each overridden by its environment
// variable when that is set. The token is a secret: it goes into the authorization header and
// nowhere else (no log, no UI, no debug output).
struct IngestEndpoint
{
    QUrl url;
    QString token;

    // Uploads happen only to an https URL that parses.
    bool usable() const;
    static IngestEndpoint fromSettings();
};

// The release site: a host name, and the port when the setting names one explicitly.
struct UpdateHost
{
    QString host;
    std::optional<int> port;

    // "name" or "name:port"; nullopt for an empty or malformed setting (no check then).
    static std::optional<UpdateHost> parse(const QString &setting);
    static std::optional<UpdateHost> fromSettings();
    QUrl manifestUrl() const;
};

} // namespace velkarion::feedback
