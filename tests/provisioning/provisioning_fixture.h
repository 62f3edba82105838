#pragma once

#include "file_server.h"
#include "test_support.h"
#include "test_tls.h"

#include "provisioning/catalog.h"
#include "provisioning/download_timings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace velkarion::test {

// The authority the product trusts in this test run (SSL_CERT_FILE).
const TestCertificates &trustedCertificates();

// Bytes that differ at every position, so a misplaced range shows in the digest.
inline std::string patternBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(random() & 0xff);
    return bytes;
}

inline QString sha256Hex(const std::string &bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
            .toHex());
}

inline provisioning::ModelCatalogEntry entryFor(const QString &fileName, const QString &url,
                                                const std::string &content)
{
    return {fileName, url, sha256Hex(content), qint64(content.size())};
}

// Shortened waits for every test; a test that checks timing sets its own.
class ShortTimings
{
public:
    ShortTimings()
    {
        provisioning::downloadTimings() = {std::chrono::milliseconds(1), std::chrono::seconds(10),
                                           std::chrono::seconds(10), std::chrono::milliseconds(100)};
    }
    ~ShortTimings() { provisioning::downloadTimings() = m_saved; }

private:
    provisioning::DownloadTimings m_saved = provisioning::downloadTimings();
};

} // namespace velkarion::test
