#pragma once

#include <QString>

#include <optional>

namespace velkarion::core {
class AppLog;
class DataFolder;
} // namespace velkarion::core

namespace velkarion::engines {

// The file in the data folder through which the window shares its key with the user's other
// processes, such as velkarion-cli: the key and a line break, readable by the owner alone.
inline constexpr char kServerKeyFile[] = "server.key";

// The key of this process's local servers: 64 lower-case hex digits, given to them in
// LLAMA_API_KEY and used to recognise them. Made at random on first use unless a shared key was
// adopted before. Asked for on the UI thread.
const QString &serverKey();

// Writes this run's key to the data folder so that the user's other processes can use this run's
// servers. A failure goes to `log` (without the key) and leaves the servers this run's own.
void publishServerKey(const core::DataFolder &folder, const core::AppLog &log);

// Makes the key the window published this process's key, when the file is well-formed, a regular
// file of the current user and private to them; true when it did. Otherwise the process keeps a
// key of its own. Call before anything asks for serverKey().
bool adoptServerKey(const core::DataFolder &folder);

// adoptServerKey(), or, when there is no key to adopt, publishes this process's key for the
// processes that come after it, unless another process published one first, which is then
// adopted. Never replaces a key file. True when the key is shared with the data folder.
bool shareServerKey(const core::DataFolder &folder);

// The key in a key file that passes the checks above.
std::optional<QString> readServerKeyFile(const QString &path);
// Writes a key file, readable by the owner alone from the start. Throws IoError.
void writeServerKeyFile(const QString &path, const QString &key);

} // namespace velkarion::engines
