#pragma once

#include "core/app_config.h"
#include "pipeline/writing_tools_edits.h"
#include "ui/icons.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

class QEvent;
class QLabel;
class QFrame;
class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace velkarion::pipeline {
class WorkspaceController;
}

namespace velkarion::ui {

class CardFrame;
class ComposingTextEdit;

// The writing tools of the input field: a toolbar for under the input (mark a term, add context)
// and the notes panel (editing request, terms and notes, undo, restore or redo, clear all). Owns
// both widgets, which the main window places in its layout; edits go to the controller as its
// pending author input, and a timer applies them after a pause. Lives on the UI thread; the
// controller and the input field must outlive it or be destroyed with it.
//
// Placing it: toolbar() goes right under the input field. At an available width w with
// sideBySide(w), notesPanel() stands right of the input, kSideBySideSpacing away, with the fixed
// width sideWidth(w) and setSideBySide(true); otherwise it goes under the input with the fixed
// height preferredNarrowHeight(text scale), read again on narrowHeightChanged(). The panel does
// not write the input text to the controller: whoever owns the field keeps calling setInput.
class WritingToolsPanel final : public QObject
{
    Q_OBJECT
public:
    // Layout of the notes panel, in logical pixels.
    static constexpr int kSideBySideMinWidth = 860;
    static constexpr int kSideBySideSpacing = 18;
    static constexpr int kSideMinWidth = 280;
    static constexpr int kSideMaxWidth = 380;
    static constexpr double kSideWidthShare = 0.29;
    // The longest meaning or editing request, in UTF-16 code units.
    static constexpr int kMaxFieldLength = 2000;

    // The apply delay is `config.autoRunMs`; 0 or less keeps changes pending.
    WritingToolsPanel(pipeline::WorkspaceController &controller, QPlainTextEdit *input,
        const core::AppConfig &config, QWidget *parent = nullptr);
    ~WritingToolsPanel() override;

    QWidget *toolbar() const { return m_toolbar; }
    QWidget *notesPanel() const { return m_notes; }

    // Whether the notes panel stands beside the input at this available width, and how wide it
    // is then.
    static bool sideBySide(int availableWidth);
    static int sideWidth(int availableWidth);
    // Shows the divider line on the panel's left, for the side-by-side layout.
    void setSideBySide(bool sideBySide);
    // The notes panel's height under the input, for the narrow layout.
    int preferredNarrowHeight(double textScale = 1.0) const;
    // The height the notes panel's parts need with every row of the list shown: the panel
    // takes no more, beside the input or under it.
    int naturalHeight() const;

    // View state, for the main window and tests.
    QString selectedKey() const { return m_selectedKey; }
    QString editingKey() const { return m_editingKey; }
    QString relinkKey() const { return m_relinkKey; }
    bool expanded() const { return m_expanded; }
    bool hasUndoMemory() const { return m_undo.has_value(); }
    bool applyPending() const { return m_applyTimer.isActive(); }
    int applyDelayMs() const { return m_applyTimer.interval(); }
    // The trimmed selection of the input field, when there is one.
    std::optional<pipeline::InputSelection> inputSelection() const;

Q_SIGNALS:
    // preferredNarrowHeight() changed.
    void narrowHeightChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    void buildNotesPanel();
    QWidget *buildRequestSection();
    void retranslate();
    void redrawIcons();

    pipeline::AuthorInput current() const;
    bool panelComposing() const;
    bool canAddNote() const;
    bool canClearAll() const;
    void change(const pipeline::AuthorInput &next);
    void restartApplyTimer();
    void applyNow();

    void addTerm();
    void addNote();
    void deleteItem(const QString &key);
    void undoDeletion();
    void clearAll();
    void startEditing(const QString &key);
    void finishEditing();
    void startRelink(const QString &key);
    void linkToSelection();
    void locate(const QString &key, bool next);
    void selectRow(const QString &key);
    void followCaret();

    void refresh();
    void synchronise();
    QString signature() const;
    void rebuildList();
    // A list row's frame and its first line: the icon and the label that locates the row's
    // text in the input.
    struct RowStart
    {
        CardFrame *row;
        QVBoxLayout *layout;
        QHBoxLayout *top;
        QLabel *label;
    };
    RowStart startRow(const QString &name, const QString &key, Glyph glyph, const QString &iconTip,
        const QString &text, int spacing);
    QWidget *termRow(const QString &term, int occurrences);
    QWidget *noteRow(const pipeline::AuthorNote &note, const QString &key);
    void refreshRequestSection();
    void fitRequestSection();
    void refreshControls();
    void refreshHighlights();
    void revealSelectedRow();

    QPointer<pipeline::WorkspaceController> m_controller;
    QPointer<QPlainTextEdit> m_input;
    QPointer<QWidget> m_toolbar;
    QPointer<QWidget> m_notes;

    QPushButton *m_markTerm = nullptr;
    QPushButton *m_addContext = nullptr;

    QFrame *m_divider = nullptr;
    QLabel *m_requestIcon = nullptr;
    QLabel *m_requestHeading = nullptr;
    QLabel *m_requestOptional = nullptr;
    QLabel *m_draft = nullptr;
    QPushButton *m_startAgain = nullptr;
    ComposingTextEdit *m_request = nullptr;
    QPushButton *m_clearRequest = nullptr;
    QScrollArea *m_requestScroll = nullptr;
    QLabel *m_header = nullptr;
    QPushButton *m_toggle = nullptr;
    QScrollArea *m_listScroll = nullptr;
    QLabel *m_attention = nullptr;
    QPushButton *m_undoButton = nullptr;
    QPushButton *m_restore = nullptr;
    QLabel *m_pending = nullptr;
    QPushButton *m_clearAll = nullptr;
    // Widgets of the current list, replaced by every rebuild.
    QPointer<ComposingTextEdit> m_meaningEditor;
    QPointer<QPushButton> m_doneEditing;
    QPointer<QPushButton> m_linkButton;

    QString m_selectedKey;
    QString m_editingKey;
    QString m_relinkKey;
    std::optional<pipeline::UndoMemory> m_undo;
    bool m_expanded = true;
    pipeline::NoteIdSource m_noteIds;
    int m_seenRevision = 0;
    QTimer m_applyTimer;
    bool m_inputComposing = false;
    bool m_sideBySide = false;
    bool m_updatingRequest = false;
    bool m_themeRefreshQueued = false;
    QString m_signature;
    int m_shownNarrowHeight = -1;
};

} // namespace velkarion::ui
