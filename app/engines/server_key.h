#pragma once

#include <QString>

#include <optional>

namespace velkarion::core {
class DataFolder;
} // namespace velkarion::core

namespace velkarion::engines {

class FileLock;

// The file in the data folder through which its processes (the window, velkarion-cli) share
// one key: the key and a line break, readable by the owner alone. Beside it, the lock that every
// process using that key holds shared for as long as it runs.
inline constexpr char kServerKeyFile[] = "server.key";
inline constexpr char kServerKeyLockFile[] = "server.key.lock";

// The key of this process's local servers: 64 lower-case hex digits, given to them in
// LLAMA_API_KEY and used to recognise them. Made at random on first use unless a shared key was
// adopted before. Asked for on the UI thread.
const QString &serverKey();

// Makes this process's key the data folder's shared one, so that the servers any of its
// processes start are the others' to use. The first process finds no other using the key and
// writes a fresh one (replacing whatever an earlier run left); the processes that come while it
// runs adopt that key. True when the key is shared; otherwise this process keeps a key of its
// own, `error` says why (never with the key), and its servers are its own alone. Call before
// anything asks for serverKey().
bool shareServerKey(const core::DataFolder &folder, QString *error = nullptr);

// The step above for one key file and its lock: writes `fresh` when no other holder of the lock
// uses the file's key, then holds the lock shared and returns the file's key, which no one can
// change while the lock is held. nullopt (lock released) when the file cannot be trusted or the
// lock cannot be had within a moment. Throws IoError when writing the key fails.
std::optional<QString> joinSharedKey(FileLock &lock, const QString &keyPath, const QString &fresh);

// The key in a key file that passes the checks above.
std::optional<QString> readServerKeyFile(const QString &path);
// Writes a key file, readable by the owner alone from the start. Throws IoError.
void writeServerKeyFile(const QString &path, const QString &key);

} // namespace velkarion::engines
