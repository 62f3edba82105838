#include "primary_selection_x11.h"

#include "x_display.h"

#include <xcb/xcb.h>

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>

namespace velkarion::host::x11 {

namespace {

template<typename T> struct FreeReply
{
    void operator()(T *reply) const { std::free(reply); }
};
template<typename T> using Reply = std::unique_ptr<T, FreeReply<T>>;

// How long one wait on the connection lasts before the stop flag is looked at again.
constexpr std::chrono::milliseconds kSlice { 20 };

quint8 eventType(const xcb_generic_event_t *event)
{
    return event->response_type & 0x7f;
}

} // namespace

PrimarySelectionX11::PrimarySelectionX11(XDisplay &display)
    : m_display(display)
{
    if (!m_display.isOpen())
        return;
    xcb_connection_t *c = m_display.connection();
    m_window = xcb_generate_id(c);
    const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_display.root(), -1, -1, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    m_property = m_display.atom("VELKARION_SELECTION");
    xcb_flush(c);
}

PrimarySelectionX11::~PrimarySelectionX11()
{
    if (m_window) {
        xcb_destroy_window(m_display.connection(), m_window);
        xcb_flush(m_display.connection());
    }
}

bool PrimarySelectionX11::waitFor(const std::function<bool(const void *event)> &done,
    const WorkLimits &limits)
{
    xcb_connection_t *c = m_display.connection();
    xcb_flush(c);
    for (;;) {
        while (xcb_generic_event_t *raw = xcb_poll_for_event(c)) {
            const std::unique_ptr<xcb_generic_event_t, FreeReply<xcb_generic_event_t>> event(raw);
            count(event.get());
            if (done(event.get()))
                return true;
        }
        if (xcb_connection_has_error(c) || limits.reached())
            return false;
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(limits.deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd { xcb_get_file_descriptor(c), POLLIN, 0 };
        const int ready = ::poll(&fd, 1, int(std::min(left, kSlice).count()) + 1);
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

void PrimarySelectionX11::count(const void *generic)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(generic);
    const quint8 type = eventType(event);
    if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT)
        return;
    const auto *focus = reinterpret_cast<const xcb_focus_in_event_t *>(event);
    if (m_watched == 0 || focus->event != m_watched)
        return;
    // Moves inside the window, and the key grab of our own shortcut, are not the user turning to
    // it.
    if (focus->detail == XCB_NOTIFY_DETAIL_INFERIOR || focus->detail == XCB_NOTIFY_DETAIL_POINTER
        || focus->detail == XCB_NOTIFY_DETAIL_POINTER_ROOT
        || focus->detail == XCB_NOTIFY_DETAIL_NONE)
        return;
    if (focus->mode != XCB_NOTIFY_MODE_NORMAL && focus->mode != XCB_NOTIFY_MODE_WHILE_GRABBED)
        return;
    ++(type == XCB_FOCUS_IN ? m_focusBack : m_focusLost);
}

void PrimarySelectionX11::drain()
{
    xcb_connection_t *c = m_display.connection();
    // The reply comes after every event the server sent before it.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
        count(event);
        std::free(event);
    }
}

void PrimarySelectionX11::watch(WindowId window)
{
    if (!m_window)
        return;
    xcb_connection_t *c = m_display.connection();
    const quint32 none = 0;
    if (m_watched != 0 && m_watched != window)
        xcb_change_window_attributes(c, m_watched, XCB_CW_EVENT_MASK, &none);
    drain();
    m_watched = quint32(window);
    m_focusLost = 0;
    m_focusBack = 0;
    const quint32 focus = XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(c, m_watched, XCB_CW_EVENT_MASK, &focus);
    xcb_flush(c);
}

bool PrimarySelectionX11::leftAlone(WindowId window)
{
    if (m_watched == 0 || quint32(window) != m_watched)
        return false;
    drain();
    return m_focusLost >= 1 && m_focusBack <= 1;
}

std::optional<quint32> PrimarySelectionX11::serverTime(
    const WorkLimits &limits)
{
    // Appending nothing changes nothing but still reports the server's time.
    const quint32 probe = m_display.atom("VELKARION_TIME");
    xcb_change_property(m_display.connection(), XCB_PROP_MODE_APPEND, m_window, probe,
        XCB_ATOM_INTEGER, 32, 0, nullptr);
    quint32 time = 0;
    const bool got = waitFor(
        [&](const void *generic) {
            const auto *event = static_cast<const xcb_generic_event_t *>(generic);
            if (eventType(event) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (change->window != m_window || change->atom != probe)
                return false;
            time = change->time;
            return true;
        },
        limits);
    return got ? std::optional<quint32>(time) : std::nullopt;
}

PrimarySelectionX11::Answer PrimarySelectionX11::convert(quint32 target, quint32 time,
    const WorkLimits &limits)
{
    xcb_connection_t *c = m_display.connection();
    xcb_convert_selection(c, m_window, XCB_ATOM_PRIMARY, target, m_property, time);
    quint32 property = XCB_NONE;
    // The time tells this answer from a late one to an earlier request that was given up.
    const bool answered = waitFor(
        [&](const void *generic) {
            const auto *event = static_cast<const xcb_generic_event_t *>(generic);
            if (eventType(event) != XCB_SELECTION_NOTIFY)
                return false;
            const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
            if (notify->requestor != m_window || notify->selection != XCB_ATOM_PRIMARY
                || notify->target != target
                || (notify->time != time && notify->time != XCB_CURRENT_TIME))
                return false;
            property = notify->property;
            return true;
        },
        limits);
    Answer answer;
    if (!answered)
        return answer;
    answer.kind = Answer::Kind::Refused;
    if (property == XCB_NONE)
        return answer;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c,
        xcb_get_property(c, 0, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kByteLimit / 4),
        nullptr));
    if (!reply || reply->type == XCB_NONE) {
        xcb_delete_property(c, m_window, property);
        return answer;
    }
    if (reply->type == m_display.atom("INCR")) {
        if (property != m_property)
            return answer;
        return readIncrementally(limits);
    }
    answer.kind = Answer::Kind::Data;
    answer.type = reply->type;
    answer.bytes = QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
        xcb_get_property_value_length(reply.get()) * (reply->format / 8));
    answer.cut = reply->bytes_after > 0;
    xcb_delete_property(c, m_window, property);
    xcb_flush(c);
    return answer;
}

