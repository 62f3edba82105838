#include "global_shortcut_x11.h"

#include "x_display.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <X11/keysym.h>

#include <cstdlib>

namespace velkarion::host::x11 {

namespace {

// The key table's X column, checked against X's own names: letters are the lower-case symbols,
// digits their own, and the function keys run on from F1.
constexpr bool tableMatchesX()
{
    for (const core::ShortcutKey &key : core::kShortcutKeys) {
        const int code = key.virtualKey;
        const quint32 expected = code == 32   ? XK_space
            : code >= 'A' && code <= 'Z'      ? XK_a + quint32(code - 'A')
            : code >= '0' && code <= '9'      ? XK_0 + quint32(code - '0')
                                              : XK_F1 + quint32(code - 112);
        if (key.keysym != expected)
            return false;
    }
    return true;
}
static_assert(tableMatchesX());

} // namespace

GlobalShortcutX11::GlobalShortcutX11()
    : m_display(std::make_unique<XDisplay>())
{
    if (!m_display->isOpen())
        return;
    m_ignored = XCB_MOD_MASK_LOCK | m_display->modifierMaskFor(XK_Num_Lock)
        | m_display->modifierMaskFor(XK_Scroll_Lock);
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_display->connection()),
                                                   QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &GlobalShortcutX11::readEvents);
}

GlobalShortcutX11::~GlobalShortcutX11()
{
    release();
}

bool GlobalShortcutX11::isUsable() const
{
    return m_display->isOpen();
}

bool GlobalShortcutX11::grab(const HotkeySpec &spec)
{
    release();
    if (!m_display->isOpen())
        return false;
    // Only the table's keys have a known symbol here.
    const core::ShortcutKey *key = core::shortcutKeyForVirtualKey(spec.virtualKey);
    const quint8 keycode = key ? m_display->keycodeFor(key->keysym) : 0;
    if (keycode == 0)
        return false;
    quint16 modifiers = 0;
    if (spec.option)
        modifiers |= XCB_MOD_MASK_1;
    if (spec.shift)
        modifiers |= XCB_MOD_MASK_SHIFT;
    if (spec.control)
        modifiers |= XCB_MOD_MASK_CONTROL;
    if (spec.command)
        modifiers |= XCB_MOD_MASK_4;

    xcb_connection_t *connection = m_display->connection();
    m_keycode = keycode;
    m_modifiers = modifiers;
    // Every subset of the lock masks.
    for (quint16 extra = m_ignored;; extra = (extra - 1) & m_ignored) {
        xcb_generic_error_t *error = xcb_request_check(
            connection, xcb_grab_key_checked(connection, 1, m_display->root(), modifiers | extra,
                                             keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) {
            // Another client holds this combination.
            std::free(error);
            release();
            return false;
        }
        m_grabbed.push_back(modifiers | extra);
        if (extra == 0)
            break;
    }
    m_held = false;
    return true;
}

void GlobalShortcutX11::release()
{
    if (!m_display->isOpen())
        return;
    for (const quint16 modifiers : m_grabbed)
        xcb_ungrab_key(m_display->connection(), m_keycode, m_display->root(), modifiers);
    if (!m_grabbed.empty())
        xcb_flush(m_display->connection());
    m_grabbed.clear();
    m_held = false;
}

void GlobalShortcutX11::readEvents()
{
    xcb_connection_t *connection = m_display->connection();
    xcb_generic_event_t *event = xcb_poll_for_event(connection);
    while (event) {
        xcb_generic_event_t *next = xcb_poll_for_event(connection);
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            const auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
            const bool ours = key->detail == m_keycode && !m_grabbed.empty();
            // Auto-repeat shows as a release followed at once by a press of the same moment.
            const auto *after = reinterpret_cast<xcb_key_press_event_t *>(next);
            const bool repeat = type == XCB_KEY_RELEASE && next
                && (next->response_type & 0x7f) == XCB_KEY_PRESS && after->detail == key->detail
                && after->time == key->time;
            if (ours && type == XCB_KEY_PRESS
                && (key->state & ~m_ignored & 0xff) == m_modifiers && !m_held) {
                m_held = true;
                if (activated)
                    activated();
            } else if (ours && type == XCB_KEY_RELEASE && !repeat) {
                m_held = false;
            }
        }
        std::free(event);
        event = next;
    }
    xcb_flush(connection);
}

} // namespace velkarion::host::x11
