#include "ui/card_frame.h"
#include "ui/system_color_scheme.h"
#include "ui/theme.h"
#include "ui/theme_controller.h"

#include "test_support.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace velkarion;
using namespace velkarion::ui;

namespace {

QString rgb(const QColor &color) { return color.name(QColor::HexRgb).toUpper(); }

// The settings portal as a desktop session offers it, on a private bus.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint colorScheme = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        if (nameSpace != QLatin1String("org.freedesktop.appearance")
            || key != QLatin1String("color-scheme"))
            return QDBusVariant(QVariant());
        // The portal's Read wraps the value twice.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
    }

public:
    void change(const QString &busName, uint value)
    {
        colorScheme = value;
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(value));
        QDBusConnection(busName).send(signal);
    }
};

// A private session bus with the fake portal on it, and a second connection for the code
// under test.
class PrivateBus
{
public:
    PrivateBus()
    {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted() || !QTest::qWaitFor([this] { return daemon.canReadLine(); }))
            return;
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        QDBusConnection portalBus = QDBusConnection::connectToBus(address, kPortal);
        portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
        portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                 QDBusConnection::ExportAllSlots);
        QDBusConnection::connectToBus(address, kClient);
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(kClient);
        QDBusConnection::disconnectFromBus(kPortal);
        daemon.kill();
        daemon.waitForFinished();
    }
    bool ok() const { return QDBusConnection(kClient).isConnected(); }

    static inline const QString kPortal = QStringLiteral("fake-portal");
    static inline const QString kClient = QStringLiteral("theme-client");
    QProcess daemon;
    QString address;
    FakePortal portal;
};

} // namespace

TEST(Theme, SchemesHoldEveryRole)
{
    const struct
    {
        const char *role;
        QColor ColorScheme::*member;
        const char *light;
        const char *dark;
    } roles[] = {
        {"primary", &ColorScheme::primary, "#E11D48", "#E11D48"},
        {"on primary", &ColorScheme::onPrimary, "#FFFFFF", "#FFFFFF"},
        {"secondary container", &ColorScheme::secondaryContainer, "#FFF1F2", "#43151D"},
        {"on secondary container", &ColorScheme::onSecondaryContainer, "#1C1917", "#F2EDE6"},
        {"error", &ColorScheme::error, "#B91C1C", "#F08A8A"},
        {"on error", &ColorScheme::onError, "#FFFFFF", "#161311"},
        {"error container", &ColorScheme::errorContainer, "#F6DCDC", "#3A2E2E"},
        {"on error container", &ColorScheme::onErrorContainer, "#7A1F1F", "#F3C4C4"},
        {"surface", &ColorScheme::surface, "#FAF7F2", "#161311"},
        {"on surface", &ColorScheme::onSurface, "#1C1917", "#F2EDE6"},
        {"container lowest", &ColorScheme::containerLowest, "#FFFFFF", "#161311"},
        {"container low", &ColorScheme::containerLow, "#FAF7F2", "#221E1A"},
        {"container high", &ColorScheme::containerHigh, "#F1ECE4", "#221E1A"},
        {"secondary text", &ColorScheme::secondaryText, "#6B6560", "#A8A29E"},
        {"outline", &ColorScheme::outline, "#C9C2B8", "#57534E"},
        {"outline variant", &ColorScheme::outlineVariant, "#E7E2DB", nullptr},
        {"card accent", &ColorScheme::cardAccent, "#F0A0AE", "#71182A"},
        {"text-field fill", &ColorScheme::textFieldFill, "#FFFFFF", "#221E1A"},
    };
    for (const auto &r : roles) {
        EXPECT_EQ(rgb(lightScheme().*r.member), QLatin1String(r.light)) << r.role;
        if (r.dark) {
            EXPECT_EQ(rgb(darkScheme().*r.member), QLatin1String(r.dark)) << r.role;
        }
    }
    // The dark outline variant is a dark warm grey: darker than the outline, red above blue.
    const QColor variant = darkScheme().outlineVariant;
    EXPECT_LT(variant.lightness(), darkScheme().outline.lightness());
    EXPECT_GT(variant.red(), variant.blue());
    EXPECT_EQ(lightScheme().surfaceTint.alpha(), 0);
    EXPECT_EQ(darkScheme().surfaceTint.alpha(), 0);
}

