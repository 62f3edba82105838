/*
 * Stacks up to five parts from top to bottom and divides the height among them. Three take their
 * natural height; shares() gives the rest to input and results, starting from split() and raising
 * each to its own minimum. heightForWidth() uses the same functions to find the least height, and
 * setGeometry() uses them to place the parts. A part that is missing or hidden takes neither
 * height nor gap.
 */
#include "ui/column_layout.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>
#include <cmath>

namespace velkarion::ui {

namespace {
constexpr qreal kInputLineHeight = 40.6; // one line of 14-point text at line height 1.45
constexpr qreal kInputPadding = 24;
constexpr qreal kResultsMinHeight = 160;
} // namespace

ColumnLayout::ColumnLayout(QWidget *parent)
    : QLayout(parent)
{
}

// Deletes the layout items only; the widgets belong to their parent widget.
ColumnLayout::~ColumnLayout()
{
    for (QLayoutItem *&item : m_parts) {
        delete item;
        item = nullptr;
    }
}

void ColumnLayout::setPart(Part part, QWidget *widget)
{
    addChildWidget(widget);
    // Frees the item that held this slot before, if any, but not its widget.
    delete m_parts[part];
    m_parts[part] = new QWidgetItem(widget);
    invalidate();
}

void ColumnLayout::setVisibleHeight(int height)
{
    if (height != m_visibleHeight) {
        m_visibleHeight = height;
        invalidate();
    }
}

void ColumnLayout::setTextScale(qreal scale)
{
    // A scale of zero or less is ignored, since it would do away with the minimum heights.
    if (scale > 0 && scale != m_textScale) {
        m_textScale = scale;
        invalidate();
    }
}

// The input gets half, less if the results would drop below their minimum, but at least one line.
// At scale 1, 600 pixels give 300 and 300; 250 give min(125, 90) = 90 and 160; 0 gives 65 and 160,
// which exceeds the space and makes the column grow.
ColumnLayout::Split ColumnLayout::split(int available, qreal textScale)
{
    const qreal g = available;
    const qreal input = std::max(kInputLineHeight * textScale + kInputPadding,
        std::min(g / 2, g - kResultsMinHeight * textScale));
    const qreal results = std::max(kResultsMinHeight * textScale, g - input);
    return { int(std::ceil(input)), int(std::ceil(results)) };
}

void ColumnLayout::addItem(QLayoutItem *item)
{
    // Parts are placed with setPart; anything else would have no place in the column.
    for (QLayoutItem *&slot : m_parts) {
        if (!slot) {
            slot = item;
            return;
        }
    }
    // The layout owns what it is given, so an item that finds no free slot is deleted.
    delete item;
}

// Indexes count filled slots only: with just Choices and Tools set, index 1 is Tools. count() and
// takeAt() must skip empty slots in the same way, because Qt walks a layout by index until it gets
// null.
QLayoutItem *ColumnLayout::itemAt(int index) const
{
    int seen = 0;
    for (QLayoutItem *item : m_parts) {
        if (item && seen++ == index)
            return item;
    }
    return nullptr;
}

QLayoutItem *ColumnLayout::takeAt(int index)
{
    int seen = 0;
    for (QLayoutItem *&item : m_parts) {
        if (item && seen++ == index) {
            QLayoutItem *taken = item;
            // The caller now owns the item, and the indexes of later parts drop by one.
            item = nullptr;
            return taken;
        }
    }
    return nullptr;
}

int ColumnLayout::count() const
{
    return int(std::count_if(m_parts.cbegin(), m_parts.cend(), [](QLayoutItem *item) {
        return item != nullptr;
    }));
}

int ColumnLayout::naturalHeight(Part part, int width) const
{
    QLayoutItem *item = m_parts[part];
    if (!item || item->isEmpty())
        return 0;
    // Wrapped content depends on the width, so its plain size hint would not do.
    const int natural = item->hasHeightForWidth() ? item->heightForWidth(width)
                                                  : item->sizeHint().height();
    return std::max(natural, item->minimumSize().height());
}

int ColumnLayout::fixedHeight(int width) const
{
    return naturalHeight(Choices, width) + naturalHeight(Tools, width)
        + naturalHeight(Actions, width);
}

int ColumnLayout::gaps() const
{
    int visible = 0;
    for (QLayoutItem *item : m_parts)
        visible += item && !item->isEmpty();
    // Three visible parts have two gaps. spacing() can be negative when neither the layout nor the
    // style sets one, hence the lower limit of 0.
    return std::max(0, visible - 1) * std::max(0, spacing());
}

int ColumnLayout::leastHeight(Part part) const
{
    QLayoutItem *item = m_parts[part];
    return item && !item->isEmpty() ? item->minimumSize().height() : 0;
}

ColumnLayout::Split ColumnLayout::shares(int available, int width) const
{
    // What a part cannot do without (the notes panel beside the input) wins over the split;
    // the results are never cut short of their whole text: the column grows and scrolls.
    Split result = split(available, m_textScale);
    result.input = std::max(result.input, leastHeight(Input));
    result.results = std::max({ result.results, leastHeight(Results), naturalHeight(Results, width) });
    return result;
}

int ColumnLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    // With nothing available, shares() returns the smallest heights it allows, so the sum is the
    // least height at this width.
    const Split least = shares(0, inner);
    return fixedHeight(inner) + least.input + least.results + gaps() + margins.top()
        + margins.bottom();
}

QSize ColumnLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    int width = 0;
    for (QLayoutItem *item : m_parts) {
        if (item && !item->isEmpty())
            width = std::max(width, item->minimumSize().width());
    }
    width += margins.left() + margins.right();
    return { width, heightForWidth(width) };
}

QSize ColumnLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    int width = 0;
    for (QLayoutItem *item : m_parts) {
        if (item && !item->isEmpty())
            width = std::max(width, item->sizeHint().width());
    }
    width += margins.left() + margins.right();
    return { width, heightForWidth(width) };
}

void ColumnLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int width = area.width();
    // The input's share comes from the height in view, not from a column that has grown for
    // long results; the results take whatever is left below it.
    const int inView = m_visibleHeight > 0
        ? std::min(area.height(), m_visibleHeight - contentsMargins().top() - contentsMargins().bottom())
        : area.height();
    Split heights = shares(inView - fixedHeight(width) - gaps(), width);
    // For example, with no margins or gaps, an area of 1000, a view of 600 and fixed parts of 200:
    // the split of 400 gives the input 200, and short results grow to 1000 - 200 - 200 = 600.
    heights.results = std::max(heights.results, area.height() - fixedHeight(width) - gaps() - heights.input);
    int y = area.y();
    for (int part = 0; part < PartCount; ++part) {
        QLayoutItem *item = m_parts[part];
        if (!item || item->isEmpty())
            continue;
        int height = naturalHeight(Part(part), width);
        if (part == Input)
            height = heights.input;
        else if (part == Results)
            height = heights.results;
        item->setGeometry(QRect(area.x(), y, width, height));
        y += height + std::max(0, spacing());
    }
}

} // namespace velkarion::ui
