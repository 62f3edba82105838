#include "provisioning_fixture.h"

#include "l10n/catalog.h"
#include "provisioning/tls_trust.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velkarion::test {

const TestCertificates &trustedCertificates()
{
    static QTemporaryDir folder;
    static const TestCertificates certificates =
        makeTestCertificates(folder.path(), QStringLiteral("Velkarion Setup Test CA"));
    return certificates;
}

} // namespace velkarion::test

int main(int argc, char **argv)
{
    qputenv("SSL_CERT_FILE", QFile::encodeName(velkarion::test::trustedCertificates().caFile));
    QApplication app(argc, argv);
    velkarion::provisioning::trustCertificatesFromEnvironment();
    velkarion::l10n::installUiLanguage(QStringLiteral("en"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