TEST(Theme, StateColorsFollowTheScheme)
{
    const StateColors light = Theme::light().states();
    const StateColors dark = Theme::dark().states();
    // A selected chip is filled with the accent on light, with the container on dark.
    EXPECT_EQ(rgb(light.selectedChipFill), QStringLiteral("#E11D48"));
    EXPECT_EQ(rgb(light.selectedChipLabel), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(rgb(dark.selectedChipFill), QStringLiteral("#43151D"));
    EXPECT_EQ(rgb(dark.selectedChipLabel), QStringLiteral("#F2EDE6"));
    EXPECT_EQ(rgb(dark.selectedChipBorder), QStringLiteral("#E11D48"));
    EXPECT_EQ(rgb(light.unselectedChipBorder), QStringLiteral("#C9C2B8"));
    EXPECT_EQ(rgb(dark.segmentUnselectedFill), QStringLiteral("#221E1A"));
    EXPECT_EQ(rgb(light.segmentDisabledText), QStringLiteral("#C9C2B8"));

    // Overlays: 8 % of white over the accent, 12 % when a filled button is pressed.
    EXPECT_EQ(light.selectedChipActive, overlay(QColor(0xE1, 0x1D, 0x48), Qt::white, 0.08));
    EXPECT_EQ(light.filledButtonPressed, QColor(0xE5, 0x38, 0x5E));
    EXPECT_EQ(overlay(QColor(0, 0, 0), QColor(200, 100, 50), 0.5), QColor(100, 50, 25));

    EXPECT_EQ(rgb(light.textSelection), QStringLiteral("#E11D48"));
    EXPECT_EQ(light.textSelection.alpha(), qRound(0.22 * 255));
    EXPECT_EQ(dark.textButtonDisabled.alpha(), qRound(0.38 * 255));
    EXPECT_EQ(rgb(dark.fieldError), QStringLiteral("#F08A8A"));

    EXPECT_EQ(Theme::light().palette().color(QPalette::Window), lightScheme().surface);
    EXPECT_EQ(Theme::dark().palette().color(QPalette::Base), darkScheme().textFieldFill);
    EXPECT_TRUE(Theme::dark().styleSheet().contains(QStringLiteral("#43151d")));
    EXPECT_FALSE(Theme::dark().styleSheet().contains(u'@'));
}

TEST(Theme, ModePreferenceParsing)
{
    EXPECT_EQ(parseThemeMode(QStringLiteral("light")), ThemeMode::Light);
    EXPECT_EQ(parseThemeMode(QStringLiteral("dark")), ThemeMode::Dark);
    for (const auto &other : {std::optional<QString>(QStringLiteral("system")),
                              std::optional<QString>(QStringLiteral("Dark")),
                              std::optional<QString>(QString()), std::optional<QString>()})
        EXPECT_EQ(parseThemeMode(other), ThemeMode::System);
    EXPECT_EQ(themeModeKey(ThemeMode::Dark), QStringLiteral("dark"));
    EXPECT_EQ(themeModeKey(ThemeMode::System), QStringLiteral("system"));
}

TEST(Theme, ProductMarkGeometry)
{
    constexpr int size = 200;
    const QImage image = productMarkPixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor primary = lightScheme().primary;
    const auto at = [&image](int x, int y) { return image.pixelColor(x, y); };

    // Corners rounded by 45 px (22.5 %): outside the arc is empty, just inside it is the accent.
    EXPECT_EQ(at(1, 1).alpha(), 0);
    EXPECT_EQ(at(12, 12).alpha(), 0);
    EXPECT_EQ(at(size - 13, size - 13).alpha(), 0);
    EXPECT_EQ(at(20, 20), primary);
    EXPECT_EQ(at(size / 2, 1), primary);

    // The glyph is white and stays inside the 28 px (14 %) inset, reaching it on each side.
    int left = size, top = size, right = -1, bottom = -1;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QColor c = at(x, y);
            if (c.red() > 250 && c.green() > 250 && c.blue() > 250) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    const int inset = qRound(size * kProductMarkInsetRatio);
    EXPECT_GE(left, inset);
    EXPECT_GE(top, inset);
    EXPECT_LE(right, size - inset);
    EXPECT_LE(bottom, size - inset);
    EXPECT_LE(left, inset + 2);
    EXPECT_LE(top, inset + 2);
    EXPECT_GE(right, size - inset - 3);
    EXPECT_GE(bottom, size - inset - 3);

    EXPECT_FALSE(productMarkIcon().isNull());
    EXPECT_FALSE(productMarkIcon().pixmap(32).isNull());
}

TEST(Theme, ModeSwitchAppliesAtOnceAndFades)
{
    auto *system = new SystemColorScheme(QStringLiteral("no-such-connection"), nullptr);
    ThemeController controller(system);
    controller.setMode(ThemeMode::Light);
    QWidget window;
    window.resize(200, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    if (controller.runningTransitions() > 0) {
        QSignalSpy settled(&controller, &ThemeController::transitionFinished);
        ASSERT_TRUE(settled.wait(2000));
    }

    QSignalSpy finished(&controller, &ThemeController::transitionFinished);
    controller.setMode(ThemeMode::Dark);
    EXPECT_TRUE(controller.isDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), darkScheme().surface);
    EXPECT_EQ(&Theme::current(), &Theme::dark());
    EXPECT_EQ(controller.runningTransitions(), 1);
    ASSERT_TRUE(finished.wait(2000));
    EXPECT_EQ(controller.runningTransitions(), 0);

    // The same mode again changes nothing and starts no fade.
    controller.setMode(ThemeMode::Dark);
    EXPECT_EQ(controller.runningTransitions(), 0);
    controller.setMode(ThemeMode::Light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), lightScheme().surface);
    ASSERT_TRUE(finished.wait(2000));
}

