#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QString>

#include <optional>

class QWidget;

namespace velkarion::ui {

// `theme_mode` preference: "light", "dark", anything else follows the desktop.
enum class ThemeMode { System, Light, Dark };

ThemeMode parseThemeMode(const std::optional<QString> &value);
QString themeModeKey(ThemeMode mode);

// One colour scheme, by the use each colour is put to. Roles that share a colour (secondary and
// primary, the container steps) are one member.
struct ColorScheme
{
    bool dark = false;
    QColor primary;
    QColor onPrimary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor onSurface;
    QColor containerLowest;
    QColor containerLow;  // also the standard container
    QColor containerHigh; // also the highest container
    QColor secondaryText;
    QColor outline;
    QColor outlineVariant;
    QColor surfaceTint; // transparent: raised surfaces are not tinted
    QColor cardAccent;  // border of unselected result cards
    QColor textFieldFill;
};

const ColorScheme &lightScheme();
const ColorScheme &darkScheme();

// `over` laid over `base` at `opacity` (0..1), as an opaque colour.
QColor overlay(const QColor &base, const QColor &over, qreal opacity);
// `color` at `opacity` (0..1).
QColor withOpacity(const QColor &color, qreal opacity);

// The colours controls take in each state.
struct StateColors
{
    QColor selectedChipFill, selectedChipLabel, selectedChipBorder;
    QColor unselectedChipFill, unselectedChipLabel, unselectedChipBorder;
    QColor selectedChipActive, unselectedChipActive; // hovered, focused or pressed
    QColor segmentSelectedText, segmentUnselectedText, segmentDisabledText;
    QColor segmentSelectedFill, segmentUnselectedFill;
    QColor segmentSelectedActive, segmentUnselectedActive;
    QColor filledButtonPressed;
    QColor textButtonDisabled;
    QColor fieldError;
    QColor textSelection; // primary at 22 %
    QColor cursor;
};

StateColors stateColorsFor(const ColorScheme &scheme);

// What a widget is, for the style sheet: set with setRole() before the widget is shown.
namespace role {
inline constexpr char kProperty[] = "velkarionRole";
inline constexpr char kChip[] = "chip";         // checkable QPushButton
inline constexpr char kSegment[] = "segment";   // checkable QPushButton in a segmented row
inline constexpr char kFilled[] = "filled";     // QPushButton, the primary action
inline constexpr char kText[] = "text";         // QPushButton drawn as text
inline constexpr char kIcon[] = "icon";         // QToolButton showing only an icon
inline constexpr char kCardText[] = "cardText"; // QPlainTextEdit: a result card's text
inline constexpr char kSecondary[] = "secondary"; // QLabel: hints, status line, product name
inline constexpr char kError[] = "error";       // QLabel: error texts
inline constexpr char kErrorStrip[] = "errorStrip"; // QLabel: "Output was cut off" strip
inline constexpr char kBox[] = "box";           // QFrame: evaluation-record area and similar
inline constexpr char kBanner[] = "banner";     // QFrame: a tinted strip across the window's top
inline constexpr char kPlaceholder[] = "placeholder"; // QFrame: outlined empty state
} // namespace role

void setRole(QWidget *widget, const char *role);

// Sizes of the theme, in logical pixels.
inline constexpr qreal kCardBorderWidth = 1.0;
inline constexpr qreal kSelectedCardBorderWidth = 1.5;
inline constexpr qreal kCardRadius = 12.0;

// A complete theme: scheme, state colours, palette and style sheet. Built once per scheme, on
// first use, and shared.
class Theme final
{
public:
    static const Theme &light();
    static const Theme &dark();
    static const Theme &forDark(bool dark) { return dark ? Theme::dark() : light(); }
    // The theme the application shows (light until a ThemeController applies one), for widgets
    // that paint themselves.
    static const Theme &current();
    static void setCurrent(const Theme &theme);

    const ColorScheme &scheme() const { return m_scheme; }
    const StateColors &states() const { return m_states; }
    const QPalette &palette() const { return m_palette; }
    const QString &styleSheet() const { return m_styleSheet; }

private:
    explicit Theme(const ColorScheme &scheme);

    ColorScheme m_scheme;
    StateColors m_states;
    QPalette m_palette;
    QString m_styleSheet;
};

// The product mark: the rounded primary square with its white glyph.
inline constexpr char kProductMarkResource[] = ":/assets/velkarion_mark.svg";
inline constexpr qreal kProductMarkCornerRatio = 0.225;
inline constexpr qreal kProductMarkInsetRatio = 0.14;
QIcon productMarkIcon();
QPixmap productMarkPixmap(int size, qreal devicePixelRatio = 1.0);

} // namespace velkarion::ui
