#include "desktop/shortcut.h"

#include "core/latch.h"
#include "desktop/desktop_bridge.h"

#include <Qt>

#include <cstdint>

namespace velkarion::desktop {

const QList<ShortcutKey> &shortcutKeys()
{
    static const QList<ShortcutKey> keys = [] {
        QList<ShortcutKey> table;
        table.append({ Qt::Key_Space, QStringLiteral("Space"), 32, 49 });
        const int letterCodes[] = { 0, 11, 8, 2, 14, 3, 5, 4, 34, 38, 40, 37, 46,
                                    45, 31, 35, 12, 15, 1, 17, 32, 9, 13, 7, 16, 6 };
        for (int i = 0; i < 26; ++i)
            table.append({ Qt::Key_A + i, QString(QChar(u'A' + i)), 65 + i, letterCodes[i] });
        const int digitCodes[] = { 29, 18, 19, 20, 21, 23, 22, 26, 28, 25 };
        for (int i = 0; i < 10; ++i)
            table.append({ Qt::Key_0 + i, QString(QChar(u'0' + i)), 48 + i, digitCodes[i] });
        const int functionCodes[] = { 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111 };
        for (int i = 0; i < 12; ++i)
            table.append({ Qt::Key_F1 + i, QStringLiteral("F%1").arg(i + 1), 112 + i, functionCodes[i] });
        return table;
    }();
    return keys;
}

const ShortcutKey *shortcutKeyForQtKey(int qtKey)
{
    for (const ShortcutKey &key : shortcutKeys()) {
        if (key.qtKey == qtKey)
            return &key;
    }
    return nullptr;
}

const ShortcutKey *shortcutKeyForVirtualKey(int virtualKey)
{
    for (const ShortcutKey &key : shortcutKeys()) {
        if (key.virtualKey == virtualKey)
            return &key;
    }
    return nullptr;
}

const ShortcutKey *shortcutKeyForPress(int qtKey, const QList<quint32> &keySymbols)
{
    if (const ShortcutKey *key = shortcutKeyForQtKey(qtKey))
        return key;
    for (const quint32 symbol : keySymbols) {
        if (symbol >= '0' && symbol <= '9')
            return shortcutKeyForQtKey(Qt::Key_0 + int(symbol - '0'));
        // Capitals only: lower-case codes are other keys in the Windows numbering (the keypad's
        // operators), and an X letter key lists its capital too.
        if (symbol >= 'A' && symbol <= 'Z')
            return shortcutKeyForQtKey(Qt::Key_A + int(symbol - 'A'));
    }
    return nullptr;
}

QVariantMap defaultHotkeySpec()
{
    return { { QStringLiteral("keyCode"), 13 },     { QStringLiteral("virtualKey"), 87 },
             { QStringLiteral("control"), false },  { QStringLiteral("option"), true },
             { QStringLiteral("command"), false },  { QStringLiteral("shift"), true } };
}

QVariantMap hotkeySpecFromJson(const core::Json &hotkey)
{
    QVariantMap spec;
    if (!hotkey.is_object())
        return spec;
    for (const auto &[key, value] : hotkey.items()) {
        const QString name = QString::fromStdString(key);
        if (value.is_boolean())
            spec.insert(name, value.get<bool>());
        else if (value.is_number_integer()) {
            const auto number = value.get<std::int64_t>();
            if (number >= INT32_MIN && number <= INT32_MAX)
                spec.insert(name, int(number));
            else
                spec.insert(name, qint64(number));
        } else if (value.is_number_float())
            spec.insert(name, value.get<double>());
        else if (value.is_string())
            spec.insert(name, QString::fromStdString(value.get<std::string>()));
    }
    return spec;
}

core::Json hotkeySpecToJson(const QVariantMap &spec)
{
    // The order the configuration writes a shortcut in.
    static const char *const order[] = { "keyCode", "virtualKey", "control", "option", "command", "shift" };
    core::Json json = core::Json::object();
    const auto put = [&](const QString &key, const QVariant &value) {
        const std::string name = key.toStdString();
        switch (value.typeId()) {
        case QMetaType::Bool: json[name] = value.toBool(); break;
        case QMetaType::Int: case QMetaType::LongLong: json[name] = value.toLongLong(); break;
        case QMetaType::Double: json[name] = value.toDouble(); break;
        default: json[name] = value.toString().toStdString(); break;
        }
    };
    for (const char *key : order) {
        if (spec.contains(QLatin1String(key)))
            put(QLatin1String(key), spec.value(QLatin1String(key)));
    }
    for (auto it = spec.cbegin(); it != spec.cend(); ++it) {
        if (!json.contains(it.key().toStdString()))
            put(it.key(), it.value());
    }
    return json;
}

QString hotkeyDisplayString(const QVariantMap &spec)
{
    // Read as the host registers it: Alt and Shift unless the boolean false, Ctrl and Win only
    // when the boolean true, Space unless `virtualKey` is a 32-bit integer. So a configuration
    // without a shortcut shows the Alt+Shift+Space that is really active.
    const auto flag = [&](const char *key, bool fallback) {
        const QVariant value = spec.value(QLatin1String(key));
        return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
    };
    QStringList parts;
    if (flag("control", false))
        parts << QStringLiteral("Ctrl");
    if (flag("option", true))
        parts << QStringLiteral("Alt");
    if (flag("shift", true))
        parts << QStringLiteral("Shift");
    if (flag("command", false))
        parts << QStringLiteral("Win");
    const QVariant key = spec.value(QStringLiteral("virtualKey"));
    int virtualKey = 32;
    if (key.typeId() == QMetaType::Int)
        virtualKey = key.toInt();
    else if (key.typeId() == QMetaType::LongLong && key.toLongLong() >= INT32_MIN && key.toLongLong() <= INT32_MAX)
        virtualKey = int(key.toLongLong());
    const ShortcutKey *entry = shortcutKeyForVirtualKey(virtualKey);
    parts << (entry ? entry->label : QStringLiteral("#") + QString::number(virtualKey));
    return parts.join(QLatin1Char('+'));
}

RecordedKey recordKey(int qtKey, bool control, bool option, bool command, bool shift,
                      const QList<quint32> &keySymbols)
{
    const ShortcutKey *key = shortcutKeyForPress(qtKey, keySymbols);
    if (!key)
        return {};
    if (!control && !option && !command && !shift)
        return { RecordedKey::Kind::NeedsModifier, {} };
    return { RecordedKey::Kind::Spec,
             { { QStringLiteral("keyCode"), key->keyCode },
               { QStringLiteral("virtualKey"), key->virtualKey },
               { QStringLiteral("control"), control },
               { QStringLiteral("option"), option },
               { QStringLiteral("command"), command },
               { QStringLiteral("shift"), shift } } };
}

ShortcutChanger::ShortcutChanger(DesktopBridge &bridge, std::function<QStringList()> excludedApps)
    : m_bridge(bridge)
    , m_excludedApps(std::move(excludedApps))
{
}

ShortcutChanger::~ShortcutChanger() = default;

QCoro::Task<bool> ShortcutChanger::change(QVariantMap spec, std::optional<QVariantMap> previous)
{
    const std::shared_ptr<core::Latch> before = m_lastChange;
    const auto mine = std::make_shared<core::Latch>();
    m_lastChange = mine;
    if (before)
        co_await before->wait();
    std::exception_ptr failure;
    bool registered = false;
    try {
        registered = co_await apply(spec, previous);
    } catch (...) {
        failure = std::current_exception();
    }
    mine->open();
    if (failure)
        std::rethrow_exception(failure);
    co_return registered;
}

QCoro::Task<bool> ShortcutChanger::apply(QVariantMap spec, std::optional<QVariantMap> previous)
{
    const QStringList excluded = m_excludedApps ? m_excludedApps() : QStringList();
    std::exception_ptr failure;
    bool registered = false;
    try {
        const QVariantMap reply = co_await m_bridge.initialize(excluded, spec);
        const QVariant value = reply.value(QStringLiteral("hotkey_registered"));
        registered = !(value.typeId() == QMetaType::Bool && !value.toBool());
    } catch (...) {
        failure = std::current_exception();
    }
    if ((failure || !registered) && previous) {
        const QVariantMap old = *previous;
        co_await m_bridge.initialize(excluded, old);
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return registered;
}

} // namespace velkarion::desktop
