#include "desktop/shortcut.h"

#include "core/app_config.h"
#include "core/hotkey_reader.h"
#include "core/latch.h"
#include "desktop/desktop_bridge.h"

#include <Qt>

#include <cstdint>

namespace velkarion::desktop {

namespace {

// Qt numbers Space, the digits and the capitals as Windows does; only the function keys differ.
int qtKeyOf(const core::ShortcutKey &key)
{
    constexpr int windowsF1 = 112;
    if (key.virtualKey >= windowsF1)
        return Qt::Key_F1 + (key.virtualKey - windowsF1);
    return key.virtualKey;
}

QVariantMap specMap(const core::HotkeySpec &spec)
{
    return hotkeySpecFromJson(core::hotkeySpecJson(spec));
}

} // namespace

const core::ShortcutKey *shortcutKeyForQtKey(int qtKey)
{
    for (const core::ShortcutKey &key : core::kShortcutKeys) {
        if (qtKeyOf(key) == qtKey)
            return &key;
    }
    return nullptr;
}

const core::ShortcutKey *shortcutKeyForPress(int qtKey, const QList<quint32> &keySymbols)
{
    if (const core::ShortcutKey *key = shortcutKeyForQtKey(qtKey))
        return key;
    // Digits and capitals are the same codes as X key symbols and as Windows virtual keys.
    // Capitals only: lower-case codes are other keys in the Windows numbering (the keypad's
    // operators), and an X letter key lists its capital too.
    for (const quint32 symbol : keySymbols) {
        if ((symbol >= '0' && symbol <= '9') || (symbol >= 'A' && symbol <= 'Z'))
            return core::shortcutKeyForVirtualKey(int(symbol));
    }
    return nullptr;
}

QVariantMap defaultHotkeySpec()
{
    return specMap(core::kDefaultHotkeySpec);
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
    // Read as the host reads it, so a configuration without a shortcut shows the Alt+Shift+Space
    // that is really active.
    const core::HotkeySpec read = core::readHotkeySpec(spec);
    QStringList parts;
    if (read.control)
        parts << QStringLiteral("Ctrl");
    if (read.option)
        parts << QStringLiteral("Alt");
    if (read.shift)
        parts << QStringLiteral("Shift");
    if (read.command)
        parts << QStringLiteral("Win");
    const core::ShortcutKey *key = core::shortcutKeyForVirtualKey(read.virtualKey);
    parts << (key ? QString::fromLatin1(key->label.data(), qsizetype(key->label.size()))
                  : QStringLiteral("#") + QString::number(read.virtualKey));
    return parts.join(QLatin1Char('+'));
}

RecordedKey recordKey(int qtKey, bool control, bool option, bool command, bool shift,
                      const QList<quint32> &keySymbols)
{
    const core::ShortcutKey *key = shortcutKeyForPress(qtKey, keySymbols);
    if (!key)
        return {};
    if (!control && !option && !command && !shift)
        return { RecordedKey::Kind::NeedsModifier, {} };
    const core::HotkeySpec spec { control, option, shift, command, key->virtualKey };
    return { RecordedKey::Kind::Spec, specMap(spec) };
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
