#include "feedback_fixture.h"

#include "provisioning/tls_trust.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velkarion::test {

const TestCertificates &trustedCertificates()
{
    static QTemporaryDir folder;
    static const TestCertificates certificates =
        makeTestCertificates(folder.path(), QStringLiteral("Velkarion Feedback Test CA"));
    return certificates;
}

} // namespace velkarion::test

int main(int argc, char **argv)
{
    // The product trusts the test authority the way it trusts any other: through SSL_CERT_FILE.
    qputenv("SSL_CERT_FILE", QFile::encodeName(velkarion::test::trustedCertificates().caFile));
    QApplication app(argc, argv);
    velkarion::provisioning::trustCertificatesFromEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
