#include "provisioning/tls_trust.h"

#include <QDir>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace velkarion::provisioning {

void trustCertificatesFromEnvironment()
{
    const QString file = qEnvironmentVariable("SSL_CERT_FILE");
    const QString folders = qEnvironmentVariable("SSL_CERT_DIR");
    if (file.isEmpty() && folders.isEmpty())
        return;
    QList<QSslCertificate> added;
    if (!file.isEmpty())
        added += QSslCertificate::fromPath(file, QSsl::Pem);
    for (const QString &folder : folders.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Readable);
        for (const QString &name : names)
            added += QSslCertificate::fromPath(QDir(folder).filePath(name), QSsl::Pem);
    }
    if (added.isEmpty())
        return;
    // Setting any CA list switches off Qt's on-demand loading of the system roots, so the
    // system roots go in explicitly: these certificates are trusted in addition, not instead.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(QSslConfiguration::systemCaCertificates() + added);
    QSslConfiguration::setDefaultConfiguration(config);
}

} // namespace velkarion::provisioning
