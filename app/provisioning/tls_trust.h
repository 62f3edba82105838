#pragma once

namespace velkarion::provisioning {

// Adds the certificates named by SSL_CERT_FILE (a PEM bundle) and SSL_CERT_DIR (folders of PEM
// files, ':'-separated) to the system's trusted roots in Qt's default TLS configuration, as curl
// and OpenSSL honour them. Does nothing when neither is set. Call once, after the application
// object exists and before the first HTTPS request.
void trustCertificatesFromEnvironment();

} // namespace velkarion::provisioning
