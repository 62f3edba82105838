#include "x_display.h"

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <memory>

namespace velkarion::host::x11 {

namespace {

template<typename T>
struct FreeReply
{
    void operator()(T *reply) const { std::free(reply); }
};
template<typename T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

constexpr quint16 kHeldModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

} // namespace

XDisplay::XDisplay()
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = screens.data->root;
    m_symbols = xcb_key_symbols_alloc(m_connection);
}

XDisplay::~XDisplay()
{
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    if (m_connection)
        xcb_disconnect(m_connection);
}

quint32 XDisplay::atom(const char *name)
{
    const QByteArray key(name);
    if (const auto found = m_atoms.constFind(key); found != m_atoms.constEnd())
        return *found;
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, key.size(), key.constData()), nullptr));
    const quint32 value = reply ? quint32(reply->atom) : quint32(XCB_ATOM_NONE);
    m_atoms.insert(key, value);
    return value;
}

quint8 XDisplay::keycodeFor(quint32 keysym)
{
    std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(
        xcb_key_symbols_get_keycode(m_symbols, keysym), &std::free);
    return codes ? codes.get()[0] : 0;
}

quint16 XDisplay::modifierMaskFor(quint32 keysym)
{
    const quint8 code = keycodeFor(keysym);
    if (code == 0)
        return 0;
    const Reply<xcb_get_modifier_mapping_reply_t> reply(xcb_get_modifier_mapping_reply(
        m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!reply)
        return 0;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            if (codes[modifier * perModifier + i] == code)
                return quint16(1u << modifier);
        }
    }
    return 0;
}

QByteArray XDisplay::property(WindowId window, quint32 name, quint32 type, quint32 maxBytes)
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, xcb_window_t(window), name, type, 0, (maxBytes + 3) / 4),
        nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

WindowId XDisplay::activeWindow()
{
    const QByteArray value = property(m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 4);
    if (value.size() < 4)
        return 0;
    return *reinterpret_cast<const quint32 *>(value.constData());
}

bool XDisplay::windowExists(WindowId window)
{
    if (window == 0)
        return false;
    const Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, xcb_window_t(window)), nullptr));
    return reply != nullptr;
}

bool XDisplay::hasClientIds()
{
    if (!m_clientIds) {
        const xcb_query_extension_reply_t *extension
            = xcb_get_extension_data(m_connection, &xcb_res_id);
        bool usable = false;
        if (extension && extension->present) {
            const Reply<xcb_res_query_version_reply_t> version(xcb_res_query_version_reply(
                m_connection, xcb_res_query_version(m_connection, 1, 2), nullptr));
            usable = version
                && (version->server_major > 1
                    || (version->server_major == 1 && version->server_minor >= 2));
        }
        m_clientIds = usable;
    }
    return *m_clientIds;
}

qint64 XDisplay::windowPid(WindowId window)
{
    if (window == 0)
        return 0;
    if (!hasClientIds()) {
        // Every current server has the extension; without it the PID the window declares is all
        // there is.
        const QByteArray value = property(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 4);
        return value.size() < 4 ? 0 : *reinterpret_cast<const quint32 *>(value.constData());
    }
    const xcb_res_client_id_spec_t spec { quint32(window),
        XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID };
    const Reply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(
        m_connection, xcb_res_query_client_ids(m_connection, 1, &spec), nullptr));
    if (!reply)
        return 0;
    // A client that came over the network has no local process: nothing here is its program.
    for (xcb_res_client_id_value_iterator_t it = xcb_res_query_client_ids_ids_iterator(reply.get());
         it.rem; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && it.data->length >= 4)
            return *xcb_res_client_id_value_value(it.data);
    }
    return 0;
}

bool XDisplay::sameClient(quint32 resource, quint32 other)
{
    if (resource == 0 || other == 0)
        return false;
    // Every client's ids share the base the server gave its connection; the mask of our own
    // connection is the width of that base on this server.
    const quint32 mask = xcb_get_setup(m_connection)->resource_id_mask;
    if ((resource & ~mask) == (other & ~mask))
        return true;
    if (!hasClientIds())
        return false;
    const qint64 pid = windowPid(resource);
    return pid > 0 && pid == windowPid(other);
}

bool XDisplay::keyboardFocusIn(WindowId window)
{
    if (window == 0)
        return false;
    const Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    if (!focus)
        return false;
    xcb_window_t current = focus->focus;
    // None and PointerRoot name no window that could be ours; the walk ends at the root.
    for (int depth = 0; depth < 64 && current != XCB_NONE && current != XCB_INPUT_FOCUS_POINTER_ROOT
         && current != m_root;
         ++depth) {
        if (current == xcb_window_t(window))
            return true;
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr));
        if (!tree)
            return false;
        current = tree->parent;
    }
    return false;
}

QString XDisplay::windowTitle(WindowId window)
{
    QByteArray value = property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 4096);
    if (!value.isEmpty())
        return QString::fromUtf8(value);
    value = property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 4096);
    return QString::fromLatin1(value);
}

bool XDisplay::modifierHeld()
{
    const Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr));
    return reply && (reply->mask & kHeldModifiers);
}

void XDisplay::activate(WindowId window)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = atom("_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2; // asked for by a pager-like tool on the user's behalf
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(m_connection);
}

quint32 XDisplay::clipboardOwner()
{
    const Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, atom("CLIPBOARD")), nullptr));
    return reply ? reply->owner : 0;
}

bool XDisplay::sendChord(char key)
{
    const quint8 control = keycodeFor(XK_Control_L);
    const quint8 code = keycodeFor(key == 'A' ? XK_a : XK_v);
    if (control == 0 || code == 0)
        return false;
    const std::pair<quint8, quint8> events[] = {
        { XCB_KEY_PRESS, control }, { XCB_KEY_PRESS, code },
        { XCB_KEY_RELEASE, code }, { XCB_KEY_RELEASE, control },
    };
    bool sent = true;
    for (const auto &[type, keycode] : events) {
        xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_test_fake_input_checked(m_connection, type, keycode, XCB_CURRENT_TIME,
                                                      XCB_NONE, 0, 0, 0));
        if (error) {
            std::free(error);
            sent = false;
        }
    }
    return sent;
}

} // namespace velkarion::host::x11
