#pragma once

#include "common/desktop_access.h"

#include <QByteArray>

#include <chrono>
#include <functional>
#include <optional>

namespace velkarion::host::x11 {

class XDisplay;

// The PRIMARY selection of a target's program, read on the worker's own X connection through a
// window of its own, and the target window's keyboard focus followed between a capture and a
// paste. Owns every event of that connection. Worker thread only.
class PrimarySelectionX11 final
{
public:
    using Clock = std::chrono::steady_clock;
    // Selections above this many bytes are taken only in part.
    static constexpr int kByteLimit = 256 * 1024;

    explicit PrimarySelectionX11(XDisplay &display);
    ~PrimarySelectionX11();
    PrimarySelectionX11(const PrimarySelectionX11 &) = delete;
    PrimarySelectionX11 &operator=(const PrimarySelectionX11 &) = delete;

    // PRIMARY with the time its owner took it and its text, when the owner belongs to the client
    // (or process) of `window` and answers within `limits`; nothing otherwise.
    std::optional<OwnSelection> read(
        WindowId window, const WorkLimits &limits);

    // Starts counting the focus changes of `window`, forgetting those of an earlier one.
    void watch(WindowId window);
    // True when `window` is the watched one, lost the focus since watch() and got it back at most
    // once.
    bool leftAlone(WindowId window);

private:
    struct Answer
    {
        enum class Kind { Data, Refused, Unanswered } kind = Kind::Unanswered;
        quint32 type = 0;
        QByteArray bytes;
        bool cut = false;
    };

    Answer convert(quint32 target, quint32 time, const WorkLimits &limits);
    Answer readIncrementally(const WorkLimits &limits);
    // The server's time now, from a change to a property of our own window.
    std::optional<quint32> serverTime(const WorkLimits &limits);
    // Handles queued events until `done` holds for one or `limits` are reached. Events are
    // xcb's, kept out of this header.
    bool waitFor(const std::function<bool(const void *event)> &done, const WorkLimits &limits);
    void count(const void *event);
    void drain();

    XDisplay &m_display;
    quint32 m_window = 0;
    quint32 m_property = 0;
    quint32 m_watched = 0;
    int m_focusLost = 0;
    int m_focusBack = 0;
};

} // namespace velkarion::host::x11
