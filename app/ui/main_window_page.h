#pragma once

#include "core/app_config.h"

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QToolButton;

namespace velkarion::engines {
class ServerSupervisor;
}
namespace velkarion::pipeline {
class WorkspaceController;
struct LaneResult;
}

namespace velkarion::ui {

class CardFrame;
class InputField;
class ResultCard;

// The working screen: output choices, the input, the run row, one card per lane, the result
// actions and the status line. Shows the controller's state and calls its operations; keeps
// nothing of its own but the selected lane and a passing status text such as "Copied".
class MainWindowPage final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSideBySideMinWidth = 680;
    static constexpr int kSideBySideMaxLanes = 3;
    static constexpr int kSideBySideSpacing = 10;
    static constexpr int kStackedCardHeight = 280;
    static constexpr int kStackedSpacing = 12;
    static constexpr int kToneWidth = 220;

    // `supervisor` may be null (no server status then); both must outlive the page or be
    // destroyed with it.
    MainWindowPage(pipeline::WorkspaceController &controller,
                   engines::ServerSupervisor *supervisor, core::AppConfig config,
                   QWidget *parent = nullptr);
    ~MainWindowPage() override;

    // A message from outside the workspace, such as a failed quit.
    void setStatus(const QString &text);
    QString status() const;

    QPlainTextEdit *inputField() const;
    QPushButton *runButton() const { return m_run; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *copyButton() const { return m_copy; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QList<QPushButton *> languageChips() const { return m_chips; }
    QSlider *toneSlider() const { return m_tone; }
    QPushButton *targetButton() const { return m_target; }
    QPushButton *taskButton() const { return m_task; }
    // The cards in lane order; empty while the placeholder shows.
    QList<CardFrame *> cards() const;
    QString cardText(int index) const;
    bool cardsSideBySide() const { return m_sideBySide; }
    bool placeholderShown() const;
    QString serverStatusText() const;
    QString selectedLaneId() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildChoices();
    QWidget *buildTone();
    QWidget *buildRunRow();
    void retranslate();

    void refresh();
    void refreshChips();
    void removeLanguage(const QString &code);
    void refreshTone();
    void refreshPickers();
    void refreshRunRow();
    void refreshStatus();
    void refreshServerStatus();
    void rebuildResults();
    void updateCard(const QString &laneId);
    void arrangeCards();
    void selectLane(const QString &laneId);
    bool allSame() const;
    const pipeline::LaneResult *selectedLane() const;
    bool laneUsable(const pipeline::LaneResult &lane) const;
    void copySelected();
    bool handleKey(QKeyEvent *event);

    QPointer<pipeline::WorkspaceController> m_controller;
    QPointer<engines::ServerSupervisor> m_supervisor;
    core::AppConfig m_config;

    QScrollArea *m_scroll = nullptr;
    QLabel *m_productName = nullptr;
    QLabel *m_languageHeading = nullptr;
    QBoxLayout *m_chipRow = nullptr;
    QList<QPushButton *> m_chips;
    QStringList m_chipCodes;
    QPushButton *m_addLanguage = nullptr;
    QWidget *m_toneBox = nullptr;
    QLabel *m_casual = nullptr;
    QLabel *m_formal = nullptr;
    QSlider *m_tone = nullptr;
    QLabel *m_toneValue = nullptr;
    QBoxLayout *m_toneNumbers = nullptr;
    QLabel *m_targetLabel = nullptr;
    QPushButton *m_target = nullptr;
    QPushButton *m_task = nullptr;
    QLabel *m_inputLabel = nullptr;
    InputField *m_input = nullptr;
    QPushButton *m_run = nullptr;
    QPushButton *m_stop = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QWidget *m_results = nullptr;
    QFrame *m_placeholder = nullptr;
    QLabel *m_placeholderTitle = nullptr;
    QLabel *m_serverStatus = nullptr;
    QList<ResultCard *> m_cards;
    QPushButton *m_copy = nullptr;
    QLabel *m_status = nullptr;

    int m_shownRevision = -1;
    QStringList m_shownLanes;
    QString m_selectedLane;
    QString m_localStatus;
    QString m_shownControllerStatus;
    bool m_sideBySide = false;
    bool m_updatingInput = false;
};

} // namespace velkarion::ui
