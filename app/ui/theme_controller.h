#pragma once

#include "ui/theme.h"

#include <QObject>
#include <QPointer>

#include <chrono>

namespace velkarion::ui {

class SystemColorScheme;

// Applies the light or dark theme to the whole application and keeps it in step with the theme
// mode and, in system mode, with the desktop. A change after the first is shown as a short
// cross-fade of every visible window. Lives on the UI thread; one per application.
class ThemeController final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTransition{200};

    // Takes ownership of `system`; without one it watches the session's desktop setting.
    explicit ThemeController(SystemColorScheme *system = nullptr, QObject *parent = nullptr);

    ThemeMode mode() const { return m_mode; }
    void setMode(ThemeMode mode);
    bool isDark() const { return m_dark; }
    const Theme &theme() const { return Theme::forDark(m_dark); }
    // Cross-fades still running.
    int runningTransitions() const { return m_running; }

Q_SIGNALS:
    void themeChanged(bool dark);
    void transitionFinished();

private:
    bool wantsDark() const;
    void update();
    void apply(bool animate);
    void fadeOut(QWidget *window, const QPixmap &before);

    SystemColorScheme *m_system = nullptr;
    ThemeMode m_mode = ThemeMode::System;
    bool m_dark = false;
    bool m_applied = false;
    int m_running = 0;
};

} // namespace velkarion::ui
