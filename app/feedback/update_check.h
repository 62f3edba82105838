#pragma once

#include "feedback/feedback_settings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace velkarion::feedback {

// A newer release than the running one.
struct UpdateInfo
{
    QString version;
    QUrl url;
};

// The release of one platform in the manifest: its member name and the archive's file ending.
struct ReleasePlatform
{
    const char *member;
    const char *archiveSuffix;

    // "linux"/".tar.gz" here, "windows"/".zip" on Windows.
    static ReleasePlatform current();
};

// True when `candidate` is a newer version than `running`; a version off the
// "major.minor.patch.0" pattern is never newer, and nothing is newer than such a running version.
bool isNewerVersion(const QString &candidate, const QString &running);

// The update a manifest announces for `platform`, or none: malformed, not newer, or a link that
// leaves the release site.
std::optional<UpdateInfo> parseManifest(const QByteArray &body, const UpdateHost &host,
                                        const QString &runningVersion,
                                        const ReleasePlatform &platform = ReleasePlatform::current());

// Asks the release site once whether a newer release exists: at most FeedbackTimings::updateLimit
// and 64 KiB, no redirects. Every failure is no update; nothing is logged or shown.
QCoro::Task<std::optional<UpdateInfo>> checkForUpdate(bool enabled, std::optional<UpdateHost> host);

} // namespace velkarion::feedback
