/*
 * Turns a colour scheme into what the widgets are painted with: state colours, a QPalette and one
 * application style sheet. A Theme derives all three when constructed, first the state colours and
 * then the palette and sheet that use them. light() and dark() hold the two shared instances, and
 * current() returns the one chosen through setCurrent(). Widgets join in by carrying a role
 * property, set through setRole(), which the sheet's selectors match. The product mark is drawn
 * here as well, sharp at any pixel ratio.
 */
#include "ui/theme.h"

#include <QFile>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace velkarion::ui {

namespace {

// Text on disabled controls, and the fill behind a disabled filled button.
constexpr qreal kDisabledTextOpacity = 0.38;
constexpr qreal kDisabledFillOpacity = 0.12;
// Used in two ways: overlay() mixes it into an opaque fill for chips and segments, while
// withOpacity() makes a translucent tint for buttons without a background.
constexpr qreal kHoverOpacity = 0.08;
constexpr qreal kPressedOpacity = 0.12;
constexpr qreal kSelectionOpacity = 0.22;
constexpr qreal kFocusOpacity = 0.14;

// Expects the form #RRGGBB; text that QColor cannot parse yields an invalid colour, not an error.
QColor hex(const char *rgb) { return QColor(QLatin1String(rgb)); }

// Writes opaque colours in the short hex form, which would drop an alpha value, and all others as
// rgba with alpha from 0 to 255. The primary #E11D48 at opacity 0.22 becomes rgba(225, 29, 72,
// 56).
QString css(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Carries the scheme to whatever is painted from the palette and not from the style sheet. Both
// are filled from the same two sources, so a changed colour should be followed through in each.
QPalette paletteFor(const ColorScheme &s, const StateColors &states)
{
    QPalette p;
    p.setColor(QPalette::Window, s.surface);
    p.setColor(QPalette::WindowText, s.onSurface);
    p.setColor(QPalette::Base, s.textFieldFill);
    p.setColor(QPalette::AlternateBase, s.containerLow);
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::Button, s.containerHigh);
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::BrightText, s.onPrimary);
    // The highlight is translucent, so selected text can keep its normal colour, which the next
    // line sets.
    p.setColor(QPalette::Highlight, states.textSelection);
    p.setColor(QPalette::HighlightedText, s.onSurface);
    p.setColor(QPalette::PlaceholderText, s.secondaryText);
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::LinkVisited, s.primary);
    p.setColor(QPalette::ToolTipBase, s.containerHigh);
    p.setColor(QPalette::ToolTipText, s.onSurface);
    p.setColor(QPalette::Light, s.containerLowest);
    p.setColor(QPalette::Midlight, s.outlineVariant);
    p.setColor(QPalette::Mid, s.outline);
    p.setColor(QPalette::Dark, s.outline);
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, s.dark ? 160 : 60));
    const QColor disabled = withOpacity(s.onSurface, kDisabledTextOpacity);
    // setColor() without a group writes every group, so the disabled colours must be set after the
    // general ones or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

