#pragma once

#include "ui/icons.h"
#include "ui/theme.h"

#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>

// Builders and measures the writing tools' parts share.
namespace velkarion::ui::tools {

constexpr int kPadding = 10;
constexpr int kSpacing = 8;
constexpr int kRowSpacing = 6;
constexpr int kIconSize = 16;
constexpr int kRequestMinLines = 2;
constexpr int kRequestMaxLines = 6;
constexpr int kMeaningMinLines = 4;
constexpr int kMeaningMaxLines = 12;
constexpr int kDraftMaxLines = 6;
constexpr int kComposeRequestMinHeight = 160;
// Heights of the narrow layout's notes panel, before the text scale.
constexpr int kNarrowBase = 140;
constexpr int kNarrowContent = 52;
constexpr int kNarrowExpanded = 340;
constexpr int kNarrowPending = 95;
constexpr int kNarrowIdle = 70;
constexpr int kNarrowExtraButton = 48;
constexpr int kNarrowListPadding = 12;

inline constexpr char kKeyProperty[] = "itemKey";

inline QString shortcutHint(QChar letter) { return QStringLiteral("Ctrl+Shift+") + letter; }

// The glyph the shared icon set lacks: an arrow down to the next occurrence, drawn like the
// others, in the text colour of the theme in force.
inline QIcon nextOccurrenceIcon()
{
    const ColorScheme &scheme = Theme::current().scheme();
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(kIconSize, kIconSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(scheme.onSurface, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(8, 3), QPointF(8, 12.5));
    p.drawLine(QPointF(4.5, 9), QPointF(8, 12.5));
    p.drawLine(QPointF(11.5, 9), QPointF(8, 12.5));
    return QIcon(pixmap);
}

inline QLabel *iconLabel(Glyph glyph, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(glyphIcon(glyph).pixmap(kIconSize, kIconSize));
    label->setFixedSize(kIconSize, kIconSize);
    return label;
}

inline QToolButton *iconButton(const QIcon &icon, const QString &toolTip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setAutoRaise(true);
    setRole(button, role::kIcon);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    return button;
}

inline QPushButton *textButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    setRole(button, role::kText);
    button->setCursor(Qt::PointingHandCursor);
    // Narrower than elsewhere: the side panel is only 280 pixels wide at its narrowest.
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 4px; }"));
    return button;
}

inline QLabel *secondaryLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    setRole(label, role::kSecondary);
    label->setWordWrap(true);
    return label;
}

// The number of visual lines of a plain text field's document.
inline int visualLines(const QPlainTextEdit *edit)
{
    int lines = 0;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return lines;
}

// Fits a text field's height to its content, between `minLines` and `maxLines` lines.
inline void fitLines(QPlainTextEdit *edit, int minLines, int maxLines)
{
    const int lines = std::clamp(visualLines(edit), minLines, maxLines);
    const int frame = 2 + 12; // the field's border and padding in the style sheet
    const int height = lines * edit->fontMetrics().lineSpacing()
        + int(2 * edit->document()->documentMargin()) + frame;
    if (edit->height() != height)
        edit->setFixedHeight(height);
}

// `text` cut after `maxLines` lines at `width`, with an ellipsis when cut.
inline QString elidedLines(const QString &text, const QFont &font, int width, int maxLines)
{
    if (width <= 0)
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    int shown = 0;
    int end = 0;
    while (shown < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        end = line.textStart() + line.textLength();
        ++shown;
    }
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (!more)
        return text;
    return text.left(std::max(0, end - 1)).trimmed() + QStringLiteral("…");
}

} // namespace velkarion::ui::tools
