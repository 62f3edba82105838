#include "instance_key.h"

#include <QDir>

namespace velkarion::host {

QString normalizedHome(const QString &home)
{
    // A drive path ("C:\…") is absolute wherever the key is computed.
    const bool drive = home.size() >= 2 && home.at(0).isLetter() && home.at(1) == QLatin1Char(':');
    QString path = drive || QDir::isAbsolutePath(home) ? home : QDir::current().absoluteFilePath(home);
    while (path.size() > 3 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

quint64 instanceHash(const QString &normalized, HomeCase homeCase)
{
    quint64 hash = 14695981039346656037ULL;
    for (const QChar c : normalized) {
        char16_t unit = c == QLatin1Char('/') ? u'\\' : c.unicode();
        if (homeCase == HomeCase::Fold)
            unit = QChar(unit).toLower().unicode();
        hash = (hash ^ unit) * 1099511628211ULL;
    }
    return hash;
}

QString instanceKey(const QString &home, HomeCase homeCase)
{
    return QStringLiteral("velkarion.velkarion.")
        + QString::number(instanceHash(normalizedHome(home), homeCase));
}

} // namespace velkarion::host
