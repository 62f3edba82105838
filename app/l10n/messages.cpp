#include "l10n/messages.h"

#include "l10n/catalog.h"

#include <QCoreApplication>
#include <QLocale>

namespace velkarion::l10n::msg {

namespace {
QString tr(const char *english) { return QCoreApplication::translate(kCatalogContext, english); }
} // namespace

QString startFailure(const QString &error, const QString &settingsPath)
{
    return tr("Velkarion could not start.\n\n%1\n\nSettings: %2\nExisting settings have not "
                "been overwritten.")
        .arg(error, settingsPath);
}

QString versionAvailable(const QString &version)
{
    return tr("Version %1 is available.").arg(version);
}

QString minutesLeft(int minutes)
{
    return tr("about %1 min left").arg(QString::number(minutes));
}

QString hoursLeft(double hours)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return tr("about %1 hr left").arg(locale.toString(hours, 'f', 1));
}

QString pressToSend(const QString &shortcut) { return tr("Press %1 to send").arg(shortcut); }

QString quitApp(const QString &app) { return tr("Quit %1").arg(app); }

QString hideApp(const QString &app) { return tr("Hide %1").arg(app); }

QString aboutApp(const QString &app) { return tr("About %1").arg(app); }

QString serverDetail(const QString &detail) { return tr("Server %1").arg(detail); }

QString downloadRuntimePrompt(const QString &size)
{
    return tr("Please download the files needed to run the app.\nAbout %1.").arg(size);
}

QString downloadModelsPrompt(const QString &size)
{
    return tr("Download the missing AI files to translate and edit offline.\nAbout %1—you can "
                "pause and resume anytime.")
        .arg(size);
}

} // namespace velkarion::l10n::msg
