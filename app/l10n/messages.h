#pragma once

#include <QString>

// The catalog's messages that take arguments, in the UI language installed last. Each language
// orders the pieces around its arguments itself, so callers never build these texts by joining.
// Messages without arguments are asked for with tr() where they are shown.
namespace velkarion::l10n::msg {

QString startFailure(const QString &error, const QString &settingsPath);
QString versionAvailable(const QString &version);
QString minutesLeft(int minutes);
// Hours carry one decimal ("1.5"), written the way the UI language writes decimals.
QString hoursLeft(double hours);
QString pressToSend(const QString &shortcut);
QString quitApp(const QString &app);
QString hideApp(const QString &app);
QString aboutApp(const QString &app);
QString serverDetail(const QString &detail);
// `size` is the formatted total, such as "34.4 MB".
QString downloadRuntimePrompt(const QString &size);
QString downloadModelsPrompt(const QString &size);

} // namespace velkarion::l10n::msg
