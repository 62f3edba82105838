/*
 * Reads the two network destinations of this library, where events are posted and where the update
 * check asks, from environment variables or build defaults. Both go through one helper, so the
 * override rule is the same for both. An endpoint is returned even when it cannot be used and
 * callers ask usable(), whereas an update host that does not parse gives no value at all.
 */
#include "feedback/feedback_settings.h"

#include <QRegularExpression>

namespace velkarion::feedback {

namespace {

QString setting(const char *variable, const char *buildDefault)
{
    // A variable that is set but blank still wins, so it switches a built-in default off.
    if (qEnvironmentVariableIsSet(variable))
        return qEnvironmentVariable(variable).trimmed();
    return QString::fromUtf8(buildDefault).trimmed();
}

} // namespace

bool IngestEndpoint::usable() const
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

IngestEndpoint IngestEndpoint::fromSettings()
{
    IngestEndpoint endpoint;
    const QString url = setting("VELKARION_INGEST_URL", VELKARION_INGEST_URL_DEFAULT);
    // An empty setting leaves the default QUrl, which is invalid, so usable() answers false.
    if (!url.isEmpty())
        endpoint.url = QUrl(url, QUrl::StrictMode);
    endpoint.token = setting("VELKARION_INGEST_TOKEN", VELKARION_INGEST_TOKEN_DEFAULT);
    return endpoint;
}

std::optional<UpdateHost> UpdateHost::parse(const QString &setting)
{
    // A bare host name or address, optionally with a port; nothing that could add a path,
    // user information or a second host.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("([A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?)(?::([0-9]{1,5}))?")));
    const auto match = pattern.match(setting);
    if (!match.hasMatch())
        return std::nullopt;
    UpdateHost host;
    host.host = match.captured(1).toLower();
    if (match.hasCaptured(2)) {
        const int port = match.captured(2).toInt();
        // The pattern only limits the digits: "host:70000" and "host:0" match it and are refused
        // here.
        if (port < 1 || port > 65535)
            return std::nullopt;
        host.port = port;
    }
    return host;
}

std::optional<UpdateHost> UpdateHost::fromSettings()
{
    return parse(setting("VELKARION_UPDATE_HOST", VELKARION_UPDATE_HOST_DEFAULT));
}

QUrl UpdateHost::manifestUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    if (port)
        url.setPort(*port);
    url.setPath(QStringLiteral("/latest.json"));
    return url;
}

} // namespace velkarion::feedback
