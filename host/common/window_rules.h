#pragma once

#include <optional>
#include <string>

namespace velkarion::host {

// A rectangle in device pixels: its top-left corner and its size.
struct PixelRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect &) const = default;
};

// What `growHeight` looks at: the window's frame and the available area of its screen, in
// device pixels, and how many device pixels one logical pixel is.
struct GrowContext
{
    PixelRect window;
    PixelRect workArea;
    double scale = 1.0;
    bool maximizedOrMinimized = false;
};

// The window's new frame for `growHeight`, or nothing when the call changes nothing: no amount
// (the argument was not a double), a non-finite or non-positive amount, a maximized or
// minimized window, or no room left. The window keeps its left edge and width, grows by at most
// the room left and moves up only as far as needed, never above the work area.
std::optional<PixelRect> grownWindow(std::optional<double> amount, const GrowContext &context);

// Whether `openUrl` may hand the link to the desktop: "https://" or "mailto:" in any letter
// case followed by more text, and no space, control character, DEL or double quote.
bool acceptableUrl(const std::u16string &url);

// The error messages of `openUrl` and `openPath`; `system` names the error numbering
// ("Windows" or "system").
std::string openUrlFailure(const std::string &system, int code);
std::string openPathFailure(const std::string &system, int code);

} // namespace velkarion::host
