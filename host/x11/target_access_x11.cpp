#include "desktop_access_x11.h"

#include "accessibility_switch.h"
#include "common/host_timings.h"
#include "primary_selection_x11.h"
#include "x_display.h"

#include <atspi/atspi.h>

#include <optional>

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

namespace velkarion::host::x11 {

namespace {

// Applications whose focused element is remembered at once.
constexpr std::size_t kRememberedApps = 64;

std::u16string takeText(gchar *text)
{
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result.toStdU16String();
}

struct Unref
{
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template<typename T>
using Ref = std::unique_ptr<T, Unref>;

template<typename T>
Ref<T> addRef(T *object)
{
    return Ref<T>(object ? static_cast<T *>(g_object_ref(object)) : nullptr);
}

bool hasState(AtspiAccessible *object, AtspiStateType state)
{
    Ref<AtspiStateSet> states(atspi_accessible_get_state_set(object));
    return states && atspi_state_set_contains(states.get(), state);
}

std::string busNameOf(AtspiAccessible *object)
{
    const AtspiObject *base = ATSPI_OBJECT(object);
    return base->app && base->app->bus_name ? std::string(base->app->bus_name) : std::string();
}

// Depth first through the showing part of the tree below `object`, until `limits` are reached;
// the focused element, or nothing. One question for each element's states: each is a round trip.
Ref<AtspiAccessible> findFocused(AtspiAccessible *object, const WorkLimits &limits)
{
    const gint count = atspi_accessible_get_child_count(object, nullptr);
    for (gint i = 0; i < count && !limits.reached(); ++i) {
        Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(object, i, nullptr));
        if (!child)
            continue;
        Ref<AtspiStateSet> states(atspi_accessible_get_state_set(child.get()));
        if (!states || !atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING))
            continue;
        if (atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED))
            return child;
        if (Ref<AtspiAccessible> found = findFocused(child.get(), limits))
            return found;
    }
    return nullptr;
}

