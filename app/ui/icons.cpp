/*
 * Draws the icons from SVG text that is put together at paint time. glyphIcon() wraps a glyph in
 * an icon engine; on painting, the engine picks a colour from the current theme, glyphSvg() wraps
 * the shape from shapeOf() in a coloured root element, and QSvgRenderer draws the result. The
 * engine stores only the glyph, so there is no cached image to go stale. Shapes use the
 * coordinates of a 24 by 24 view box and leave colour and stroke to the root.
 */
#include "ui/icons.h"

#include "ui/theme.h"

#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

namespace velkarion::ui {

namespace {

// A gear as one path: eight teeth around a ring, the hub left open.
QByteArray gearPath()
{
    // Radii are in view box units around the centre (12, 12). Half the stroke of 1.7 lies outside
    // the path, so a tooth reaches 9.6 + 0.85 = 10.45, inside the 12 available.
    constexpr int teeth = 8;
    constexpr qreal outer = 9.6;
    constexpr qreal inner = 7.4;
    QByteArray path;
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth: rise, top, fall, valley — a quarter of the tooth's angle each.
        const qreal angle = (i - 0.5) * 2 * M_PI / (teeth * 4);
        // The 32 points lie 11.25 degrees apart. Points 0 and 1 are at -5.625 and 5.625 degrees on
        // the outer radius, so the first tooth points straight right; points 2 and 3, at 16.875
        // and 28.125, form the valley.
        const qreal radius = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        // The path begins "M21.55 11.06" and goes on with L commands. QByteArray::number() writes
        // a decimal point in every locale, which SVG requires.
        path += (i == 0 ? "M" : "L") + QByteArray::number(12 + radius * qCos(angle), 'f', 2) + ' '
            + QByteArray::number(12 + radius * qSin(angle), 'f', 2) + ' ';
    }
    return path + "Z";
}

// Both members hold bare elements without a root; they inherit fill and stroke from the one
// glyphSvg() writes.
struct Shape
{
    QByteArray outline; // stroked elements
    QByteArray solid;   // the filled form's elements; empty when the glyph has none
};

Shape shapeOf(Glyph glyph)
{
    switch (glyph) {
    case Glyph::Pin:
        // The solid form closes the body with z, along the top bar from x = 14 back to x = 10.
        return { "<path d='M9 3.5h6 M10 3.5v5l-3 4h10l-3-4v-5 M12 12.5v8'/>",
            "<path d='M9 3.5h6 M10 3.5v5l-3 4h10l-3-4v-5z M12 12.5v8'/>" };
    case Glyph::Gear:
        return { "<path d='" + gearPath() + "'/><circle cx='12' cy='12' r='3'/>", {} };
    case Glyph::Power:
        return { "<path d='M12 3.5v8.5 M7.1 6.6a7.5 7.5 0 1 0 9.8 0'/>", {} };
    case Glyph::ThumbUp:
    case Glyph::ThumbDown: {
        const QByteArray thumb = "<path d='M7.5 10.5v9.5h-3.5v-9.5z M7.5 10.5l3.8-7c1.6 0 2.6 1.2 "
                                 "2.2 2.8l-0.8 3.2h5.3a2 2 0 0 1 2 2.4l-1.3 6.4a2 2 0 0 1-2 1.7h-9.2'/>";
        // Half a turn about the centre maps (x, y) to (24 - x, 24 - y): the corner at (7.5, 10.5)
        // lands on (16.5, 13.5), so the cuff changes sides as well.
        const QByteArray turned = glyph == Glyph::ThumbDown
            ? QByteArray("<g transform='rotate(180 12 12)'>") + thumb + "</g>"
            : thumb;
        // One drawing serves both forms; only the fill of the root differs.
        return { turned, turned };
    }
    case Glyph::Undo:
        return { "<path d='M9 14.5l-5-5 5-5 M4 9.5h10.5a5.25 5.25 0 0 1 0 10.5h-3.5'/>", {} };
    case Glyph::Redo:
        return { "<path d='M15 14.5l5-5-5-5 M20 9.5h-10.5a5.25 5.25 0 0 0 0 10.5h3.5'/>", {} };
    case Glyph::Edit:
        return { "<path d='M4 20h4l11-11-4-4-11 11z M13.5 6.5l4 4'/>", {} };
    case Glyph::Lock:
        return { "<rect x='5' y='10.5' width='14' height='9.5' rx='2'/>"
                 "<path d='M8 10.5v-3a4 4 0 0 1 8 0v3'/>",
            {} };
    case Glyph::Chat:
        return { "<path d='M4 5h16v11h-10.5l-5.5 4z'/>", {} };
    case Glyph::Notes:
        return { "<path d='M6 3.5h8.5l4 4v13h-12.5z M9 11.5h6.5 M9 15.5h6.5'/>", {} };
    case Glyph::Tag:
        return { "<path d='M10 4l-2 16 M16.5 4l-2 16 M4.5 9h15.5 M4 15h15.5'/>", {} };
    case Glyph::Mail:
        return { "<rect x='3.5' y='5.5' width='17' height='13' rx='2'/><path d='M4 7.5l8 5.5 8-5.5'/>",
            {} };
    case Glyph::Code:
        return { "<path d='M8.5 7l-5 5 5 5 M15.5 7l5 5-5 5'/>", {} };
    case Glyph::Voice:
        return { "<rect x='9' y='3.5' width='6' height='10.5' rx='3'/>"
                 "<path d='M5.5 11a6.5 6.5 0 0 0 13 0 M12 17.5v3.5'/>",
            {} };
    case Glyph::Plus:
        return { "<path d='M12 5v14 M5 12h14'/>", {} };
    case Glyph::Close:
        return { "<path d='M6.5 6.5l11 11 M17.5 6.5l-11 11'/>", {} };
    case Glyph::More:
        return { "<circle cx='12' cy='5.5' r='0.9'/><circle cx='12' cy='12' r='0.9'/>"
                 "<circle cx='12' cy='18.5' r='0.9'/>",
            {} };
    case Glyph::Search:
        return { "<circle cx='10.5' cy='10.5' r='6'/><path d='M15 15l5 5'/>", {} };
    case Glyph::Globe:
        return { "<circle cx='12' cy='12' r='8.5'/><path d='M3.5 12h17 M12 3.5c-3 3.2-3 13.8 0 17 "
                 "M12 3.5c3 3.2 3 13.8 0 17'/>",
            {} };
    case Glyph::Device:
        return { "<rect x='3.5' y='4.5' width='17' height='11.5' rx='1.5'/><path d='M9 20h6 M12 16v4'/>", {} };
    case Glyph::Shield:
        return { "<path d='M12 3.5l7 2.5v5.5c0 4.5-3 7.7-7 9-4-1.3-7-4.5-7-9V6z'/>", {} };
    case Glyph::Document:
        return { "<path d='M6 3.5h8.5l4 4v13h-12.5z M14.5 3.5v4h4'/>", {} };
    case Glyph::Article:
        return { "<rect x='4.5' y='4' width='15' height='16' rx='1.5'/><path d='M8 8.5h8 M8 12h8 M8 15.5h5'/>",
            {} };
    case Glyph::AtSign:
        return { "<circle cx='12' cy='12' r='3.5'/><path d='M15.5 12v1.5a2.5 2.5 0 0 0 5 0V12a8.5 8.5 0 1 0-3.5 "
                 "6.9'/>",
            {} };
    case Glyph::OpenExternal:
        return { "<path d='M13.5 4.5h6v6 M19.5 4.5l-8 8 M17.5 14v5.5h-13v-13h5.5'/>", {} };
    }
    // Reached only by a value outside the enumeration, which draws an empty icon. Leaving out a
    // default case lets compilers warn about a glyph without a shape.
    return {};
}

class GlyphIconEngine final : public QIconEngine
{
public:
    explicit GlyphIconEngine(Glyph glyph)
        : m_glyph(glyph)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const ColorScheme &scheme = Theme::current().scheme();
        const bool on = state == QIcon::On;
        QColor color = on ? scheme.primary : scheme.onSurface;
        // Disabled outranks checked for the colour only: a checked, disabled pin is still filled,
        // but in the faded text colour.
        if (mode == QIcon::Disabled)
            color = withOpacity(scheme.onSurface, 0.38);
        QSvgRenderer renderer(glyphSvg(m_glyph, color, on));
        // Square and centred, whatever rectangle the button offers.
        const int side = std::min(rect.width(), rect.height());
        // A rectangle of 40 by 24 at the origin gives a side of 24 and a square starting at (8,
        // 0).
        const QRect square(rect.x() + (rect.width() - side) / 2,
            rect.y() + (rect.height() - side) / 2, side, side);
        // The painter belongs to the caller, so the render hint is undone afterwards.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        renderer.render(painter, square);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
        qreal scale) override
    {
        QPixmap pixmap(size * scale);
        // A new pixmap has undefined content; without this, leftovers would show around the glyph.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size * scale), mode, state);
        painter.end();
        // A request for 16 by 16 at scale 2 is painted as 32 by 32 real pixels and then marked
        // with ratio 2. Setting the ratio before painting would make the painter scale the
        // rectangle a second time.
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QIconEngine *clone() const override { return new GlyphIconEngine(m_glyph); }

private:
    Glyph m_glyph;
};

} // namespace

// HexRgb drops the alpha value, so it goes into the two opacity attributes instead, with three
// decimals: 0.5 becomes "0.500".
QByteArray glyphSvg(Glyph glyph, const QColor &color, bool filled)
{
    const Shape shape = shapeOf(glyph);
    const QByteArray name = color.name(QColor::HexRgb).toLatin1();
    const QByteArray opacity = QByteArray::number(color.alphaF(), 'f', 3);
    // A glyph without a solid form falls back to its outline, with no fill even when one was asked
    // for.
    const bool solid = filled && !shape.solid.isEmpty();
    return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='"
        + (solid ? name : QByteArray("none")) + "' fill-opacity='" + opacity + "' stroke='" + name
        + "' stroke-opacity='" + opacity
        + "' stroke-width='1.7' stroke-linecap='round' stroke-linejoin='round'>"
        + (solid ? shape.solid : shape.outline) + "</svg>";
}

// QIcon takes ownership of the engine.
QIcon glyphIcon(Glyph glyph) { return QIcon(new GlyphIconEngine(glyph)); }

} // namespace velkarion::ui
