/*
 * Paints a rounded card by hand. setSelected() stores the flag and schedules a repaint, and
 * paintEvent() turns the flag into border width and colour, reading the theme afresh at each
 * paint.
 */
#include "ui/card_frame.h"

#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace velkarion::ui {

namespace {
constexpr int kPadding = 14;
}

CardFrame::CardFrame(QWidget *parent)
    : QFrame(parent)
{
    // Keeps a layout's children clear of the border, which is drawn inside the full rect.
    setContentsMargins(kPadding, kPadding, kPadding, kPadding);
}

void CardFrame::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void CardFrame::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = Theme::current().scheme();
    const qreal width = m_selected ? kSelectedCardBorderWidth : kCardBorderWidth;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the path; inset by half its width so the whole border is inside.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(m_selected ? scheme.primary : scheme.cardAccent, width));
    painter.setBrush(scheme.containerLowest);
    painter.drawRoundedRect(box, kCardRadius, kCardRadius);
}

} // namespace velkarion::ui
