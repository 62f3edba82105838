#pragma once

#include <QIcon>

namespace velkarion::ui {

// The line icons of the window. Drawn in the current theme's colours at paint time, so they
// follow a theme change without being rebuilt.
enum class Glyph {
    Pin,
    Gear,
    Power,
    ThumbUp,
    ThumbDown,
    Undo,
    Redo,
    Edit,
    Lock,
    Chat,
    Notes,
    Tag,
    Mail,
    Code,
    Voice,
    Plus,
    Close,
    More,
    Search,
    Globe,
    Device,
    Shield,
    Document,
    Article,
    AtSign,
    OpenExternal,
};

// Outlined in the text colour; a checked button (QIcon::On) shows the glyph filled in the
// primary colour where the glyph has a filled form (pin, thumbs), else in the primary colour.
QIcon glyphIcon(Glyph glyph);

// The SVG source of a glyph, for tests and previews.
QByteArray glyphSvg(Glyph glyph, const QColor &color, bool filled);

} // namespace velkarion::ui