// The worker's view of the accessibility layer. Which element has the focus is followed from the
// applications' focus events, dispatched on the worker thread's own context while it waits for
// work: asking an application for it means searching its tree, which takes seconds in a long
// list or page, and some toolkits unfocus their field while the shortcut's keys are grabbed.
class TargetAccessX11 final : public TargetAccess
{
public:
    TargetAccessX11()
    {
        // The accessibility library's messages are dispatched on this thread's own context, so
        // the UI thread's event loop never runs them.
        m_context = g_main_context_new();
        g_main_context_push_thread_default(m_context);
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && !qEnvironmentVariableIsSet("AT_SPI_BUS_ADDRESS"))
            return;
        // Toolkits that expose their tree only when assistive tools are in use learn it from
        // this switch; the worker thread can afford the wait for the bus.
        switchAccessibilityOn(m_timings.accessibilityCall);
        if (atspi_init() > 1)
            return;
        atspi_set_main_context(m_context);
        // A hung application must not hold a capture, a paste or quitting for long.
        const int callLimit = int(m_timings.accessibilityCall.count());
        atspi_set_timeout(callLimit, callLimit);
        Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
        m_available = desktop != nullptr;
        if (!m_available)
            return;
        m_listener = atspi_event_listener_new(&TargetAccessX11::onEvent, this, nullptr);
        for (const char *event : { "object:state-changed:focused", "object:state-changed:defunct" })
            atspi_event_listener_register(m_listener, event, nullptr);
    }

    ~TargetAccessX11() override
    {
        if (m_listener) {
            for (const char *event : { "object:state-changed:focused", "object:state-changed:defunct" })
                atspi_event_listener_deregister(m_listener, event, nullptr);
            g_object_unref(m_listener);
        }
        m_focused.clear();
        if (m_available)
            atspi_exit();
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }

    bool automationAvailable() override { return m_available; }
    WindowId foregroundWindow() override { return m_display.activeWindow(); }
    bool windowExists(WindowId window) override { return m_display.windowExists(window); }
    bool modifierHeld() override { return m_display.modifierHeld(); }
    std::uint64_t clipboardStamp() override { return m_display.clipboardOwner(); }
    bool sendChord(char key) override { return m_display.sendChord(key); }
    bool keyboardFocusIn(WindowId window) override { return m_display.keyboardFocusIn(window); }
    std::optional<OwnSelection> ownSelection(WindowId window, const WorkLimits &limits) override
    {
        return m_selection.read(window, limits);
    }
    void watchWindow(WindowId window) override { m_selection.watch(window); }
    bool leftAloneSinceWatch(WindowId window) override { return m_selection.leftAlone(window); }

    std::function<void()> eventWaker() override
    {
        if (!m_available)
            return {};
        // The context outlives this object for as long as a waker exists.
        std::shared_ptr<GMainContext> context(g_main_context_ref(m_context), g_main_context_unref);
        return [context] { g_main_context_wakeup(context.get()); };
    }

    void dispatchEvents() override { g_main_context_iteration(m_context, TRUE); }

    std::optional<FocusedField> focusedField(const WorkLimits &limits) override
    {
        if (!m_available)
            return std::nullopt;
        const qint64 pid = m_display.windowPid(m_display.activeWindow());
        if (pid <= 0)
            return std::nullopt;
        // Focus changes that came while the shortcut was being pressed count.
        while (!limits.reached() && g_main_context_iteration(m_context, FALSE)) {
        }
        if (Ref<AtspiAccessible> element = rememberedFocus(pid))
            return describe(element.get());

        // Nothing heard from this application yet (it had its focus before we started
        // listening): ask it once, search it if it cannot say, and if it has nothing focused,
        // wait briefly for it to focus something again.
        Ref<AtspiAccessible> app = applicationOf(pid);
        if (!app)
            return std::nullopt;
        atspi_accessible_clear_cache(app.get());
        bool askedAll = false;
        Ref<AtspiAccessible> focused = askFocused(app.get(), askedAll);
        if (!focused && !askedAll) {
            // Part of the request's time only: the selection the application holds for
            // middle-click pasting is still asked for after a search that found nothing.
            WorkLimits search = limits;
            search.deadline = std::min(limits.deadline, std::chrono::steady_clock::now() + m_timings.focusSearch);
            focused = findFocused(app.get(), search);
        }
        if (!focused) {
            WorkLimits shortly = limits;
            shortly.deadline = std::min(limits.deadline, std::chrono::steady_clock::now() + m_timings.focusReturn);
            if (waitForFocus(pid, shortly))
                focused = rememberedFocus(pid);
        }
        if (!focused || limits.reached())
            return std::nullopt;
        remember(focused.get());
        return describe(focused.get());
    }

