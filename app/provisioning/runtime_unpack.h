#pragma once

#include <QCoroTask>
#include <QString>

namespace velkarion::provisioning {

// How an unpacking ended. `message` is the archive library's own text, or ours for a refused
// entry or a failed write (naming the file and the system's reason); empty on success. Any
// failed write ends the unpacking: DiskFull when the disk or quota is full, Failed otherwise.
struct UnpackOutcome
{
    enum class Kind { Done, DiskFull, Failed };
    Kind kind = Kind::Done;
    QString message;
};

// Unpacks the `.zip` or `.tar.gz` at `archivePath` into `destination`, which must not exist yet
// and is created. Entries under the top folder `stripPrefix` (for example "llama-b10621/") lose
// that prefix; an empty prefix keeps every path as it is. File modes are kept apart from set-id
// bits and group/other write, so an executable stays executable.
//
// The archive is outside data: an entry that would land outside `destination` (an absolute path,
// a `..` component, a link whose target is absolute or climbs with `..`, a path through a link)
// or that is not a file, folder or link refuses the whole archive. What was unpacked before the
// refusal stays in `destination` for the caller to remove.
//
// Blocks; call it off the UI thread (see unpackInWorker).
UnpackOutcome unpackArchive(const QString &archivePath, const QString &destination,
                            const QString &stripPrefix);

// unpackArchive on a worker thread; the UI thread keeps running meanwhile.
QCoro::Task<UnpackOutcome> unpackInWorker(QString archivePath, QString destination,
                                          QString stripPrefix);

} // namespace velkarion::provisioning
