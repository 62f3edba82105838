#pragma once

#include <QString>

namespace velkarion::test {

// A certificate authority and a server certificate for 127.0.0.1 and localhost, made fresh in
// `folder`: ca.pem, server.pem, server.key. `caName` tells two authorities apart.
struct TestCertificates
{
    QString caFile;
    QString certFile;
    QString keyFile;
};

TestCertificates makeTestCertificates(const QString &folder, const QString &caName);

} // namespace velkarion::test
