/*
 * Drives an X display from outside the application on it: fakes mouse and key events through the
 * XTEST extension and asks a process's window to close. The constructor opens the connection and
 * records a failure as text, so callers check error() before the other methods, which need the
 * root window and key table it sets last. Requests queue in the connection's buffer; click(),
 * type() and requestClose() end in sync(), so the server has processed them on return, though the
 * application may not have reacted yet.
 */
#include "x_input.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace velkarion::e2e {

namespace {

constexpr xcb_keysym_t kShiftLeft = 0xffe1;

// The 0 lets the server create the atom if no client has used the name yet, so XCB_ATOM_NONE comes
// back only when the request fails.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// The first 32-bit value of a window property, if it has one.
std::optional<quint32> cardinal(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    // Offset 0 and length 1 count 32-bit units, so at most four bytes arrive. A missing property
    // has format 0 and fails the check below.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ANY, 0, 1), nullptr);
    std::optional<quint32> result;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        result = *static_cast<const quint32 *>(xcb_get_property_value(reply));
    free(reply);
    return result;
}

// Viewable means the window and all its ancestors are mapped; a window gone in the meantime gives
// no reply and counts as not viewable.
bool viewable(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return result;
}

} // namespace

XInput::XInput(const QString &display)
{
    m_connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(m_connection)) {
        m_error = QStringLiteral("cannot connect to X display %1").arg(display);
        return;
    }
    // This reply belongs to the connection's cache and must not be freed, unlike the others here.
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(m_connection, &xcb_test_id);
    if (!xtest || !xtest->present) {
        m_error = QStringLiteral("the X server has no XTEST extension");
        return;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_symbols = xcb_key_symbols_alloc(m_connection);
}

XInput::~XInput()
{
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    // A connection that failed still has to be released this way.
    xcb_disconnect(m_connection);
}

void XInput::sync()
{
    // A round trip: everything sent before has reached the server.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void XInput::click(QPoint screenPoint)
{
    // Detail 0 makes the coordinates absolute on the root window. The motion goes first because
    // the button events land wherever the pointer is.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                        int16_t(screenPoint.x()), int16_t(screenPoint.y()), 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

// Only queues the event; type() syncs once after the whole text.
void XInput::key(quint8 keycode, bool press)
{
    xcb_test_fake_input(m_connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

bool XInput::type(const QString &text)
{
    xcb_keycode_t *shiftCodes = xcb_key_symbols_get_keycode(m_symbols, kShiftLeft);
    // Real keycodes start at 8, so 0 can stand for "no such key".
    const xcb_keycode_t shift = shiftCodes ? shiftCodes[0] : XCB_NO_SYMBOL;
    free(shiftCodes);
    for (const QChar c : text) {
        // Printable ASCII keysyms are the characters' own codes.
        const xcb_keysym_t keysym = c.unicode();
        if (keysym < 0x20 || keysym > 0x7e)
            return false;
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t code = codes ? codes[0] : XCB_NO_SYMBOL;
        free(codes);
        if (code == XCB_NO_SYMBOL)
            return false;
        // Column 0 of the key's map is the unshifted symbol.
        const bool shifted = xcb_key_symbols_get_keysym(m_symbols, code, 0) != keysym;
        if (shifted && shift == XCB_NO_SYMBOL)
            return false;
        // Example: 'A' is 0x41, but its key's column 0 is 'a' (0x61) on a usual layout, so Shift
        // is held around it; 'a' matches column 0 and goes alone.
        if (shifted)
            key(shift, true);
        key(code, true);
        key(code, false);
        if (shifted)
            key(shift, false);
    }
    sync();
    return true;
}

// Returns false while no matching window is shown, so a caller can poll it. True means the request
// was delivered, not that the window has closed.
bool XInput::requestClose(qint64 pid)
{
    const xcb_atom_t pidAtom = atom(m_connection, "_NET_WM_PID");
    const xcb_atom_t protocols = atom(m_connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(m_connection, "WM_DELETE_WINDOW");
    xcb_query_tree_reply_t *tree
        = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
    if (!tree)
        return false;
    const xcb_window_t *windows = xcb_query_tree_children(tree);
    xcb_window_t target = XCB_NONE;
    // Looks only at direct children of the root. A window without the pid property yields an empty
    // optional, which equals no pid.
    for (int i = 0; i < xcb_query_tree_children_length(tree) && target == XCB_NONE; ++i)
        if (cardinal(m_connection, windows[i], pidAtom) == quint32(pid)
            && viewable(m_connection, windows[i]))
            target = windows[i];
    free(tree);
    if (target == XCB_NONE)
        return false;

    xcb_client_message_event_t event;
    // The whole event goes over the wire, so unused fields must be zero.
    memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = target;
    event.type = protocols;
    event.data.data32[0] = deleteWindow;
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server sends the event to the client that created the window.
    xcb_send_event(m_connection, 0, target, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    sync();
    return true;
}

} // namespace velkarion::e2e
