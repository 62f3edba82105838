#include "core/hotkey_reader.h"
#include "desktop/desktop_bridge.h"
#include "desktop/shortcut.h"

#include "recording_desktop_host.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QSet>

using namespace velkarion;
using namespace velkarion::desktop;
using namespace velkarion::test;
using Host = RecordingDesktopHost;

// The display names the combination the host registers for the same map (missing or
// non-boolean Alt and Shift count as held, Ctrl and Win as not; a key that is not an integer is
// Space), so Settings never shows a shortcut other than the active one.
TEST(Shortcut, DisplayStringsNameWhatTheHostRegisters)
{
    const std::pair<QVariantMap, const char *> cases[] = {
        { defaultHotkeySpec(), "Alt+Shift+W" },
        { {}, "Alt+Shift+Space" },
        { variantMap({ { "control", true }, { "option", true }, { "shift", true }, { "command", true }, { "virtualKey", 65 } }),
          "Ctrl+Alt+Shift+Win+A" },
        { variantMap({ { "control", 1 }, { "shift", QStringLiteral("true") }, { "virtualKey", 123 } }), "Alt+Shift+F12" },
        { variantMap({ { "option", false }, { "virtualKey", 65 } }), "Shift+A" },
        { variantMap({ { "option", false }, { "shift", false }, { "control", true }, { "virtualKey", 37 } }), "Ctrl+#37" },
        { variantMap({ { "option", false }, { "shift", false }, { "command", true }, { "virtualKey", 48 } }), "Win+0" },
        { variantMap({ { "option", true }, { "shift", false }, { "virtualKey", QStringLiteral("87") } }), "Alt+Space" },
        { variantMap({ { "option", true }, { "shift", false }, { "virtualKey", 87.0 } }), "Alt+Space" },
        { variantMap({ { "option", true }, { "shift", false }, { "virtualKey", qint64(87) } }), "Alt+W" },
    };
    for (const auto &[s, text] : cases)
        EXPECT_EQ(hotkeyDisplayString(s), QString::fromUtf8(text)) << text;
}

TEST(Shortcut, RecorderReadsTableKeysWithAModifierOnly)
{
    const RecordedKey f5 = recordKey(Qt::Key_F5, true, true, false, false);
    ASSERT_EQ(f5.kind, RecordedKey::Kind::Spec);
    EXPECT_EQ(f5.spec, variantMap({ { "keyCode", 96 }, { "virtualKey", 116 }, { "control", true }, { "option", true },
                              { "command", false }, { "shift", false } }));
    EXPECT_EQ(hotkeyDisplayString(f5.spec), QStringLiteral("Ctrl+Alt+F5"));
    EXPECT_EQ(recordKey(Qt::Key_W, false, false, false, false).kind, RecordedKey::Kind::NeedsModifier);
    EXPECT_EQ(recordKey(Qt::Key_Left, true, false, false, false).kind, RecordedKey::Kind::Ignored);
    EXPECT_EQ(recordKey(Qt::Key_Z, false, false, true, false).spec.value(QStringLiteral("keyCode")), QVariant(6));
    EXPECT_EQ(recordKey(Qt::Key_9, false, false, false, true).spec.value(QStringLiteral("keyCode")), QVariant(25));
}

// Qt names the typed symbol ('!' for Shift+1 on a US layout, '&' for the unshifted 1 key of a
// French one, a Cyrillic letter on a Russian one); the key's own symbols name the table key the
// host grabs (X key symbols, or the Windows virtual key).
TEST(Shortcut, RecorderFindsTheKeyUnderTheTypedSymbol)
{
    const struct
    {
        int qtKey;
        QList<quint32> symbols;
        bool control;
        bool shift;
        const char *display; // empty: ignored
    } cases[] = {
        { Qt::Key_Exclam, { 0x31, 0x21 }, false, true, "Shift+1" }, // X: 1 and ! on the key
        { Qt::Key_ParenRight, { 0x30 }, true, true, "Ctrl+Shift+0" }, // Windows: VK '0'
        { Qt::Key_Ampersand, { 0x26, 0x31 }, true, false, "Ctrl+1" }, // French 1 key
        { 0x0424, { 0x6c6, 0x6e6, 0x61, 0x41 }, true, false, "Ctrl+A" }, // Russian A key, Latin second group
        { Qt::Key_W, { 0x31 }, true, false, "Ctrl+W" }, // Qt's own key comes first
        { Qt::Key_Exclam, {}, false, true, "" },
        { Qt::Key_Left, { 0xff51 }, true, false, "" },
        { Qt::Key_Asterisk, { 0x6a }, true, false, "" }, // Windows keypad *, not J
        { Qt::Key_Asterisk, { 0xffaa }, true, false, "" }, // X keypad *
    };
    for (const auto &c : cases) {
        const RecordedKey recorded = recordKey(c.qtKey, c.control, false, false, c.shift, c.symbols);
        if (*c.display == 0) {
            EXPECT_EQ(recorded.kind, RecordedKey::Kind::Ignored) << c.qtKey;
            continue;
        }
        ASSERT_EQ(recorded.kind, RecordedKey::Kind::Spec) << c.display;
        EXPECT_EQ(hotkeyDisplayString(recorded.spec), QLatin1String(c.display));
    }
    const RecordedKey shiftOne = recordKey(Qt::Key_Exclam, false, false, false, true, { 0x31, 0x21 });
    EXPECT_EQ(shiftOne.spec, variantMap({ { "keyCode", 18 }, { "virtualKey", 49 }, { "control", false }, { "option", false },
                                    { "command", false }, { "shift", true } }));
}

