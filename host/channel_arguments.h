#pragma once

#include "common/capture_paste.h"
#include "core/hotkey_reader.h"
#include "common/hotkey_chord.h"
#include "common/window_rules.h"
#include "host_reply.h"

#include <QRect>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <vector>

// The channel's values as the shared host rules take them, and their answers as the channel
// carries them.
namespace velkarion::host {

// Whether a `pin` argument asks for the window to stay on top: only the boolean true does.
bool pinArgument(const QVariant &argument);

// The amount of a `growHeight` call: only a double counts.
std::optional<double> growAmount(const QVariant &argument);

// The strings of an `excluded_apps` list; anything else in it is skipped.
std::vector<std::u16string> excludedApps(const QVariant &apps);

// A `paste` call's `text` and `token`.
PasteCall pasteCall(const QVariant &argument);
HostReply pasteReply(PasteReply reply);

// The `capture` call's map.
QVariantMap captureArgument(const CaptureCall &call);

inline PixelRect pixelRect(const QRect &rect)
{
    return { rect.x(), rect.y(), rect.width(), rect.height() };
}

inline QRect toQRect(const PixelRect &rect)
{
    return { rect.x, rect.y, rect.width, rect.height };
}

} // namespace velkarion::host
