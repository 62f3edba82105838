#pragma once

#include "excluded_programs.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velkarion::host {

// A top-level window of the desktop; 0 is none.
using WindowId = std::uint64_t;

// The focused element of the foreground application as the accessibility layer shows it.
struct FocusedField
{
    // Names the element so that two reads can tell whether they found the same one.
    std::u16string identity;
    // Absent when the layer could not say.
    std::optional<bool> password;
    // The whole text, present only for an editable field whose text could be read.
    std::optional<std::u16string> value;
    // Ranges selected; the text and offsets (UTF-16 units) are those of the first one. An offset
    // of -1 means the layer gave the text but not where it lies, so the selection cannot be
    // recognised again.
    int selectionCount = 0;
    std::u16string selectionText;
    int selectionStart = 0;
    int selectionEnd = 0;
};

// What the host's UI thread asks of the desktop. Lives on the UI thread.
class DesktopAccess
{
public:
    virtual ~DesktopAccess() = default;
    virtual WindowId foregroundWindow() = 0;
    virtual bool windowExists(WindowId window) = 0;
    // The program that shows `window`, with whatever the desktop can say about it.
    virtual ProgramIdentity programIdentity(WindowId window) = 0;
    virtual std::u16string windowTitle(WindowId window) = 0;
    // True while Shift, Ctrl, Alt or either Windows/Super key is down.
    virtual bool modifierHeld() = 0;
    // Asks for `window` to come to the foreground.
    virtual void activate(WindowId window) = 0;
    // Puts `text` on the clipboard; false when the clipboard cannot be written.
    virtual bool writeClipboard(const std::u16string &text) = 0;
    virtual std::optional<std::u16string> clipboardText() = 0;
    // Changes whenever another program takes the clipboard.
    virtual std::uint64_t clipboardStamp() = 0;
};

// What the capture worker asks of the desktop. Made and used only on the worker thread, which
// keeps its own connections so the UI thread never waits on the accessibility layer.
class TargetAccess
{
public:
    virtual ~TargetAccess() = default;
    // False when there is no accessibility layer to ask: captures then fall back to the clipboard.
    virtual bool automationAvailable() = 0;
    virtual WindowId foregroundWindow() = 0;
    virtual bool windowExists(WindowId window) = 0;
    virtual bool modifierHeld() = 0;
    virtual std::uint64_t clipboardStamp() = 0;
    // The focused element of the foreground application, or nothing when none is found.
    virtual std::optional<FocusedField> focusedField() = 0;
    // Presses and releases Ctrl with `key` ('A' or 'V'); true when every event was sent.
    virtual bool sendChord(char key) = 0;
};

} // namespace velkarion::host
