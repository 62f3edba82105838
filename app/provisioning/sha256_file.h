#pragma once

#include <QString>

#include <atomic>
#include <optional>

namespace velkarion::provisioning {

// The SHA-256 of the whole file as 64 lower-case hex digits, read as a stream. Blocking: run it
// on a worker thread. Returns nullopt as soon as `stop` is set; throws FileSystemError when the
// file cannot be read.
std::optional<QString> sha256File(const QString &path, const std::atomic<bool> *stop = nullptr);

} // namespace velkarion::provisioning
