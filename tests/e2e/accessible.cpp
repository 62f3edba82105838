#include "accessible.h"

#include <atspi/atspi.h>

#include <QTest>

namespace velkarion::e2e {

namespace {

// Reads a string result and frees both it and any error.
QString take(gchar *value, GError *error)
{
    QString result;
    if (!error && value)
        result = QString::fromUtf8(value);
    g_free(value);
    if (error)
        g_error_free(error);
    return result;
}

} // namespace

Accessible::~Accessible()
{
    if (m_object)
        g_object_unref(m_object);
}

Accessible::Accessible(const Accessible &other)
    : m_object(other.m_object ? ATSPI_ACCESSIBLE(g_object_ref(other.m_object)) : nullptr)
{
}

Accessible &Accessible::operator=(const Accessible &other)
{
    if (this != &other) {
        Accessible copy(other);
        std::swap(m_object, copy.m_object);
    }
    return *this;
}

void Accessible::initialize()
{
    atspi_init();
    // Generous limits: the application answers from its UI thread on a busy machine.
    atspi_set_timeout(10000, 30000);
}

Accessible Accessible::waitForApplicationOf(qint64 pid, int timeoutMs)
{
    Accessible found;
    const bool appeared = QTest::qWaitFor([&] {
        found = applicationOf(pid);
        return found.isValid();
    }, timeoutMs);
    return appeared ? found : Accessible();
}

Accessible Accessible::applicationOf(qint64 pid)
{
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return {};
    atspi_accessible_clear_cache(desktop);
    Accessible found;
    GError *error = nullptr;
    const gint count = atspi_accessible_get_child_count(desktop, &error);
    if (error) {
        g_error_free(error);
        error = nullptr;
    }
    for (gint i = 0; i < count && !found.isValid(); ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, &error);
        const bool ours = !error && app && atspi_accessible_get_process_id(app, &error) == guint(pid)
            && !error;
        if (error) {
            g_error_free(error);
            error = nullptr;
        }
        if (ours) {
            // The tree changes all the time while the test watches it.
            atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
            found = Accessible(app);
        } else if (app) {
            g_object_unref(app);
        }
    }
    g_object_unref(desktop);
    return found;
}

QString Accessible::name() const
{
    if (!m_object)
        return {};
    GError *error = nullptr;
    gchar *value = atspi_accessible_get_name(m_object, &error);
    return take(value, error);
}

QString Accessible::role() const
{
    if (!m_object)
        return {};
    GError *error = nullptr;
    gchar *value = atspi_accessible_get_role_name(m_object, &error);
    return take(value, error);
}

bool Accessible::has(State state) const
{
    if (!m_object)
        return false;
    AtspiStateSet *set = atspi_accessible_get_state_set(m_object);
    if (!set)
        return false;
    AtspiStateType type = ATSPI_STATE_SHOWING;
    switch (state) {
    case State::Editable:
        type = ATSPI_STATE_EDITABLE;
        break;
    case State::Enabled:
        type = ATSPI_STATE_ENABLED;
        break;
    case State::Focused:
        type = ATSPI_STATE_FOCUSED;
        break;
    case State::Showing:
        break;
    }
    const bool result = atspi_state_set_contains(set, type);
    g_object_unref(set);
    return result;
}

QString Accessible::text() const
{
    if (!m_object)
        return {};
    AtspiText *text = atspi_accessible_get_text_iface(m_object);
    if (!text)
        return {};
    GError *error = nullptr;
    gchar *value = atspi_text_get_text(text, 0, -1, &error);
    g_object_unref(text);
    return take(value, error);
}

QRect Accessible::screenRect() const
{
    if (!m_object)
        return {};
    AtspiComponent *component = atspi_accessible_get_component_iface(m_object);
    if (!component)
        return {};
    GError *error = nullptr;
    AtspiRect *rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
    g_object_unref(component);
    QRect result;
    if (!error && rect)
        result = QRect(rect->x, rect->y, rect->width, rect->height);
    g_free(rect);
    if (error)
        g_error_free(error);
    return result;
}

QList<Accessible> Accessible::children() const
{
    QList<Accessible> result;
    if (!m_object)
        return result;
    GError *error = nullptr;
    const gint count = atspi_accessible_get_child_count(m_object, &error);
    for (gint i = 0; !error && i < count; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(m_object, i, &error);
        if (!error && child)
            result << Accessible(child);
    }
    if (error)
        g_error_free(error);
    return result;
}

Accessible Accessible::find(const std::function<bool(const Accessible &)> &match) const
{
    for (const Accessible &child : children()) {
        if (match(child))
            return child;
        if (Accessible below = child.find(match); below.isValid())
            return below;
    }
    return {};
}

bool Accessible::doAction(const QString &action) const
{
    if (!m_object)
        return false;
    AtspiAction *actions = atspi_accessible_get_action_iface(m_object);
    if (!actions)
        return false;
    bool done = false;
    GError *error = nullptr;
    const gint count = atspi_action_get_n_actions(actions, &error);
    for (gint i = 0; !error && i < count && !done; ++i) {
        gchar *name = atspi_action_get_action_name(actions, i, &error);
        if (take(name, nullptr) == action && !error)
            done = atspi_action_do_action(actions, i, &error) && !error;
    }
    if (error)
        g_error_free(error);
    g_object_unref(actions);
    return done;
}

} // namespace velkarion::e2e
