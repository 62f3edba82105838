#include "provisioning/runtime_unpack.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace velkarion::provisioning {

namespace {

constexpr size_t kReadBlock = 1 << 16;
// Modes keep the owner's bits and read/execute for others; never set-id, sticky or shared write.
constexpr int kModeMask = 0755;

struct ReaderDeleter
{
    void operator()(archive *a) const { archive_read_free(a); }
};
struct WriterDeleter
{
    void operator()(archive *a) const { archive_write_free(a); }
};

QString libraryText(archive *a)
{
    const char *text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown archive error");
}

bool isDiskFull(int error)
{
#ifdef EDQUOT
    if (error == EDQUOT)
        return true;
#endif
    return error == ENOSPC;
}

UnpackOutcome failed(QString message) { return {UnpackOutcome::Kind::Failed, std::move(message)}; }

UnpackOutcome fromLibrary(archive *a)
{
    if (isDiskFull(archive_errno(a)))
        return {UnpackOutcome::Kind::DiskFull, libraryText(a)};
    return failed(libraryText(a));
}

// The library's own text for a failed write is only "Write failed"; the file and the system's
// reason tell the user what happened.
UnpackOutcome writeFailed(archive *writer, const QString &file)
{
    const int error = archive_errno(writer);
    QString message = QStringLiteral("could not write ") + file + QStringLiteral(": ")
        + libraryText(writer);
    if (error != 0)
        message += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(error))
            + QLatin1Char(')');
    if (isDiskFull(error))
        return {UnpackOutcome::Kind::DiskFull, message};
    return failed(message);
}

QString entryName(archive_entry *entry)
{
    if (const char *utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    const char *raw = archive_entry_pathname(entry);
    return raw ? QFile::decodeName(raw) : QString();
}

QString hardlinkName(archive_entry *entry)
{
    if (const char *utf8 = archive_entry_hardlink_utf8(entry))
        return QString::fromUtf8(utf8);
    const char *raw = archive_entry_hardlink(entry);
    return raw ? QFile::decodeName(raw) : QString();
}

QString symlinkTarget(archive_entry *entry)
{
    if (const char *utf8 = archive_entry_symlink_utf8(entry))
        return QString::fromUtf8(utf8);
    const char *raw = archive_entry_symlink(entry);
    return raw ? QFile::decodeName(raw) : QString();
}

bool isAbsolute(const QString &path)
{
    // Drive letters and UNC names count too: a Windows archive read anywhere must not escape.
    return path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\'))
        || (path.size() >= 2 && path.at(1) == QLatin1Char(':'));
}

QStringList components(const QString &path)
{
    QString forward = path;
    forward.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = forward.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    return parts;
}

// The entry's path below the destination, without the stripped top folder; empty for the top
// folder itself. Sets `refusal` when the path may not be unpacked.
QStringList relativeParts(const QString &name, const QString &stripPrefix, QString *refusal)
{
    if (name.isEmpty() || isAbsolute(name)) {
        *refusal = QStringLiteral("absolute path in archive: ") + name;
        return {};
    }
    QStringList parts = components(name);
    if (parts.contains(QStringLiteral(".."))) {
        *refusal = QStringLiteral("path leaving the install folder in archive: ") + name;
        return {};
    }
    const QStringList prefix = components(stripPrefix);
    if (!prefix.isEmpty() && parts.size() >= prefix.size()
        && parts.mid(0, prefix.size()) == prefix)
        parts = parts.mid(prefix.size());
    return parts;
}

// The archive's own links are the only links in a fresh destination; nothing may be written
// through one, because a link in the middle of a path can lead anywhere.
bool passesThroughLink(const QString &destination, const QStringList &parts, bool includingLast)
{
    QString path = destination;
    const qsizetype count = includingLast ? parts.size() : parts.size() - 1;
    for (qsizetype i = 0; i < count; ++i) {
        path += QLatin1Char('/') + parts.at(i);
        if (QFileInfo(path).isSymLink())
            return true;
    }
    return false;
}

void setPath(archive_entry *entry, const QString &path)
{
    archive_entry_set_pathname_utf8(entry, path.toUtf8().constData());
}

// Every result of the disk writer short of ARCHIVE_OK is a failure: it reports a failed data
// write (a full disk among them) as a warning and would then pad the file to its length.
UnpackOutcome copyData(archive *reader, archive *writer, const QString &file)
{
    const void *block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int r = archive_read_data_block(reader, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            return {};
        if (r < ARCHIVE_WARN)
            return fromLibrary(reader);
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK)
            return writeFailed(writer, file);
    }
}

} // namespace

