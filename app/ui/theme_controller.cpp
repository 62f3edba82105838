/*
 * Switches the application between its light and dark themes and softens later switches with a
 * fade. A new mode or a desktop change leads to update(), which compares the wanted darkness with
 * the applied one and calls apply() when they differ. apply() takes pictures of the visible
 * windows while they still have the old colours, changes the theme, then hands each picture to
 * fadeOut(). m_running counts the overlays that are still alive.
 */
#include "ui/theme_controller.h"

#include "ui/system_color_scheme.h"

#include <QApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyleFactory>
#include <QWidget>

namespace velkarion::ui {

namespace {

// Paints a picture of the window as it looked before the change, fading out over it.
class FadeOverlay final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
public:
    FadeOverlay(QWidget *window, const QPixmap &before)
        : QWidget(window)
        , m_before(before)
    {
        // The picture covers the whole window, so clicks have to pass through it to the controls
        // beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(window->rect());
        raise();
        show();
    }
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, m_before);
    }

private:
    QPixmap m_before;
    qreal m_opacity = 1.0;
};

} // namespace

ThemeController::ThemeController(SystemColorScheme *system, QObject *parent)
    : QObject(parent)
    , m_system(system ? system : new SystemColorScheme(this))
{
    m_system->setParent(this);
    // One style everywhere, so the scheme's colours look the same on every desktop.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    connect(m_system, &SystemColorScheme::changed, this, [this] { update(); });
    // Set before apply(), because theme() picks the theme from m_dark.
    m_dark = wantsDark();
    apply(false);
}

void ThemeController::setMode(ThemeMode mode)
{
    m_mode = mode;
    update();
}

bool ThemeController::wantsDark() const
{
    switch (m_mode) {
    case ThemeMode::Light: return false;
    case ThemeMode::Dark: return true;
    case ThemeMode::System: break;
    }
    return m_system->isDark();
}

void ThemeController::update()
{
    // Going from Light to System on a light desktop leaves wantsDark() false, so nothing is
    // repainted and no signal is sent.
    const bool dark = wantsDark();
    if (m_applied && dark == m_dark)
        return;
    m_dark = dark;
    apply(true);
}

void ThemeController::apply(bool animate)
{
    std::vector<std::pair<QWidget *, QPixmap>> before;
    if (animate) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && !window->size().isEmpty())
                before.emplace_back(window, window->grab());
        }
    }
    const Theme &current = theme();
    // Comes before the palette and style sheet, whose change events can make widgets repaint with
    // Theme::current().
    Theme::setCurrent(current);
    QApplication::setPalette(current.palette());
    qApp->setStyleSheet(current.styleSheet());
    m_applied = true;
    for (const auto &[window, picture] : before)
        fadeOut(window, picture);
    Q_EMIT themeChanged(m_dark);
}

void ThemeController::fadeOut(QWidget *window, const QPixmap &before)
{
    auto *overlay = new FadeOverlay(window, before);
    auto *animation = new QPropertyAnimation(overlay, "opacity", overlay);
    animation->setDuration(static_cast<int>(kTransition.count()));
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    ++m_running;
    connect(animation, &QPropertyAnimation::finished, overlay, &QObject::deleteLater);
    // Counted on destruction, so a window closed mid-fade still ends its transition.
    connect(overlay, &QObject::destroyed, this, [this] {
        // With two windows fading, the count goes 2, 1, 0 and the signal is sent once, after the
        // last overlay is gone.
        if (--m_running == 0)
            Q_EMIT transitionFinished();
    });
    animation->start();
}

} // namespace velkarion::ui

#include "theme_controller.moc"
