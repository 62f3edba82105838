#include "desktop_access_x11.h"

#include "primary_selection_x11.h"
#include "x_display.h"

#include <atspi/atspi.h>

#include <QtGlobal>

namespace velkarion::host::x11 {

namespace {

// The largest accessibility tree walked to find the focused element; a browser with thousands
// of elements is searched only in its showing part, and not forever.
constexpr int kMaxVisited = 4000;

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

bool hasState(AtspiAccessible *object, AtspiStateType state)
{
    Ref<AtspiStateSet> states(atspi_accessible_get_state_set(object));
    return states && atspi_state_set_contains(states.get(), state);
}

// Depth first through the showing part of the tree; the focused element, or nothing.
Ref<AtspiAccessible> findFocused(AtspiAccessible *object, int &visited)
{
    if (++visited > kMaxVisited)
        return nullptr;
    if (hasState(object, ATSPI_STATE_FOCUSED))
        return Ref<AtspiAccessible>(ATSPI_ACCESSIBLE(g_object_ref(object)));
    const gint count = atspi_accessible_get_child_count(object, nullptr);
    for (gint i = 0; i < count && visited <= kMaxVisited; ++i) {
        Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(object, i, nullptr));
        if (!child || !hasState(child.get(), ATSPI_STATE_SHOWING))
            continue;
        if (Ref<AtspiAccessible> found = findFocused(child.get(), visited))
            return found;
    }
    return nullptr;
}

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
        if (atspi_init() > 1)
            return;
        atspi_set_main_context(m_context);
        Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
        m_available = desktop != nullptr;
    }

    ~TargetAccessX11() override
    {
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
    std::optional<OwnSelection> ownSelection(WindowId window, Clock::time_point deadline,
        const std::function<bool()> &abandoned) override
    {
        return m_selection.read(window, deadline, abandoned);
    }
    void watchWindow(WindowId window) override { m_selection.watch(window); }
    bool leftAloneSinceWatch(WindowId window) override { return m_selection.leftAlone(window); }

    std::optional<FocusedField> focusedField() override
    {
        if (!m_available)
            return std::nullopt;
        const qint64 pid = m_display.windowPid(m_display.activeWindow());
        if (pid <= 0)
            return std::nullopt;
        Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
        if (!desktop)
            return std::nullopt;
        const gint count = atspi_accessible_get_child_count(desktop.get(), nullptr);
        for (gint i = 0; i < count; ++i) {
            Ref<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), i, nullptr));
            if (!app || atspi_accessible_get_process_id(app.get(), nullptr) != guint(pid))
                continue;
            // Nothing remembered from an earlier look: the field may have changed since.
            atspi_accessible_clear_cache(app.get());
            int visited = 0;
            if (Ref<AtspiAccessible> focused = findFocused(app.get(), visited))
                return describe(focused.get());
        }
        return std::nullopt;
    }

private:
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

    XDisplay m_display;
    PrimarySelectionX11 m_selection { m_display };
    GMainContext *m_context = nullptr;
    bool m_available = false;
};

} // namespace

std::unique_ptr<TargetAccess> makeTargetAccessX11()
{
    return std::make_unique<TargetAccessX11>();
}

} // namespace velkarion::host::x11
