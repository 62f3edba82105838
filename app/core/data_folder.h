#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace velkarion::core {

// The per-user data folder: where preferences, configuration and logs live, and the one path
// through which JSON files there are written. Lives on the UI thread.
//
// Writes are serialized: each runs to completion (temporary file, fsync, rename) before the
// next one starts, so a later write never overtakes an earlier one and a crash leaves either
// the old or the new file, never a mix. A failed write is reported to its own caller only.
class DataFolder final
{
public:
    // Who may read a file written here: as the user's defaults allow, or the owner alone from
    // the moment the file exists (for secrets).
    enum class FileAccess { Default, OwnerOnly };

    // VELKARION_HOME as it stands, else the platform's per-user folder; created with its
    // parents. Throws IoError when neither gives a usable folder.
    static DataFolder open();
    static DataFolder openAt(const QString &root);
    // Sets VELKARION_HOME to the per-user folder when it is unset, so that every part of the
    // process and every child agrees on the data folder. Call once, first thing in main().
    static void settleLocation();

    const QString &root() const { return m_root; }
    QString preferencesPath() const;
    QString configPath() const;
    QString logsPath() const;
    QString path(const QString &name) const;

    // The preferences object; empty when there is no file. A file that is not a JSON object is
    // set aside as "preferences.json.damaged-<epoch ms>". Unreadable files throw IoError.
    Json readPreferences() const;

    QCoro::Task<void> writePreferences(Json preferences);
    QCoro::Task<void> writeJson(QString path, Json value);
    // Completes when every write queued so far has finished.
    QCoro::Task<void> drain();

    // The whole of a small file of the data folder, through symbolic links; nullopt when nothing
    // is at the path. A link to nothing, anything but a regular file and a file above
    // kMaxFileBytes throw IoError, as do read errors.
    static std::optional<QByteArray> readFileNow(const QString &path);
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

    // The write itself, for callers outside the event loop. Throws IoError. A JSON file that is a
    // symbolic link (kept with the user's dotfiles, say) is replaced at the link's target, so the
    // link stays; a link to nothing is an error. Owner-only files never follow a link.
    static void writeJsonNow(const QString &path, const Json &value);
    static void writeFileNow(const QString &path, const QByteArray &bytes,
                             FileAccess access = FileAccess::Default);

private:
    explicit DataFolder(QString root);
    QString m_root;
};

} // namespace velkarion::core
