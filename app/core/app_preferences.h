#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace velkarion::core {

namespace prefkeys {
inline constexpr char kUiLanguage[] = "uiLanguage";
inline constexpr char kUpdatesEnabled[] = "updates.enabled";
inline constexpr char kFirstLaunch[] = "feedback.first_launch";
inline constexpr char kOutputLanguages[] = "output.languages";
inline constexpr char kLastLang[] = "last.lang";
inline constexpr char kLastTonePrefix[] = "last.tone.";
inline constexpr char kLastTarget[] = "last.target";
inline constexpr char kLastFormat[] = "last.format";
inline constexpr char kAlwaysOnTop[] = "alwaysOnTop";
inline constexpr char kThemeMode[] = "theme_mode";
} // namespace prefkeys

// The user's choices from preferences.json, as one JSON object. Keys this class does not know
// are kept and written back unchanged.
//
// Three kinds of key: a "cast" key must hold its type (or null) and throws FormatError otherwise;
// a "compared" key only counts when it equals the stated boolean; a presence key counts whatever
// its value.
class AppPreferences final
{
public:
    AppPreferences();
    explicit AppPreferences(Json map);

    const Json &map() const { return m_map; }
    bool isEmpty() const { return m_map.empty(); }
    // A fresh store: no key but feedback.first_launch.
    bool holdsOnlyFirstLaunch() const;

    // Throws FormatError naming the first cast key whose value has the wrong type.
    void checkTypes() const;

    std::optional<QString> uiLanguage() const;
    bool updatesEnabled() const;
    bool hasFirstLaunch() const;
    std::optional<QStringList> outputLanguages() const;
    std::optional<QString> lastLang() const;
    std::optional<std::int64_t> toneLevel(const QString &languageCode) const;
    std::optional<QString> lastTarget() const;
    std::optional<QString> lastFormat() const;
    bool alwaysOnTop() const;
    std::optional<QString> themeMode() const;

    void set(const QString &key, Json value);
    void remove(const QString &key);

private:
    const Json *find(const char *key) const;
    std::optional<QString> castString(const char *key) const;
    Json m_map;
};

} // namespace velkarion::core
