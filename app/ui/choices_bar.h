#pragma once

#include "pipeline/output_target.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;

namespace velkarion::pipeline {
class WorkspaceController;
}

namespace velkarion::ui {

// The output choices above the input: the language chips with their add button, the tone
// slider with its description, the target and the task pickers. Shows the controller's choices
// and calls its operations.
class ChoicesBar final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kToneWidth = 220;

    explicit ChoicesBar(pipeline::WorkspaceController &controller, QWidget *parent = nullptr);

    // The targets by their shortcut numbers (Ctrl+Shift+1 is the first).
    static const QList<pipeline::OutputTarget> &numberedTargets();

    void refresh();
    // Puts the pickers under the tone when one row would be wider than `contentWidth`.
    void fitWidth(int contentWidth);

    QList<QPushButton *> languageChips() const { return m_chips; }
    QSlider *toneSlider() const { return m_tone; }
    QPushButton *targetButton() const { return m_target; }
    QPushButton *taskButton() const { return m_task; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildTone();
    void retranslate();
    void refreshChips();
    void removeLanguage(const QString &code);
    void refreshTone();
    void refreshPickers();
    void arrange(bool stacked);

    QPointer<pipeline::WorkspaceController> m_controller;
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
    QGridLayout *m_pickers = nullptr;
    bool m_stacked = false;
    QLabel *m_targetLabel = nullptr;
    QPushButton *m_target = nullptr;
    QPushButton *m_task = nullptr;
};

} // namespace velkarion::ui
