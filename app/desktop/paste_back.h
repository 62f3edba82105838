#pragma once

#include "pipeline/request_record.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace velkarion::desktop {

class DesktopBridge;

enum class PasteOutcome {
    Pasted, // the host pasted into the source field
    CopiedAfterPaste, // the host could not verify the field; the text is on the clipboard
    CopiedLocally, // no paste-back was possible; the application copied the text itself
};

// Hands a result back: through the host's `paste` when the capture allows it (a token, not
// truncated, from a selection or a field), otherwise by `copyLocally`. A failed host call throws
// its DesktopError. After any reply of `paste` the caller ends the current request.
QCoro::Task<PasteOutcome> pasteBack(DesktopBridge *bridge, pipeline::CaptureInfo capture,
                                    QString text, std::function<void(const QString &)> copyLocally);

// The status line's text for an outcome, in the UI language installed last.
QString pasteStatus(PasteOutcome outcome);

} // namespace velkarion::desktop
