/*
 * Cuts text to a maximum length, but waits while an input method is composing. Text changes and
 * finished compositions both lead to limit(), which makes the checks itself.
 */
#include "ui/composing_text_edit.h"

#include <QInputMethodEvent>
#include <QTextCursor>

namespace velkarion::ui {

ComposingTextEdit::ComposingTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { limit(); });
}

void ComposingTextEdit::setMaxLength(int length)
{
    m_maxLength = length;
    limit();
}

void ComposingTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const bool was = m_composing;
    // Set before the base call, whose text changes run limit() and must see the new state.
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
    if (!m_composing)
        limit(); // the composition is completed before the limit cuts
    // A preedit change alone leaves the document as it was.
    if (was != m_composing && onComposition)
        onComposition(m_composing);
}

void ComposingTextEdit::limit()
{
    if (m_maxLength <= 0 || m_composing || toPlainText().size() <= m_maxLength)
        return;
    QTextCursor cursor(document());
    cursor.setPosition(m_maxLength);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    // Emits textChanged and so enters limit() again, which then stops at the length check.
    cursor.removeSelectedText();
}

} // namespace velkarion::ui
