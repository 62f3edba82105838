#pragma once

#include "ui/icons.h"
#include "ui/theme.h"

#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>

// Small builders the main window's parts share.
namespace velkarion::ui::page {

// A frameless area that scrolls its widget vertically only: a dialog's body.
inline QScrollArea *verticalScrollArea(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// A label that wraps and never reads its text as markup.
inline QLabel *plainLabel(QWidget *parent, const char *objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

inline QToolButton *iconButton(Glyph glyph, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(glyphIcon(glyph));
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    setRole(button, role::kIcon);
    return button;
}

// A chip-shaped button that opens its own menu.
inline QPushButton *menuButton(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    setRole(button, role::kChip);
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(
        QStringLiteral("QPushButton::menu-indicator { image: none; width: 0px; }"));
    button->setMenu(new QMenu(button));
    return button;
}

inline void scaleFont(QWidget *widget, qreal pointSize)
{
    QFont font = widget->font();
    font.setPointSizeF(pointSize);
    widget->setFont(font);
}

} // namespace velkarion::ui::page
