#pragma once

#include <QString>
#include <QVariantMap>

namespace velkarion::desktop {

// The `localize` map for `uiLanguage`: the native menu labels and `tooltip`, and with `full`
// also the tray's `open`, `capture` and `quit`. Keys in the host's order.
QVariantMap localizeLabels(const QString &uiLanguage, bool full);

// The same map's keys in order (a QVariantMap sorts them).
QStringList localizeKeys(bool full);

} // namespace velkarion::desktop
