#pragma once

#include <QFrame>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace velkarion::ui {

// The evaluation record under the result actions: a note field and the "Don't log" toggle,
// side by side when the box is wide enough, one above the other otherwise.
class EvaluationBox final : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kSideBySideWidth = 640;
    static constexpr qreal kToggleShare = 0.46;

    // `textScale` widens the side-by-side threshold with the desktop's text size.
    explicit EvaluationBox(qreal textScale, QWidget *parent = nullptr);

    QPlainTextEdit *note() const { return m_note; }
    QCheckBox *doNotLog() const { return m_doNotLog; }
    bool sideBySide() const { return m_sideBySide; }
    // Shows `text` without reporting it as an edit.
    void setNote(const QString &text);

Q_SIGNALS:
    void noteEdited(const QString &text);
    void doNotLogClicked(bool on);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();
    void retranslate();

    qreal m_textScale = 1.0;
    QBoxLayout *m_layout = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QCheckBox *m_doNotLog = nullptr;
    QLabel *m_hint = nullptr;
    QWidget *m_toggleBox = nullptr;
    bool m_sideBySide = false;
    bool m_updating = false;
};

} // namespace velkarion::ui
