// A plain X client with a window that owns PRIMARY and hands it over in pieces (the INCR
// protocol) once it is larger than a piece, as toolkits do with large selections. Driven by lines
// on standard input:
//
//   own BYTES PIECE   take PRIMARY for BYTES bytes of "0123456789..." sent PIECE bytes at a time
//   out: ready WINDOW-ID (once the window is mapped), ok

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

xcb_connection_t *c = nullptr;
xcb_window_t window = 0;

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// A transfer in pieces: the next piece goes once the requestor deleted the previous one.
struct Transfer
{
    std::size_t sent = 0;
    bool done = false;
};

} // namespace

int main()
{
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    window = xcb_generate_id(c);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 300, 200, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    const char title[] = "Primary owner";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
        sizeof title - 1, title);
    xcb_map_window(c, window);
    xcb_flush(c);

    const xcb_atom_t incr = atom("INCR"), utf8 = atom("UTF8_STRING"), timestamp = atom("TIMESTAMP");
    const xcb_atom_t stamp = atom("PRIMARY_OWNER_TIME");
    std::string text;
    std::size_t piece = 0;
    xcb_timestamp_t since = 0;
    bool wantOwnership = false;
    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers;
    std::string input;

    for (;;) {
        pollfd fds[2] = { { STDIN_FILENO, POLLIN, 0 }, { xcb_get_file_descriptor(c), POLLIN, 0 } };
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(
                event, &std::free);
            switch (event->response_type & 0x7f) {
            case XCB_MAP_NOTIFY:
                say("ready " + std::to_string(window));
                break;
            case XCB_PROPERTY_NOTIFY: {
                const auto *change = reinterpret_cast<xcb_property_notify_event_t *>(event);
                if (change->window == window && change->atom == stamp && wantOwnership) {
                    wantOwnership = false;
                    since = change->time;
                    xcb_set_selection_owner(c, window, XCB_ATOM_PRIMARY, since);
                    xcb_flush(c);
                    say("ok");
                    break;
                }
                const auto found = transfers.find({ change->window, change->atom });
                if (found == transfers.end() || change->state != XCB_PROPERTY_DELETE)
                    break;
                Transfer &transfer = found->second;
                const std::size_t size = std::min(piece, text.size() - transfer.sent);
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, change->window, change->atom, utf8, 8,
                    size, text.data() + transfer.sent);
                transfer.sent += size;
                if (size == 0)
                    transfers.erase(found);
                xcb_flush(c);
                break;
            }
            case XCB_SELECTION_REQUEST: {
                const auto *request = reinterpret_cast<xcb_selection_request_event_t *>(event);
                xcb_selection_notify_event_t notify {};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.time = request->time;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                notify.property = request->property;
                if (request->target == timestamp) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor,
                        request->property, XCB_ATOM_INTEGER, 32, 1, &since);
                } else if (request->target == utf8 && text.size() > piece) {
                    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(c, request->requestor, XCB_CW_EVENT_MASK, &events);
                    const std::uint32_t size = std::uint32_t(text.size());
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor,
                        request->property, incr, 32, 1, &size);
                    transfers[{ request->requestor, request->property }] = {};
                } else if (request->target == utf8) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor,
                        request->property, utf8, 8, text.size(), text.data());
                } else {
                    notify.property = XCB_NONE;
                }
                xcb_send_event(
                    c, 0, request->requestor, 0, reinterpret_cast<const char *>(&notify));
                xcb_flush(c);
                break;
            }
            default:
                break;
            }
        }
        if (xcb_connection_has_error(c))
            return 1;
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[0].revents) {
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0)
                return 0;
            input.append(buffer, std::size_t(got));
            std::size_t end;
            while ((end = input.find('\n')) != std::string::npos) {
                const std::string line = input.substr(0, end);
                input.erase(0, end + 1);
                std::size_t bytes = 0;
                if (std::sscanf(line.c_str(), "own %zu %zu", &bytes, &piece) == 2) {
                    text.clear();
                    for (std::size_t i = 0; i < bytes; ++i)
                        text.push_back(char('0' + i % 10));
                    // The server's time for the claim comes with the change of a property.
                    wantOwnership = true;
                    xcb_change_property(
                        c, XCB_PROP_MODE_APPEND, window, stamp, XCB_ATOM_INTEGER, 32, 0, nullptr);
                    xcb_flush(c);
                }
            }
        }
    }
}
