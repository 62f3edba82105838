#include "archive_maker.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>

namespace velkarion::test {

ArchiveItem ArchiveItem::file(QString name, QByteArray content, int mode)
{
    return {std::move(name), Kind::File, std::move(content), mode, {}};
}
ArchiveItem ArchiveItem::folder(QString name) { return {std::move(name), Kind::Folder, {}, 0755, {}}; }
ArchiveItem ArchiveItem::symlink(QString name, QString target)
{
    return {std::move(name), Kind::Symlink, {}, 0777, std::move(target)};
}
ArchiveItem ArchiveItem::hardlink(QString name, QString target)
{
    return {std::move(name), Kind::Hardlink, {}, 0644, std::move(target)};
}

void makeArchive(const QString &path, ArchiveFormat format, const QList<ArchiveItem> &items)
{
    archive *writer = archive_write_new();
    if (format == ArchiveFormat::Zip) {
        archive_write_set_format_zip(writer);
    } else {
        archive_write_set_format_pax_restricted(writer);
        archive_write_add_filter_gzip(writer);
    }
    if (archive_write_open_filename(writer, QFile::encodeName(path).constData()) != ARCHIVE_OK) {
        const std::string error = archive_error_string(writer);
        archive_write_free(writer);
        throw std::runtime_error(error);
    }
    for (const ArchiveItem &item : items) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.toUtf8().constData());
        archive_entry_set_perm(entry, item.mode);
        switch (item.kind) {
        case ArchiveItem::Kind::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, item.content.size());
            break;
        case ArchiveItem::Kind::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case ArchiveItem::Kind::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, item.linkTarget.toUtf8().constData());
            break;
        case ArchiveItem::Kind::Hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, item.linkTarget.toUtf8().constData());
            break;
        }
        archive_write_header(writer, entry);
        if (item.kind == ArchiveItem::Kind::File && !item.content.isEmpty())
            archive_write_data(writer, item.content.constData(), size_t(item.content.size()));
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

} // namespace velkarion::test
