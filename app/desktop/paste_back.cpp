#include "desktop/paste_back.h"

#include "desktop/desktop_bridge.h"

#include <QCoreApplication>

namespace velkarion::desktop {

QCoro::Task<PasteOutcome> pasteBack(DesktopBridge *bridge, pipeline::CaptureInfo capture,
                                    QString text, std::function<void(const QString &)> copyLocally)
{
    if (!bridge || !capture.allowsPasteBack()) {
        copyLocally(text);
        co_return PasteOutcome::CopiedLocally;
    }
    const QString token = capture.token;
    const QString reply = co_await bridge->paste(text, token);
    co_return reply == QLatin1String("pasted") ? PasteOutcome::Pasted : PasteOutcome::CopiedAfterPaste;
}

QString pasteStatus(PasteOutcome outcome)
{
    switch (outcome) {
    case PasteOutcome::Pasted:
        return QCoreApplication::translate("Velkarion", "Replaced");
    case PasteOutcome::CopiedAfterPaste:
        return QCoreApplication::translate(
            "Velkarion",
            "Could not verify the original text field. The result was copied; paste it manually.");
    case PasteOutcome::CopiedLocally:
        break;
    }
    return QCoreApplication::translate("Velkarion", "Copied");
}

} // namespace velkarion::desktop