// Every main key Qt can report, through the recorder, the configuration file and back to what
// the host registers and what Settings shows.
TEST(Shortcut, EveryTableKeyRoundTripsFromThePressToTheHost)
{
    QList<std::pair<int, QString>> keys { { Qt::Key_Space, QStringLiteral("Space") } };
    for (int i = 0; i < 26; ++i)
        keys.append({ Qt::Key_A + i, QString(QChar(u'A' + i)) });
    for (int i = 0; i < 10; ++i)
        keys.append({ Qt::Key_0 + i, QString::number(i) });
    for (int i = 0; i < 12; ++i)
        keys.append({ Qt::Key_F1 + i, QStringLiteral("F%1").arg(i + 1) });
    ASSERT_EQ(qsizetype(core::kShortcutKeys.size()), keys.size());

    QSet<int> virtualKeys;
    for (const auto &[qtKey, label] : keys) {
        SCOPED_TRACE(label.toStdString());
        const RecordedKey recorded = recordKey(qtKey, true, false, false, true);
        ASSERT_EQ(recorded.kind, RecordedKey::Kind::Spec);
        const QVariantMap fromFile = hotkeySpecFromJson(hotkeySpecToJson(recorded.spec));
        EXPECT_EQ(fromFile, recorded.spec);
        const core::HotkeySpec registered = core::readHotkeySpec(fromFile);
        EXPECT_EQ(registered, (core::HotkeySpec { true, false, true, false, registered.virtualKey }));
        const core::ShortcutKey *key = core::shortcutKeyForVirtualKey(registered.virtualKey);
        ASSERT_TRUE(key);
        EXPECT_EQ(fromFile.value(QStringLiteral("keyCode")), QVariant(key->keyCode));
        EXPECT_EQ(hotkeyDisplayString(fromFile), QStringLiteral("Ctrl+Shift+") + label);
        virtualKeys.insert(registered.virtualKey);
    }
    EXPECT_EQ(virtualKeys.size(), keys.size());
}

TEST(Shortcut, ConfigurationValuesKeepTheirTypes)
{
    const core::Json json = core::Json::parse(R"({"keyCode": 13, "virtualKey": 87, "control": false, "option": true, "command": false, "shift": true})");
    const QVariantMap map = hotkeySpecFromJson(json);
    EXPECT_EQ(map, defaultHotkeySpec());
    EXPECT_EQ(map.value(QStringLiteral("virtualKey")).typeId(), QMetaType::Int);
    EXPECT_EQ(hotkeySpecToJson(map).dump(), json.dump());
}

TEST(Shortcut, ARefusedOrFailedChangeRegistersThePreviousOneAgain)
{
    Host host;
    DesktopBridge bridge(host);
    ShortcutChanger changer(bridge, [] { return QStringList { QStringLiteral("keepassxc") }; });
    const QVariantMap old = defaultHotkeySpec();
    const QVariantMap wanted = recordKey(Qt::Key_F5, true, true, false, false).spec;

    host.replies[QStringLiteral("initialize")] = core::ChannelReply::success(QVariantMap { { QStringLiteral("hotkey_registered"), false } });
    EXPECT_FALSE(runTask(changer.change(wanted, old)));
    ASSERT_EQ(host.calls.size(), 2);
    EXPECT_EQ(host.calls[0].argument.toMap().value(QStringLiteral("hotkey")), QVariant(wanted));
    EXPECT_EQ(host.calls[0].argument.toMap().value(QStringLiteral("excluded_apps")), QVariant(QStringList { QStringLiteral("keepassxc") }));
    EXPECT_EQ(host.calls[1].argument.toMap().value(QStringLiteral("hotkey")), QVariant(old));

    host.calls.clear();
    EXPECT_FALSE(runTask(changer.change(wanted, std::nullopt)));
    EXPECT_EQ(host.calls.size(), 1);

    host.calls.clear();
    host.replies[QStringLiteral("initialize")] = core::ChannelReply::success(QVariantMap());
    EXPECT_TRUE(runTask(changer.change(wanted, old)));
    EXPECT_EQ(host.calls.size(), 1);

    host.calls.clear();
    host.replies[QStringLiteral("initialize")] = core::ChannelReply::error(QStringLiteral("x"), QStringLiteral("host gone"));
    EXPECT_THROW(runTask(changer.change(wanted, old)), DesktopError);
    EXPECT_EQ(host.calls.size(), 2);
}

TEST(Shortcut, ChangesRunOneAfterAnother)
{
    Host host;
    DesktopBridge bridge(host);
    ShortcutChanger changer(bridge, {});
    host.held << QStringLiteral("initialize");
    const QVariantMap a = recordKey(Qt::Key_A, true, false, false, false).spec;
    const QVariantMap b = recordKey(Qt::Key_B, true, false, false, false).spec;
    std::optional<bool> first;
    std::optional<bool> second;
    auto runFirst = [&]() -> QCoro::Task<void> { first = co_await changer.change(a, std::nullopt); };
    auto runSecond = [&]() -> QCoro::Task<void> { second = co_await changer.change(b, std::nullopt); };
    auto one = runFirst();
    auto two = runSecond();
    QCoreApplication::processEvents();
    // The second waits until the first has its answer.
    ASSERT_EQ(host.calls.size(), 1);
    host.answer(core::ChannelReply::success(QVariantMap { { QStringLiteral("hotkey_registered"), true } }));
    for (int i = 0; i < 10 && host.calls.size() < 2; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(host.calls.size(), 2);
    EXPECT_EQ(host.calls[1].argument.toMap().value(QStringLiteral("hotkey")), QVariant(b));
    host.answer(core::ChannelReply::success(QVariantMap { { QStringLiteral("hotkey_registered"), false } }));
    for (int i = 0; i < 10 && !second; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(first, true);
    EXPECT_EQ(second, false);
}