UnpackOutcome unpackArchive(const QString &archivePath, const QString &destination,
                            const QString &stripPrefix)
{
    const QString root = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
    if (!QDir().mkpath(root))
        return failed(QStringLiteral("cannot create ") + root);

    std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
    archive_read_support_format_zip(reader.get());
    archive_read_support_format_tar(reader.get());
    archive_read_support_filter_gzip(reader.get());
    std::unique_ptr<archive, WriterDeleter> writer(archive_write_disk_new());
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME
                                                     | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    archive_write_disk_set_standard_lookup(writer.get());

    const QByteArray encoded = QFile::encodeName(archivePath);
    if (archive_read_open_filename(reader.get(), encoded.constData(), kReadBlock) != ARCHIVE_OK)
        return failed(libraryText(reader.get()));

    archive_entry *entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN)
            return fromLibrary(reader.get());

        const QString name = entryName(entry);
        QString refusal;
        const QStringList parts = relativeParts(name, stripPrefix, &refusal);
        if (!refusal.isEmpty())
            return failed(refusal);
        if (parts.isEmpty())
            continue; // the top folder itself

        const QString hardlink = hardlinkName(entry);
        const auto type = archive_entry_filetype(entry);
        if (hardlink.isEmpty() && type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)
            return failed(QStringLiteral("unsupported entry type in archive: ") + name);
        if (passesThroughLink(root, parts, true))
            return failed(QStringLiteral("path through a link in archive: ") + name);

        if (!hardlink.isEmpty()) {
            const QStringList linkParts = relativeParts(hardlink, stripPrefix, &refusal);
            if (!refusal.isEmpty())
                return failed(refusal);
            if (linkParts.isEmpty() || passesThroughLink(root, linkParts, true))
                return failed(QStringLiteral("link leaving the install folder in archive: ")
                              + name);
            archive_entry_set_hardlink_utf8(
                entry, (root + QLatin1Char('/') + linkParts.join(QLatin1Char('/'))).toUtf8().constData());
        } else if (type == AE_IFLNK) {
            // A link may only point down from its own folder; `..` could climb out through a
            // link to the top folder.
            const QString target = symlinkTarget(entry);
            if (target.isEmpty() || isAbsolute(target)
                || components(target).contains(QStringLiteral("..")))
                return failed(QStringLiteral("link leaving the install folder in archive: ")
                              + name + QStringLiteral(" -> ") + target);
        }

        archive_entry_set_perm(entry, archive_entry_perm(entry) & kModeMask);
        setPath(entry, root + QLatin1Char('/') + parts.join(QLatin1Char('/')));

        const QString file = parts.join(QLatin1Char('/'));
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
            return writeFailed(writer.get(), file);
        if (archive_entry_size(entry) > 0 && hardlink.isEmpty() && type == AE_IFREG) {
            const UnpackOutcome copied = copyData(reader.get(), writer.get(), file);
            if (copied.kind != UnpackOutcome::Kind::Done)
                return copied;
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
            return writeFailed(writer.get(), file);
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        return fromLibrary(writer.get());
    return {};
}

QCoro::Task<UnpackOutcome> unpackInWorker(QString archivePath, QString destination,
                                          QString stripPrefix)
{
    auto future = QtConcurrent::run(unpackArchive, archivePath, destination, stripPrefix);
    const UnpackOutcome outcome = co_await future;
    co_return outcome;
}

} // namespace velkarion::provisioning