private:
    struct Focus
    {
        Ref<AtspiAccessible> element;
        std::uint64_t order = 0;
    };

    static void onEvent(AtspiEvent *event, void *self)
    {
        auto *access = static_cast<TargetAccessX11 *>(self);
        if (event->source && event->type) {
            const std::string type = event->type;
            if (type == "object:state-changed:focused" && event->detail1 == 1)
                access->remember(event->source);
            else if (type == "object:state-changed:defunct" && event->detail1 == 1)
                access->forget(event->source);
        }
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    // The element that gained the focus last in its application. Losing the focus keeps it: our
    // own key grab and the host's window take the focus from it without another element of the
    // application gaining it.
    void remember(AtspiAccessible *element)
    {
        const std::string bus = busNameOf(element);
        if (bus.empty())
            return;
        m_focused[bus] = { addRef(element), ++m_order };
        // Applications that have quit leave their entry behind; the oldest goes first.
        if (m_focused.size() > kRememberedApps) {
            const auto oldest = std::min_element(m_focused.begin(), m_focused.end(), [](const auto &a, const auto &b) {
                return a.second.order < b.second.order;
            });
            m_pids.erase(oldest->first);
            m_focused.erase(oldest);
        }
    }

    void forget(AtspiAccessible *element)
    {
        const auto found = m_focused.find(busNameOf(element));
        if (found != m_focused.end()
            && g_strcmp0(ATSPI_OBJECT(found->second.element.get())->path, ATSPI_OBJECT(element)->path) == 0)
            m_focused.erase(found);
    }

    qint64 pidOf(const std::string &bus, AtspiAccessible *element)
    {
        const auto known = m_pids.find(bus);
        if (known != m_pids.end())
            return known->second;
        GError *error = nullptr;
        const guint pid = atspi_accessible_get_process_id(element, &error);
        if (error) {
            g_clear_error(&error);
            return -1;
        }
        m_pids[bus] = pid;
        return pid;
    }

    // The element that gained the focus last in an application of process `pid`, while it is
    // still alive and showing. Calls to the application dispatch events meanwhile, which may
    // change what is remembered; the element is held by a reference of its own.
    Ref<AtspiAccessible> rememberedFocus(qint64 pid)
    {
        std::string bus;
        Ref<AtspiAccessible> element;
        std::uint64_t order = 0;
        for (const auto &[name, focus] : m_focused) {
            if (focus.order > order && pidOf(name, focus.element.get()) == pid) {
                bus = name;
                element = addRef(focus.element.get());
                order = focus.order;
            }
        }
        if (!element)
            return nullptr;
        atspi_accessible_clear_cache(element.get());
        Ref<AtspiStateSet> states(atspi_accessible_get_state_set(element.get()));
        // A gone or silent application gives a defunct set.
        if (!states || atspi_state_set_contains(states.get(), ATSPI_STATE_DEFUNCT)) {
            const auto found = m_focused.find(bus);
            if (found != m_focused.end() && found->second.element.get() == element.get())
                m_focused.erase(found);
            return nullptr;
        }
        if (!atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING))
            return nullptr;
        return element;
    }

    // The accessible application of process `pid`, or nothing.
    Ref<AtspiAccessible> applicationOf(qint64 pid)
    {
        Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
        if (!desktop)
            return nullptr;
        const gint count = atspi_accessible_get_child_count(desktop.get(), nullptr);
        for (gint i = 0; i < count; ++i) {
            Ref<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), i, nullptr));
            if (app && pidOf(busNameOf(app.get()), app.get()) == pid)
                return app;
        }
        return nullptr;
    }

    // One question to the application for its focused element. `answered` tells whether the
    // application could search itself (so nothing found means nothing is focused).
    static Ref<AtspiAccessible> askFocused(AtspiAccessible *app, bool &answered)
    {
        answered = false;
        Ref<AtspiCollection> collection(atspi_accessible_get_collection_iface(app));
        if (!collection)
            return nullptr;
        Ref<AtspiStateSet> states(atspi_state_set_new(nullptr));
        atspi_state_set_add(states.get(), ATSPI_STATE_FOCUSED);
        Ref<AtspiMatchRule> rule(atspi_match_rule_new(states.get(), ATSPI_Collection_MATCH_ALL, nullptr,
                                                      ATSPI_Collection_MATCH_ALL, nullptr,
                                                      ATSPI_Collection_MATCH_ALL, nullptr,
                                                      ATSPI_Collection_MATCH_ALL, FALSE));
        GError *error = nullptr;
        GArray *matches = atspi_collection_get_matches(collection.get(), rule.get(),
                                                       ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, &error);
        if (error) {
            g_clear_error(&error);
            if (matches)
                g_array_free(matches, TRUE);
            return nullptr;
        }
        answered = true;
        Ref<AtspiAccessible> found;
        if (matches) {
            for (guint i = 0; i < matches->len; ++i) {
                AtspiAccessible *match = g_array_index(matches, AtspiAccessible *, i);
                if (!found && match)
                    found = addRef(match);
                if (match)
                    g_object_unref(match);
            }
            g_array_free(matches, TRUE);
        }
        return found;
    }

    // Dispatches events until an element of process `pid` gains the focus or `limits` are
    // reached; a timer on the context ends the wait at the deadline.
    bool waitForFocus(qint64 pid, const WorkLimits &limits)
    {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(limits.deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        GSource *timer = g_timeout_source_new(guint(left.count()));
        g_source_set_callback(timer, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(timer, m_context);
        // The keys are looked at between events too: once they are up, a toolkit that gives its
        // field the focus back does so at once, and one that never will is not waited for.
        GSource *tick = g_timeout_source_new(guint(m_timings.keysUpCheck.count()));
        g_source_set_callback(tick, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
        g_source_attach(tick, m_context);
        const std::uint64_t before = m_order;
        bool found = false;
        std::optional<std::chrono::steady_clock::time_point> keysUp;
        while (!limits.reached()) {
            g_main_context_iteration(m_context, TRUE);
            if (m_order != before && rememberedFocus(pid)) {
                found = true;
                break;
            }
            const auto now = std::chrono::steady_clock::now();
            if (!keysUp && !m_display.modifierHeld())
                keysUp = now;
            if (keysUp && now - *keysUp >= m_timings.focusAfterKeysUp)
                break;
        }
        g_source_destroy(tick);
        g_source_unref(tick);
        g_source_destroy(timer);
        g_source_unref(timer);
        return found;
    }

    static FocusedField describe(AtspiAccessible *object)
    {
        FocusedField field;
        AtspiObject *base = ATSPI_OBJECT(object);
        field.identity = (QString::fromUtf8(base->app ? base->app->bus_name : "") + QLatin1Char(' ')
                          + QString::fromUtf8(base->path ? base->path : ""))
                             .toStdU16String();
        GError *error = nullptr;
        const AtspiRole role = atspi_accessible_get_role(object, &error);
        if (error)
            g_clear_error(&error);
        else
            field.password = role == ATSPI_ROLE_PASSWORD_TEXT;
        // A password field's text is never read, nor one that may be one.
        if (field.password != false)
            return field;

        Ref<AtspiText> text(atspi_accessible_get_text_iface(object));
        if (!text)
            return field;
        const bool editable = hasState(object, ATSPI_STATE_EDITABLE)
            && !hasState(object, ATSPI_STATE_READ_ONLY);
        const gint length = atspi_text_get_character_count(text.get(), &error);
        if (!error && editable) {
            gchar *value = atspi_text_get_text(text.get(), 0, length, &error);
            if (!error)
                field.value = takeText(value);
            else
                g_free(value);
        }
        g_clear_error(&error);
        field.selectionCount = atspi_text_get_n_selections(text.get(), &error);
        if (error) {
            field.selectionCount = 0;
            g_clear_error(&error);
        }
        if (field.selectionCount == 1) {
            AtspiRange *range = atspi_text_get_selection(text.get(), 0, &error);
            if (range && !error) {
                field.selectionStart = range->start_offset;
                field.selectionEnd = range->end_offset;
                gchar *selected = atspi_text_get_text(text.get(), range->start_offset, range->end_offset, &error);
                if (!error)
                    field.selectionText = takeText(selected);
                else
                    g_free(selected);
            }
            g_free(range);
            if (error) {
                field.selectionCount = 0;
                g_clear_error(&error);
            }
        }
        return field;
    }

    const HostTimings m_timings;
    XDisplay m_display;
    PrimarySelectionX11 m_selection { m_display };
    GMainContext *m_context = nullptr;
    bool m_available = false;
    AtspiEventListener *m_listener = nullptr;
    // By the application's bus name.
    std::map<std::string, Focus> m_focused;
    std::map<std::string, qint64> m_pids;
    std::uint64_t m_order = 0;
};

} // namespace

std::unique_ptr<TargetAccess> makeTargetAccessX11()
{
    return std::make_unique<TargetAccessX11>();
}

} // namespace velkarion::host::x11
