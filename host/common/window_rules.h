#pragma once

#include <QRect>
#include <QString>
#include <QVariant>

#include <optional>

namespace velkarion::host {

// What `growHeight` looks at: the window's frame and the available area of its screen, in
// device pixels, and how many device pixels one logical pixel is.
struct GrowContext
{
    QRect window;
    QRect workArea;
    double scale = 1.0;
    bool maximizedOrMinimized = false;
};

// The window's new frame for `growHeight(argument)`, or nothing when the call changes nothing:
// a non-double, non-finite or non-positive amount, a maximized or minimized window, or no room
// left. The window keeps its left edge and width, grows by at most the room left and moves up
// only as far as needed, never above the work area.
std::optional<QRect> grownWindow(const QVariant &argument, const GrowContext &context);

// Whether `openUrl` may hand the link to the desktop: "https://" or "mailto:" in any letter
// case followed by more text, and no space, control character, DEL or double quote.
bool acceptableUrl(const QString &url);

// The error messages of `openUrl` and `openPath`; `system` names the error numbering
// ("Windows" or "system").
QString openUrlFailure(const QString &system, int code);
QString openPathFailure(const QString &system, int code);

// Whether a `pin` argument asks for the window to stay on top: only the boolean true does.
bool pinArgument(const QVariant &argument);

} // namespace velkarion::host
