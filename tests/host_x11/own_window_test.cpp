// The host's own windows on a real desktop: a dialog of the host in front when the shortcut is
// pressed, and a maximized host window hidden by a paste and shown again.
#include "desktop_tools.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace velkarion::e2e;

namespace {

QString jsonLine(const QVariant &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray { QJsonValue::fromVariant(value) }).toJson(QJsonDocument::Compact));
}

QVariantMap jsonArgument(const QString &line, int skipWords)
{
    const QString body = line.section(QLatin1Char(' '), skipWords);
    return QJsonDocument::fromJson(body.toUtf8()).array().first().toVariant().toMap();
}

// The window manager's _NET_WM_STATE of a window: maximized both ways?
class WindowStates
{
public:
    WindowStates()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
    }
    ~WindowStates() { xcb_disconnect(m_connection); }
    WindowStates(const WindowStates &) = delete;
    WindowStates &operator=(const WindowStates &) = delete;

    bool maximized(quint32 window)
    {
        const xcb_atom_t horizontal = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        const xcb_atom_t vertical = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
            nullptr);
        bool h = false;
        bool v = false;
        if (reply && reply->type == XCB_ATOM_ATOM) {
            const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
                h = h || atoms[i] == horizontal;
                v = v || atoms[i] == vertical;
            }
        }
        std::free(reply);
        return h && v;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(qstrlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t *m_connection = nullptr;
};

class OwnWindows : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_wm = new WindowManager;
        if (!s_wm->start()) {
            delete s_wm;
            s_wm = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_wm;
        s_wm = nullptr;
    }

    void SetUp() override
    {
        if (desktop().display().isEmpty())
            GTEST_SKIP() << "no private desktop: " << desktop().error().toStdString();
        if (!s_wm)
            GTEST_SKIP() << "no window manager (package openbox)";
        QString error;
        ASSERT_TRUE(host.start(qEnvironmentVariable("HOST_DRIVER"), error)) << error.toStdString();
        const QString reply = host.ask(
            QStringLiteral("call initialize ") + jsonLine(QVariantMap {
                { QStringLiteral("excluded_apps"), QVariantList {} },
                { QStringLiteral("hotkey"), QVariantMap { { QStringLiteral("virtualKey"), 87 } } } }),
            QStringLiteral("reply initialize"));
        ASSERT_TRUE(reply.endsWith(QStringLiteral("[{\"hotkey_registered\":true}]"))) << reply.toStdString();
        ASSERT_TRUE(target.start(qEnvironmentVariable("TEXT_TARGET"), error)) << error.toStdString();
    }

    // The target's line holds a selection and is focused in the active window.
    void selectInTarget()
    {
        target.ask(QStringLiteral("set line hello big world"), QStringLiteral("ok"));
        target.ask(QStringLiteral("focus line"), QStringLiteral("ok"));
        target.ask(QStringLiteral("select line 6 9"), QStringLiteral("ok"));
        ASSERT_TRUE(eventually([&] {
            return target.focused(QStringLiteral("line")) && keyboard.activeWindow() == target.window;
        })) << "the target never became active";
    }

    // The host's dialog, in front.
    void dialogInFront()
    {
        const QString line = host.ask(QStringLiteral("dialog"), QStringLiteral("dialog "));
        const quint32 dialog = line.section(QLatin1Char(' '), 1).toUInt();
        ASSERT_NE(dialog, 0u);
        ASSERT_TRUE(eventually([&] { return keyboard.activeWindow() == dialog; })) << "the dialog never came to the front";
    }

    // The next call the host makes to the application after the shortcut.
    std::pair<QString, QVariantMap> pressShortcut()
    {
        keyboard.chord({ XK_Alt_L, XK_Shift_L, XK_w });
        const QString line = host.waitFor(QStringLiteral("app "));
        return { line.section(QLatin1Char(' '), 1, 1), jsonArgument(line, 2) };
    }

    static WindowManager *s_wm;
    Keyboard keyboard;
    LineProcess host;
    TextTarget target;
};

WindowManager *OwnWindows::s_wm = nullptr;

} // namespace

TEST_F(OwnWindows, TheShortcutWithTheHostsDialogInFrontNeverCapturesTheHost)
{
    // Nothing captured yet: the host only comes forward. Had it read its own dialog, that
    // capture (or its failure) would be the first call below.
    ASSERT_NO_FATAL_FAILURE(dialogInFront());
    keyboard.chord({ XK_Alt_L, XK_Shift_L, XK_w });
    ASSERT_TRUE(eventually([&] { return keyboard.activeWindow() == host.window; })) << "the host did not come forward";
    ASSERT_NO_FATAL_FAILURE(selectInTarget());
    auto [method, argument] = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture")) << jsonLine(argument).toStdString();
    EXPECT_EQ(argument.value(QStringLiteral("app_id")).toString(), QStringLiteral("text-target"));
    EXPECT_EQ(argument.value(QStringLiteral("text")).toString(), QStringLiteral("big"));

    // With an earlier source, which is not in front: that source is asked for, and refused.
    ASSERT_NO_FATAL_FAILURE(dialogInFront());
    std::tie(method, argument) = pressShortcut();
    EXPECT_EQ(method, QStringLiteral("error")) << jsonLine(argument).toStdString();
    EXPECT_EQ(argument.value(QStringLiteral("message")).toString(), QStringLiteral("Could not safely capture the source app"));
}

TEST_F(OwnWindows, AMaximizedWindowHiddenByAPasteComesBackMaximized)
{
    WindowStates states;
    host.ask(QStringLiteral("maximize"), QStringLiteral("maximize"));
    ASSERT_TRUE(eventually([&] { return states.maximized(host.window); })) << "the window manager did not maximize the host";

    ASSERT_NO_FATAL_FAILURE(selectInTarget());
    auto [method, argument] = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture"));
    host.send(QStringLiteral("call paste ") + jsonLine(QVariantMap {
                  { QStringLiteral("text"), QStringLiteral("large") },
                  { QStringLiteral("token"), argument.value(QStringLiteral("token")) } }));
    EXPECT_TRUE(host.waitFor(QStringLiteral("reply paste")).endsWith(QStringLiteral("[\"pasted\"]")));
    ASSERT_TRUE(eventually([&] { return keyboard.wmState(host.window) == 3; })) << "the paste did not minimize the host";

    // The next capture shows the window again, as the application asks after every capture.
    target.ask(QStringLiteral("select line 0 5"), QStringLiteral("ok"));
    std::tie(method, argument) = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture"));
    EXPECT_EQ(argument.value(QStringLiteral("text")).toString(), QStringLiteral("hello"));
    EXPECT_TRUE(host.ask(QStringLiteral("call show"), QStringLiteral("reply show")).startsWith(QStringLiteral("reply show ok")));
    EXPECT_TRUE(eventually([&] { return keyboard.wmState(host.window) == 1 && keyboard.activeWindow() == host.window; }))
        << "the host did not come back";
    EXPECT_TRUE(states.maximized(host.window));
}
