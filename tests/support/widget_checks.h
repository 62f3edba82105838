#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace velkarion::test {

// The shown buttons and single-line labels under `root` that are narrower than their text needs,
// and the wrapped labels lower than their lines need, each as "text (size < needed)"; `window` is the top-level widget whose visibility counts.
inline QStringList clippedTexts(const QWidget *root, const QWidget *window)
{
    QStringList clipped;
    const auto check = [&](const QWidget *widget, const QString &text) {
        if (widget->width() < widget->sizeHint().width())
            clipped << QStringLiteral("%1 (%2 < %3)").arg(text).arg(widget->width()).arg(
                widget->sizeHint().width());
    };
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(window) && !button->text().isEmpty())
            check(button, button->text());
    }
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty())
            continue;
        if (!label->wordWrap()) {
            check(label, label->text());
        } else if (label->height() < label->heightForWidth(label->width())) {
            // A wrapped label cut off below its last line.
            clipped << QStringLiteral("%1 (height %2 < %3)")
                           .arg(label->text())
                           .arg(label->height())
                           .arg(label->heightForWidth(label->width()));
        }
    }
    return clipped;
}

inline void expectNoClippedText(const QWidget *root, const QWidget *window)
{
    EXPECT_EQ(clippedTexts(root, window), QStringList());
}

} // namespace velkarion::test
