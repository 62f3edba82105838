#include "accessibility_switch.h"

#include <gio/gio.h>

namespace velkarion::host::x11 {

namespace {

constexpr const char *kService = "org.a11y.Bus";
constexpr const char *kPath = "/org/a11y/bus";
constexpr const char *kStatus = "org.a11y.Status";
constexpr const char *kProperties = "org.freedesktop.DBus.Properties";

} // namespace

bool switchAccessibilityOn(std::chrono::milliseconds callLimit)
{
    const int limit = int(callLimit.count());
    GError *error = nullptr;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    bool enabled = false;
    GVariant *reply = g_dbus_connection_call_sync(
        bus, kService, kPath, kProperties, "Get", g_variant_new("(ss)", kStatus, "IsEnabled"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, limit, nullptr, &error);
    if (reply) {
        GVariant *value = nullptr;
        g_variant_get(reply, "(v)", &value);
        enabled = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(reply);
    }
    g_clear_error(&error);
    if (!enabled) {
        reply = g_dbus_connection_call_sync(
            bus, kService, kPath, kProperties, "Set",
            g_variant_new("(ssv)", kStatus, "IsEnabled", g_variant_new_boolean(TRUE)), nullptr,
            G_DBUS_CALL_FLAGS_NONE, limit, nullptr, &error);
        enabled = reply != nullptr;
        if (reply)
            g_variant_unref(reply);
        g_clear_error(&error);
    }
    g_object_unref(bus);
    return enabled;
}

} // namespace velkarion::host::x11
