#include "provisioning/sha256_file.h"

#include "provisioning/errors.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace velkarion::provisioning {

namespace {

// Large reads keep the digest at disk speed; the stop flag is looked at once per block.
constexpr qint64 kBlockBytes = 1024 * 1024;

struct DigestContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

} // namespace

std::optional<QString> sha256File(const QString &path, const std::atomic<bool> *stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileSystemError(QStringLiteral("Cannot read ") + path + QStringLiteral(": ")
                                  + file.errorString(),
                              0);
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        throw FileSystemError(QStringLiteral("SHA-256 is not available"), 0);
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed))
            return std::nullopt;
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0)
            throw FileSystemError(QStringLiteral("Cannot read ") + path + QStringLiteral(": ")
                                      + file.errorString(),
                                  0);
        if (got == 0)
            break;
        EVP_DigestUpdate(context.get(), block.constData(), size_t(got));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

} // namespace velkarion::provisioning