// The owner sends a large selection in pieces, each once the previous one has been deleted, and
// ends with an empty one. Past the limit the rest is not waited for.
PrimarySelectionX11::Answer PrimarySelectionX11::readIncrementally(
    const WorkLimits &limits)
{
    xcb_connection_t *c = m_display.connection();
    Answer answer;
    xcb_delete_property(c, m_window, m_property);
    for (;;) {
        const bool more = waitFor(
            [&](const void *generic) {
                const auto *event = static_cast<const xcb_generic_event_t *>(generic);
                if (eventType(event) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                return change->window == m_window && change->atom == m_property
                    && change->state == XCB_PROPERTY_NEW_VALUE;
            },
            limits);
        if (!more)
            return {};
        const quint32 room = quint32(kByteLimit - answer.bytes.size());
        const Reply<xcb_get_property_reply_t> piece(xcb_get_property_reply(c,
            xcb_get_property(
                c, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, (room + 3) / 4),
            nullptr));
        if (!piece)
            return {};
        const int length = xcb_get_property_value_length(piece.get()) * (piece->format / 8);
        if (length == 0) {
            answer.kind = Answer::Kind::Data;
            return answer;
        }
        if (answer.type == 0)
            answer.type = piece->type;
        answer.bytes.append(static_cast<const char *>(xcb_get_property_value(piece.get())), length);
        if (piece->bytes_after > 0 || answer.bytes.size() >= kByteLimit) {
            xcb_delete_property(c, m_window, m_property);
            xcb_flush(c);
            answer.kind = Answer::Kind::Data;
            answer.cut = true;
            answer.bytes.truncate(kByteLimit);
            return answer;
        }
    }
}

std::optional<OwnSelection> PrimarySelectionX11::read(
    WindowId window, const WorkLimits &limits)
{
    if (!m_window)
        return std::nullopt;
    xcb_connection_t *c = m_display.connection();
    const auto owner = [&] {
        const Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
            c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr));
        return reply ? quint32(reply->owner) : quint32(XCB_NONE);
    };
    OwnSelection selection;
    selection.owner = owner();
    if (selection.owner == XCB_NONE
        || !m_display.sameClient(quint32(selection.owner), quint32(window)))
        return std::nullopt;
    const std::optional<quint32> time = serverTime(limits);
    if (!time)
        return std::nullopt;

    const Answer stamp = convert(m_display.atom("TIMESTAMP"), *time, limits);
    if (stamp.kind == Answer::Kind::Unanswered)
        return std::nullopt;
    if (stamp.kind == Answer::Kind::Data && stamp.bytes.size() >= 4
        && (stamp.type == XCB_ATOM_INTEGER || stamp.type == m_display.atom("TIMESTAMP"))) {
        quint32 since = 0;
        std::memcpy(&since, stamp.bytes.constData(), sizeof since);
        selection.since = since;
    }

    const quint32 utf8 = m_display.atom("UTF8_STRING");
    Answer text = convert(utf8, *time, limits);
    if (text.kind == Answer::Kind::Refused)
        text = convert(XCB_ATOM_STRING, *time, limits);
    if (text.kind != Answer::Kind::Data)
        return std::nullopt;
    if (text.type == utf8)
        selection.text = QString::fromUtf8(text.bytes).toStdU16String();
    else if (text.type == XCB_ATOM_STRING)
        selection.text = QString::fromLatin1(text.bytes).toStdU16String();
    else
        return std::nullopt;
    selection.cut = text.cut;
    // Whoever answered, it must still be the owner that was checked.
    if (owner() != selection.owner)
        return std::nullopt;
    return selection;
}

} // namespace velkarion::host::x11
