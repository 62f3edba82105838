#pragma once

#include "core/app_config.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QBoxLayout;
class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QToolButton;
class QUrl;

namespace velkarion::engines {
class ServerSupervisor;
}
namespace velkarion::pipeline {
class WorkspaceController;
struct LaneResult;
}

namespace velkarion::ui {

class CardFrame;
class ColumnLayout;
class ComposingTextEdit;
class ResultCard;
class ChoicesBar;
class EvaluationBox;
class UpdateBanner;
class WritingToolsPanel;

// The working screen: update banner, title row, output choices, the input, the run row, one card
// per lane, the result actions, the evaluation record and the status line. Shows the controller's
// state and calls its operations; keeps nothing of its own but the selected lane, the applied
// lane and a passing status text such as "Copied". Window-level actions (quit, pin, hide, grow,
// settings) are signals for the window that holds the page.
class MainWindowPage final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSideBySideMinWidth = 680;
    static constexpr int kSideBySideMaxLanes = 3;
    static constexpr int kSideBySideSpacing = 10;
    static constexpr int kStackedSpacing = 12;
    // The most height the input area takes on for the notes panel beside it.
    static constexpr int kNotesBesideMaxHeight = 560;

    // `supervisor` may be null (no server status then); both must outlive the page or be
    // destroyed with it.
    MainWindowPage(pipeline::WorkspaceController &controller,
                   engines::ServerSupervisor *supervisor, core::AppConfig config,
                   QWidget *parent = nullptr);
    ~MainWindowPage() override;

    // A message from outside the workspace, such as a failed quit.
    void setStatus(const QString &text);
    QString status() const;

    // A newer release: shows the banner until "Later" or until the page is made again.
    void showUpdate(const QString &version, const QUrl &link);
    // The scaled size of 14-point text divided by 14.
    qreal textScale() const;

    QPlainTextEdit *inputField() const;
    QWidget *updateBanner() const;
    QToolButton *pinButton() const { return m_pin; }
    QToolButton *settingsButton() const { return m_settings; }
    QToolButton *quitButton() const { return m_quit; }
    QPushButton *replaceButton() const { return m_replace; }
    QPushButton *refineButton() const { return m_refine; }
    QPlainTextEdit *noteField() const;
    QCheckBox *doNotLogToggle() const;
    bool evaluationSideBySide() const;
    QWidget *inputArea() const { return m_inputArea; }
    QWidget *resultsArea() const { return m_resultsArea; }
    WritingToolsPanel *writingTools() const { return m_tools; }
    // The notes panel stands beside the input (wide) rather than under the run row.
    bool notesPanelBeside() const;
    // The width the column gives its parts.
    int contentWidth() const;
    QPushButton *runButton() const { return m_run; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *copyButton() const { return m_copy; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QList<QPushButton *> languageChips() const;
    QSlider *toneSlider() const;
    QPushButton *targetButton() const;
    QPushButton *taskButton() const;
    // The cards in lane order; empty while the placeholder shows.
    QList<CardFrame *> cards() const;
    QString cardText(int index) const;
    QPlainTextEdit *cardEditor(int index) const;
    QToolButton *thumbUp(int index) const;
    QToolButton *thumbDown(int index) const;
    QString cardFooter(int index) const;
    bool cardsSideBySide() const { return m_sideBySide; }
    bool placeholderShown() const;
    QString serverStatusText() const;
    QString selectedLaneId() const;
    QString appliedLaneId() const { return m_appliedLane; }

Q_SIGNALS:
    void quitRequested();
    void settingsRequested();
    // Always-on-top was flipped (and saved); the window applies it.
    void alwaysOnTopChanged(bool onTop);
    // Escape: the request was finished; the window gets out of the way.
    void hideRequested();
    // The content overflows by this many pixels.
    void growHeightRequested(int pixels);
    // Replace: `text`, converted for the target, goes back to where the input came from.
    void pasteBackRequested(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildTitleRow();
    QWidget *buildRunRow();
    QWidget *buildActions();
    void retranslate();

    void refresh();
    void refreshRunRow();
    void refreshStatus();
    void refreshServerStatus();
    void rebuildResults();
    void updateCard(const QString &laneId);
    void showCard(ResultCard *card);
    void refreshSelection();
    void refreshActionLabels();
    void revealResults();
    void showOutcome(const QString &text);
    void orderTabs();
    void arrangeCards();
    void selectLane(const QString &laneId);
    const pipeline::LaneResult *selectedLane() const;
    void apply(bool pasteBack);
    void rate(const QString &laneId, const QString &rating);
    void flipAlwaysOnTop();
    void placeNotesPanel();
    void fitInputToNotes();
    void checkGrowth();
    bool pasteBackEligible() const;
    bool handleKey(QKeyEvent *event);

    QPointer<pipeline::WorkspaceController> m_controller;
    QPointer<engines::ServerSupervisor> m_supervisor;
    core::AppConfig m_config;

    QScrollArea *m_scroll = nullptr;
    ColumnLayout *m_column = nullptr;
    UpdateBanner *m_banner = nullptr;
    QToolButton *m_pin = nullptr;
    QToolButton *m_settings = nullptr;
    QToolButton *m_quit = nullptr;
    QLabel *m_productName = nullptr;
    ChoicesBar *m_choices = nullptr;
    QLabel *m_inputLabel = nullptr;
    ComposingTextEdit *m_input = nullptr;
    QWidget *m_inputArea = nullptr;
    QBoxLayout *m_inputRow = nullptr;
    WritingToolsPanel *m_tools = nullptr;
    bool m_notesBeside = false;
    bool m_notesPlaced = false;
    QWidget *m_toolsBlock = nullptr;
    QPushButton *m_run = nullptr;
    QPushButton *m_stop = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QWidget *m_resultsArea = nullptr;
    QWidget *m_results = nullptr;
    QGridLayout *m_cardGrid = nullptr;
    QFrame *m_placeholder = nullptr;
    QLabel *m_placeholderTitle = nullptr;
    QLabel *m_serverStatus = nullptr;
    QList<ResultCard *> m_cards;
    QPushButton *m_replace = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_refine = nullptr;
    EvaluationBox *m_evaluation = nullptr;
    QLabel *m_status = nullptr;

    QStringList m_shownLanes;
    QString m_selectedLane;
    QString m_appliedLane;
    QString m_localStatus;
    QString m_shownControllerStatus;
    bool m_sideBySide = false;
    bool m_shownSame = false;
    bool m_resultsShown = false;
    bool m_revealPending = false;
    int m_shownRevision = -1;
    bool m_copied = false;
    QTimer m_outcomeTimer;
    bool m_growCheckPending = true;
    bool m_updatingInput = false;
};

} // namespace velkarion::ui
