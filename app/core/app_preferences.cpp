#include "core/app_preferences.h"

#include "core/errors.h"

namespace velkarion::core {

namespace {

[[noreturn]] void typeError(const std::string &key, const char *expected)
{
    throw FormatError(QStringLiteral("Preference %1 must be %2")
                          .arg(fromStd(key), QLatin1String(expected)));
}

bool isStringArray(const Json &value)
{
    if (!value.is_array())
        return false;
    for (const Json &item : value)
        if (!item.is_string())
            return false;
    return true;
}

bool startsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

AppPreferences::AppPreferences()
    : m_map(Json::object())
{
}

AppPreferences::AppPreferences(Json map)
    : m_map(map.is_object() ? std::move(map) : Json::object())
{
}

bool AppPreferences::holdsOnlyFirstLaunch() const
{
    for (auto it = m_map.begin(); it != m_map.end(); ++it)
        if (it.key() != prefkeys::kFirstLaunch)
            return false;
    return true;
}

void AppPreferences::checkTypes() const
{
    using namespace prefkeys;
    for (auto it = m_map.begin(); it != m_map.end(); ++it) {
        const std::string &key = it.key();
        const Json &value = it.value();
        if (value.is_null())
            continue;
        if (key == kUiLanguage || key == kLastLang || key == kLastTarget || key == kLastFormat
            || key == kThemeMode) {
            if (!value.is_string())
                typeError(key, "a string");
        } else if (key == kOutputLanguages) {
            if (!isStringArray(value))
                typeError(key, "an array of strings");
        } else if (startsWith(key, kLastTonePrefix)) {
            if (!value.is_number_integer())
                typeError(key, "an integer");
        }
    }
}

const Json *AppPreferences::find(const char *key) const
{
    const auto it = m_map.find(key);
    if (it == m_map.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> AppPreferences::castString(const char *key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        typeError(key, "a string");
    return fromStd(value->get<std::string>());
}

std::optional<QString> AppPreferences::uiLanguage() const { return castString(prefkeys::kUiLanguage); }
std::optional<QString> AppPreferences::lastLang() const { return castString(prefkeys::kLastLang); }
std::optional<QString> AppPreferences::lastTarget() const { return castString(prefkeys::kLastTarget); }
std::optional<QString> AppPreferences::lastFormat() const { return castString(prefkeys::kLastFormat); }
std::optional<QString> AppPreferences::themeMode() const { return castString(prefkeys::kThemeMode); }

bool AppPreferences::updatesEnabled() const
{
    const Json *value = find(prefkeys::kUpdatesEnabled);
    return !(value && value->is_boolean() && !value->get<bool>());
}

bool AppPreferences::alwaysOnTop() const
{
    const Json *value = find(prefkeys::kAlwaysOnTop);
    return value && value->is_boolean() && value->get<bool>();
}

bool AppPreferences::hasFirstLaunch() const { return m_map.contains(prefkeys::kFirstLaunch); }

std::optional<QStringList> AppPreferences::outputLanguages() const
{
    const Json *value = find(prefkeys::kOutputLanguages);
    if (!value)
        return std::nullopt;
    if (!isStringArray(*value))
        typeError(prefkeys::kOutputLanguages, "an array of strings");
    QStringList codes;
    for (const Json &item : *value)
        codes << fromStd(item.get<std::string>());
    return codes;
}

std::optional<std::int64_t> AppPreferences::toneLevel(const QString &languageCode) const
{
    const std::string key = prefkeys::kLastTonePrefix + toStd(languageCode);
    const Json *value = find(key.c_str());
    if (!value)
        return std::nullopt;
    if (!value->is_number_integer())
        typeError(key, "an integer");
    return value->get<std::int64_t>();
}

void AppPreferences::set(const QString &key, Json value) { m_map[toStd(key)] = std::move(value); }

void AppPreferences::remove(const QString &key) { m_map.erase(toStd(key)); }

} // namespace velkarion::core