// Each @name in the template is a placeholder that must have an entry in the values table; without
// one it would stay in the sheet as text. A focused chip trades padding for border, 2 + 4 and 2 +
// 11 pixels against 1 + 5 and 1 + 12, so its size does not jump when focus arrives.
QString styleSheetFor(const ColorScheme &s, const StateColors &st)
{
    // One template, filled from the scheme: the widgets mark what they are with `velkarionRole`.
    QString sheet = QStringLiteral(R"(
QPushButton[velkarionRole="chip"] {
    background: @unselChipFill; color: @unselChipLabel; border: 1px solid @unselChipBorder;
    border-radius: 8px; padding: 5px 12px;
}
QPushButton[velkarionRole="chip"]:hover, QPushButton[velkarionRole="chip"]:focus,
QPushButton[velkarionRole="chip"]:pressed { background: @unselChipActive; }
QPushButton[velkarionRole="chip"]:checked {
    background: @selChipFill; color: @selChipLabel; border: 1px solid @selChipBorder;
}
QPushButton[velkarionRole="chip"]:checked:hover, QPushButton[velkarionRole="chip"]:checked:focus,
QPushButton[velkarionRole="chip"]:checked:pressed { background: @selChipActive; }
QPushButton[velkarionRole="chip"]:focus { border: 2px solid @primary; padding: 4px 11px; }
QPushButton[velkarionRole="chip"]:checked:focus { border: 2px solid @focusRing; }
QPushButton[velkarionRole="segment"] {
    background: @segUnselFill; color: @segUnselText; border: 1px solid @outline;
    border-radius: 0px; padding: 5px 12px;
}
QPushButton[velkarionRole="segment"]:hover, QPushButton[velkarionRole="segment"]:focus,
QPushButton[velkarionRole="segment"]:pressed { background: @segUnselActive; }
QPushButton[velkarionRole="segment"]:checked {
    background: @segSelFill; color: @segSelText; border: 1px solid @primary;
}
QPushButton[velkarionRole="segment"]:checked:hover,
QPushButton[velkarionRole="segment"]:checked:focus,
QPushButton[velkarionRole="segment"]:checked:pressed { background: @segSelActive; }
QPushButton[velkarionRole="segment"]:disabled { color: @segDisabledText; }
QPushButton[velkarionRole="filled"] {
    background: @primary; color: @onPrimary; border: 2px solid @primary; border-radius: 16px;
    min-height: 20px; padding: 4px 18px;
}
QPushButton[velkarionRole="filled"]:pressed { background: @filledPressed; border-color: @filledPressed; }
QPushButton[velkarionRole="filled"]:focus { border-color: @focusRing; }
QPushButton[velkarionRole="filled"]:disabled {
    background: @disabledFill; color: @disabledText; border-color: transparent;
}
QPushButton[velkarionRole="text"] {
    background: transparent; color: @primary; border: 1px solid transparent; border-radius: 8px;
    padding: 5px 9px;
}
QPushButton[velkarionRole="text"]:hover { background: @hoverFill; }
QPushButton[velkarionRole="text"]:focus { background: @focusFill; border-color: @primary; }
QPushButton[velkarionRole="text"]:disabled { color: @disabledText; }
QToolButton[velkarionRole="icon"] {
    background: transparent; border: 1px solid transparent; border-radius: 6px; padding: 3px;
}
QToolButton[velkarionRole="icon"]:hover { background: @hoverFill; }
QToolButton[velkarionRole="icon"]:pressed { background: @focusFill; }
QToolButton[velkarionRole="icon"]:focus { background: @focusFill; border-color: @primary; }
QSlider, QCheckBox { border: 1px solid transparent; border-radius: 6px; padding: 0px 2px; }
QSlider:focus, QCheckBox:focus { background: @focusFill; border-color: @primary; }
QLineEdit, QPlainTextEdit, QTextEdit {
    background: @fieldFill; color: @onSurface; border: 1px solid @outlineVariant;
    border-radius: 8px; padding: 6px 10px; selection-background-color: @selection;
    selection-color: @onSurface;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 1px solid @primary; }
QPlainTextEdit[velkarionRole="cardText"] {
    background: transparent; border: 1px solid transparent; border-radius: 6px; padding: 0px;
}
QPlainTextEdit[velkarionRole="cardText"]:focus { border-color: @primary; }
QLabel[velkarionRole="secondary"] { color: @secondaryText; }
QLabel[velkarionRole="error"] { color: @error; }
QLabel[velkarionRole="errorStrip"] {
    background: @errorContainer; color: @onErrorContainer; border-radius: 6px; padding: 6px 10px;
}
QFrame[velkarionRole="box"] { background: @containerLow; border-radius: 12px; }
QFrame[velkarionRole="banner"] { background: @secondaryContainer; }
QFrame[velkarionRole="banner"] QLabel { color: @onSecondaryContainer; }
/* The primary colour is too faint on the dark tint for a text button. */
QFrame[velkarionRole="banner"] QPushButton[velkarionRole="text"] { color: @onSecondaryContainer; }
QFrame[velkarionRole="placeholder"] { border: 1px solid @outlineVariant; border-radius: 12px; }
QToolTip { background: @containerHigh; color: @onSurface; border: 1px solid @outlineVariant; }
)");
    // Most entries copy a scheme or state colour. The disabled, focus and hover fills are mixed
    // here and stay translucent, so the surface behind them shows through.
    const std::pair<const char *, QColor> values[] = {
        {"@unselChipFill", st.unselectedChipFill},   {"@unselChipLabel", st.unselectedChipLabel},
        {"@unselChipBorder", st.unselectedChipBorder}, {"@unselChipActive", st.unselectedChipActive},
        {"@selChipFill", st.selectedChipFill},       {"@selChipLabel", st.selectedChipLabel},
        {"@selChipBorder", st.selectedChipBorder},   {"@selChipActive", st.selectedChipActive},
        {"@segUnselFill", st.segmentUnselectedFill}, {"@segUnselText", st.segmentUnselectedText},
        {"@segUnselActive", st.segmentUnselectedActive}, {"@segSelFill", st.segmentSelectedFill},
        {"@segSelText", st.segmentSelectedText},     {"@segSelActive", st.segmentSelectedActive},
        {"@segDisabledText", st.segmentDisabledText}, {"@filledPressed", st.filledButtonPressed},
        {"@disabledFill", withOpacity(s.onSurface, kDisabledFillOpacity)},
        {"@disabledText", st.textButtonDisabled},    {"@fieldFill", s.textFieldFill},
        {"@selection", st.textSelection},            {"@outlineVariant", s.outlineVariant},
        {"@secondaryText", s.secondaryText},         {"@errorContainer", s.errorContainer},
        {"@onErrorContainer", s.onErrorContainer},   {"@containerLow", s.containerLow},
        {"@containerHigh", s.containerHigh},         {"@onPrimary", s.onPrimary},
        {"@onSurface", s.onSurface},                 {"@primary", s.primary},
        {"@secondaryContainer", s.secondaryContainer}, {"@onSecondaryContainer", s.onSecondaryContainer},
        {"@outline", s.outline},                     {"@error", s.error},
        // Focus shows as a ring: in the text colour around filled shapes, whose fill is the
        // primary colour already, and in the primary colour with a tint elsewhere.
        {"@focusRing", s.onSurface},
        {"@focusFill", withOpacity(s.primary, kFocusOpacity)},
        {"@hoverFill", withOpacity(s.onSurface, kHoverOpacity)},
    };
    // Longest names first, so that no name is replaced inside a longer one.
    std::vector<std::pair<QString, QString>> ordered;
    for (const auto &[name, color] : values)
        ordered.emplace_back(QLatin1String(name), css(color));
    // With the light scheme, replacing @outline first would turn @outlineVariant into
    // #c9c2b8Variant. The order among names of equal length does not matter, as different names of
    // one length cannot contain each other.
    std::sort(ordered.begin(), ordered.end(),
              [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    // The inserted values contain no @ sign, so one replacement cannot create a placeholder for a
    // later one.
    for (const auto &[name, value] : ordered)
        sheet.replace(name, value);
    return sheet;
}

} // namespace

// Matches the exact lower-case keys that themeModeKey() writes, so a stored mode reads back
// unchanged. A missing value, an unknown word or another spelling such as Dark gives System.
ThemeMode parseThemeMode(const std::optional<QString> &value)
{
    if (value == QLatin1String("light"))
        return ThemeMode::Light;
    if (value == QLatin1String("dark"))
        return ThemeMode::Dark;
    return ThemeMode::System;
}

QString themeModeKey(ThemeMode mode)
{
    // There is no default label, so a compiler can warn when a new mode is not handled; System
    // leaves the switch for the return below it.
    switch (mode) {
    case ThemeMode::Light: return QStringLiteral("light");
    case ThemeMode::Dark: return QStringLiteral("dark");
    case ThemeMode::System: break;
    }
    return QStringLiteral("system");
}

// The scheme is built on the first call and lives until the program ends, so the reference may be
// kept.
const ColorScheme &lightScheme()
{
    // Designated initialisers must follow the order in which the struct declares its members, so a
    // new colour has to be inserted at the matching place.
    static const ColorScheme scheme = {
        .dark = false,
        .primary = hex("#E11D48"),
        .onPrimary = hex("#FFFFFF"),
        .secondaryContainer = hex("#FFF1F2"),
        .onSecondaryContainer = hex("#1C1917"),
        .error = hex("#B91C1C"),
        .onError = hex("#FFFFFF"),
        .errorContainer = hex("#F6DCDC"),
        .onErrorContainer = hex("#7A1F1F"),
        .surface = hex("#FAF7F2"),
        .onSurface = hex("#1C1917"),
        .containerLowest = hex("#FFFFFF"),
        .containerLow = hex("#FAF7F2"),
        .containerHigh = hex("#F1ECE4"),
        .secondaryText = hex("#6B6560"),
        .outline = hex("#C9C2B8"),
        .outlineVariant = hex("#E7E2DB"),
        .surfaceTint = Qt::transparent,
        .cardAccent = hex("#F0A0AE"),
        .textFieldFill = hex("#FFFFFF"),
    };
    return scheme;
}

// Shares the primary colour and the text on it with the light scheme; the surfaces, texts,
// outlines and error colours are its own. Containers and text fields are lighter than the surface
// here, which sets them apart from it.
const ColorScheme &darkScheme()
{
    static const ColorScheme scheme = {
        .dark = true,
        .primary = hex("#E11D48"),
        .onPrimary = hex("#FFFFFF"),
        .secondaryContainer = hex("#43151D"),
        .onSecondaryContainer = hex("#F2EDE6"),
        .error = hex("#F08A8A"),
        .onError = hex("#161311"),
        .errorContainer = hex("#3A2E2E"),
        .onErrorContainer = hex("#F3C4C4"),
        .surface = hex("#161311"),
        .onSurface = hex("#F2EDE6"),
        .containerLowest = hex("#161311"),
        .containerLow = hex("#221E1A"),
        .containerHigh = hex("#221E1A"),
        .secondaryText = hex("#A8A29E"),
        .outline = hex("#57534E"),
        // A warm grey between the surface and the outline: dividers stay quiet on dark.
        .outlineVariant = hex("#35302B"),
        .surfaceTint = Qt::transparent,
        .cardAccent = hex("#71182A"),
        .textFieldFill = hex("#221E1A"),
    };
    return scheme;
}

// Moves each channel from base towards over by the given share and returns an opaque colour; the
// alpha of both inputs is ignored. White over #E11D48 at 0.12 gives red 225 + 30 × 0.12, rounded
// to 229, then green 56 and blue 94. Opacity 0 returns the base channels, and 1 those of over.
QColor overlay(const QColor &base, const QColor &over, qreal opacity)
{
    const auto mix = [opacity](int b, int o) { return qRound(b + (o - b) * opacity); };
    return QColor(mix(base.red(), over.red()), mix(base.green(), over.green()),
                  mix(base.blue(), over.blue()));
}

// Replaces the alpha and does not multiply an existing one. Unlike with overlay(), the visible
// result depends on what is painted behind it. The opacity must lie between 0 and 1.
QColor withOpacity(const QColor &color, qreal opacity)
{
    QColor result = color;
    result.setAlphaF(opacity);
    return result;
}

// Works out the colours for selected, active, pressed and disabled states once per scheme, for the
// palette and the style sheet to share.
StateColors stateColorsFor(const ColorScheme &s)
{
    StateColors st;
    // In the dark scheme a selected chip gets the muted container fill and is marked by its
    // primary-coloured border; in the light scheme the fill itself is the primary colour.
    st.selectedChipFill = s.dark ? s.secondaryContainer : s.primary;
    st.selectedChipLabel = s.dark ? s.onSurface : s.onPrimary;
    st.selectedChipBorder = s.primary;
    st.unselectedChipFill = s.surface;
    st.unselectedChipLabel = s.onSurface;
    st.unselectedChipBorder = s.outline;
    // The active colours are mixed from the fills assigned above, so those must be set first. In
    // the light scheme the unselected chip goes from #FAF7F2 to red 232, green 229 and blue 224.
    st.selectedChipActive = overlay(st.selectedChipFill, s.onPrimary, kHoverOpacity);
    st.unselectedChipActive = overlay(st.unselectedChipFill, s.onSurface, kHoverOpacity);
    st.segmentSelectedText = s.onPrimary;
    st.segmentUnselectedText = s.secondaryText;
    st.segmentDisabledText = s.outline;
    st.segmentSelectedFill = s.primary;
    st.segmentUnselectedFill = s.containerHigh;
    // Segments shift towards the surface's text colour, so the selected one darkens in the light
    // scheme and lightens in the dark one. A selected chip shifts towards onPrimary, which is
    // white in both.
    st.segmentSelectedActive = overlay(st.segmentSelectedFill, s.onSurface, kHoverOpacity);
    st.segmentUnselectedActive = overlay(st.segmentUnselectedFill, s.onSurface, kHoverOpacity);
    st.filledButtonPressed = overlay(s.primary, s.onPrimary, kPressedOpacity);
    // Uses the same opacity as the palette's disabled text, so controls look alike whichever of
    // the two paints them.
    st.textButtonDisabled = withOpacity(s.onSurface, kDisabledTextOpacity);
    st.fieldError = s.error;
    // Translucent, so that the text under a selection stays readable in its own colour.
    st.textSelection = withOpacity(s.primary, kSelectionOpacity);
    st.cursor = s.primary;
    return st;
}

// Gives a widget its look by name and can be called again later to change it. The widget must not
// be null, and the role must be spelled as in the style sheet, since an unmatched name simply
// selects no rule.
void setRole(QWidget *widget, const char *role)
{
    // The parameter is also called role, but a name before :: is looked up among namespaces and
    // types only, so this still reaches the property constant.
    widget->setProperty(role::kProperty, QLatin1String(role));
    // A property selector is matched at polish time only.
    widget->style()->unpolish(widget);
    // Polishing after unpolishing makes the style match its selectors against the new value; the
    // property alone would not change the appearance.
    widget->style()->polish(widget);
}

// The palette and the sheet are computed from m_scheme and m_states. Members are initialised in
// the order of their declaration, so the class must declare those two first.
Theme::Theme(const ColorScheme &scheme)
    : m_scheme(scheme)
    , m_states(stateColorsFor(scheme))
    , m_palette(paletteFor(m_scheme, m_states))
    , m_styleSheet(styleSheetFor(m_scheme, m_states))
{
}

// Built on first use and kept until the program ends, which is what allows setCurrent() to hold on
// to a plain pointer.
const Theme &Theme::light()
{
    static const Theme theme(lightScheme());
    return theme;
}

const Theme &Theme::dark()
{
    static const Theme theme(darkScheme());
    return theme;
}

namespace {
// Points at the chosen theme without owning it; null until the first setCurrent().
const Theme *g_current = nullptr;
}

// Falls back to the light theme, so callers get a usable theme even before one has been chosen.
const Theme &Theme::current() { return g_current ? *g_current : light(); }

// Stores only the address, so the theme must outlive its use, as the instances from light() and
// dark() do. Nothing is repainted here; applying the palette and sheet is up to the caller.
void Theme::setCurrent(const Theme &theme) { g_current = &theme; }

QIcon productMarkIcon() { return QIcon(QLatin1String(kProductMarkResource)); }

// Renders the vector mark at its real pixel size instead of scaling a finished image: size 24 at
// ratio 1.5 is drawn on 36 × 36 pixels and shown 24 units wide.
QPixmap productMarkPixmap(int size, qreal devicePixelRatio)
{
    const int pixels = qRound(size * devicePixelRatio);
    QPixmap pixmap(pixels, pixels);
    // A new pixmap has undefined contents, so it is cleared before the mark is drawn over it.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer{QString::fromLatin1(kProductMarkResource)};
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    // The painter must let go of the pixmap before the pixmap is changed and returned.
    painter.end();
    // Set only after painting. A painter opened on a pixmap with ratio 1.5 would scale its
    // coordinates, and the 36 pixel rectangle would cover 54 pixels and be cut off.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace velkarion::ui