TEST(Theme, SystemModeFollowsThePortal)
{
    PrivateBus bus;
    if (!bus.ok())
        GTEST_SKIP() << "dbus-daemon could not start a private bus";
    bus.portal.colorScheme = 1; // prefer dark
    auto *system = new SystemColorScheme(PrivateBus::kClient, nullptr);
    QSignalSpy queried(system, &SystemColorScheme::portalQueried);
    ThemeController controller(system);
    ASSERT_TRUE(queried.wait(5000));
    EXPECT_EQ(system->portalPreference(), SystemColorScheme::Preference::Dark);
    EXPECT_TRUE(controller.isDark());

    QSignalSpy changed(&controller, &ThemeController::themeChanged);
    bus.portal.change(PrivateBus::kPortal, 2); // prefer light
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_FALSE(controller.isDark());

    // An explicit mode is not moved by the desktop.
    controller.setMode(ThemeMode::Dark);
    changed.clear();
    bus.portal.change(PrivateBus::kPortal, 2);
    bus.portal.change(PrivateBus::kPortal, 1);
    QSignalSpy systemChanged(system, &SystemColorScheme::changed);
    ASSERT_TRUE(systemChanged.wait(5000));
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(controller.isDark());
}

TEST(Theme, WithoutAPortalThePaletteDecides)
{
    // A bus with no portal on it: the question fails and the start-up palette stands.
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"),
                                                 QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted() || !QTest::qWaitFor([&] { return daemon.canReadLine(); }))
        GTEST_SKIP() << "dbus-daemon could not start a private bus";
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    QDBusConnection::connectToBus(address, QStringLiteral("empty-bus"));

    QApplication::setPalette(Theme::dark().palette());
    SystemColorScheme darkDesktop(QStringLiteral("empty-bus"), nullptr);
    QSignalSpy queried(&darkDesktop, &SystemColorScheme::portalQueried);
    ASSERT_TRUE(queried.wait(5000));
    EXPECT_FALSE(darkDesktop.portalPreference().has_value());
    EXPECT_TRUE(darkDesktop.isDark());

    QApplication::setPalette(Theme::light().palette());
    SystemColorScheme lightDesktop(QStringLiteral("no-such-connection"), nullptr);
    EXPECT_FALSE(lightDesktop.isDark());

    QDBusConnection::disconnectFromBus(QStringLiteral("empty-bus"));
    daemon.kill();
    daemon.waitForFinished();
}

#include "theme_test.moc"
