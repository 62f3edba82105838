#pragma once

#include <QPlainTextEdit>

#include <functional>

class QKeyEvent;

namespace velkarion::ui {

// A widget with this property set keeps Ctrl+Enter and Escape for itself: the window's keys
// yield to an open editor's.
inline constexpr char kOwnEditingKeys[] = "velkarionOwnEditingKeys";

// A plain text field that tells whether an input-method composition is in progress, which the
// toolkit's text change alone does not, and that can keep its text within a length. Tab moves the
// focus on. Used for the input and for the writing tools' fields.
class ComposingTextEdit final : public QPlainTextEdit
{
public:
    explicit ComposingTextEdit(QWidget *parent = nullptr);

    bool composing() const { return m_composing; }
    // The longest text in UTF-16 code units; 0 for no limit. Longer text is cut once no
    // composition is in progress.
    void setMaxLength(int length);
    // Called when a composition begins (true) or ends (false).
    std::function<void(bool)> onComposition;

protected:
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void limit();

    bool m_composing = false;
    int m_maxLength = 0;
};

} // namespace velkarion::ui
