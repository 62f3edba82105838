#pragma once

#include <QString>

namespace velkarion::test {

// While it lives, writes into files below `folder` fail with ENOSPC once `bytes` have gone into
// them: a disk that fills up part-way through, without mounting a small file system. Every
// other write of the process passes untouched. Works on the library calls of this process
// (the test program supplies write()), so it reaches libarchive's writes in a worker thread.
class DiskFullBelow final
{
public:
    DiskFullBelow(const QString &folder, qint64 bytes);
    ~DiskFullBelow();
    DiskFullBelow(const DiskFullBelow &) = delete;
    DiskFullBelow &operator=(const DiskFullBelow &) = delete;

    // Writes refused so far.
    int refusals() const;
};

} // namespace velkarion::test
