#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace velkarion::test {

// One entry of an archive made by a test. Names go in exactly as given, hostile ones included.
struct ArchiveItem
{
    enum class Kind { File, Folder, Symlink, Hardlink };
    QString name;
    Kind kind = Kind::File;
    QByteArray content; // File only
    int mode = 0644;
    QString linkTarget; // Symlink and Hardlink

    static ArchiveItem file(QString name, QByteArray content, int mode = 0644);
    static ArchiveItem folder(QString name);
    static ArchiveItem symlink(QString name, QString target);
    static ArchiveItem hardlink(QString name, QString target);
};

enum class ArchiveFormat { TarGz, Zip };

// Writes the items in order with libarchive; throws std::runtime_error when that fails.
void makeArchive(const QString &path, ArchiveFormat format, const QList<ArchiveItem> &items);

} // namespace velkarion::test
