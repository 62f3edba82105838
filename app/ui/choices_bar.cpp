/*
 * Builds the output choices and keeps them in step with the controller, which holds the actual
 * state. Clicks, menu entries and slider moves call controller setters, and refresh() reads
 * everything back into the widgets. The three menus are refilled whenever they open, so they
 * follow the current language and choices. The pickers sit in one grid that arrange() fills in one
 * of two shapes, chosen by fitWidth().
 */
#include "ui/choices_bar.h"

#include "pipeline/lane_view.h"
#include "pipeline/languages.h"
#include "pipeline/workspace_controller.h"
#include "ui/icons.h"
#include "ui/page_widgets.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

namespace velkarion::ui {

using pipeline::OutputTarget;
using pipeline::WritingTask;

// The order is the shortcut order: targetHint() derives its number from the position and the
// target menu lists the same sequence, so moving an entry changes the shortcut shown for it.
const QList<OutputTarget> &ChoicesBar::numberedTargets()
{
    static const QList<OutputTarget> targets { OutputTarget::Plain, OutputTarget::Slack,
        OutputTarget::Dm, OutputTarget::Email, OutputTarget::PrComment, OutputTarget::Speaking };
    return targets;
}

namespace {

QString targetLabel(OutputTarget target)
{
    // There is no default case, so a compiler that checks enum switches can warn when a target is
    // added without a label.
    switch (target) {
    case OutputTarget::Plain:
        return ChoicesBar::tr("General");
    case OutputTarget::Slack:
        return QStringLiteral("Slack");
    case OutputTarget::Dm:
        return ChoicesBar::tr("DM");
    case OutputTarget::Email:
        return ChoicesBar::tr("Email");
    case OutputTarget::PrComment:
        return ChoicesBar::tr("PR comment");
    case OutputTarget::Speaking:
        return ChoicesBar::tr("Speaking");
    }
    return {};
}

Glyph targetGlyph(OutputTarget target)
{
    switch (target) {
    case OutputTarget::Plain:
        return Glyph::Notes;
    case OutputTarget::Slack:
        return Glyph::Tag;
    case OutputTarget::Dm:
        return Glyph::Chat;
    case OutputTarget::Email:
        return Glyph::Mail;
    case OutputTarget::PrComment:
        return Glyph::Code;
    case OutputTarget::Speaking:
        return Glyph::Voice;
    }
    // Reached only for a value outside the cases above, which falls back to the general glyph.
    return Glyph::Notes;
}

// The position becomes a one-based number: Email is at index 3, so its hint is Ctrl+Shift+4. A
// target has to be in numberedTargets() to get a usable number.
QString targetHint(OutputTarget target)
{
    return QStringLiteral("Ctrl+Shift+%1").arg(ChoicesBar::numberedTargets().indexOf(target) + 1);
}

QString taskLabel(WritingTask task)
{
    return task == WritingTask::Rewrite ? ChoicesBar::tr("Rewrite my text")
                                        : ChoicesBar::tr("Compose a message");
}

// One description per tone level of the language, lowest first.
QStringList toneDescriptions(const pipeline::OutputLanguage &language)
{
    QStringList all { ChoicesBar::tr("Informal Korean without honorific endings (banmal)"),
        ChoicesBar::tr("Relaxed, professional language for colleagues"),
        ChoicesBar::tr("Polite, professional language for clients and external contacts"),
        ChoicesBar::tr("Formal language for official documents") };
    const qsizetype levels = pipeline::toneScale(language).size();
    // Keeps the last entries, one per level. With three levels mid(1) drops the first line, so
    // level 1 reads as the relaxed tone; with four levels all lines stay. A scale may have at most
    // four levels, or some would lack a description.
    return all.mid(all.size() - levels);
}

} // namespace

ChoicesBar::ChoicesBar(pipeline::WorkspaceController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(&controller)
{
    auto *box = this;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_languageHeading = new QLabel(box);
    setRole(m_languageHeading, role::kSecondary);
    layout->addWidget(m_languageHeading);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    m_chipRow = new QHBoxLayout;
    m_chipRow->setSpacing(6);
    chips->addLayout(m_chipRow);
    m_addLanguage = page::menuButton(box);
    m_addLanguage->setObjectName(QStringLiteral("addLanguage"));
    m_addLanguage->setIcon(glyphIcon(Glyph::Plus));
    QMenu *addMenu = m_addLanguage->menu();
    // Refilled on each opening, so the menu offers just the languages that are not chosen at that
    // moment.
    connect(addMenu, &QMenu::aboutToShow, this, [this, addMenu] {
        addMenu->clear();
        // The QPointer turns null when the controller is destroyed, and a menu may still open
        // after that.
        if (!m_controller)
            return;
        for (const auto &language : pipeline::outputLanguages()) {
            if (m_controller->chosenLanguages().contains(language.code))
                continue;
            // The code is captured by value because the action fires after the loop has ended.
            addMenu->addAction(language.nativeName, this, [this, code = language.code] {
                if (!m_controller)
                    return;
                QStringList codes = m_controller->chosenLanguages();
                codes << code;
                // The language joins the chosen list before it becomes the current one, so the
                // current language is never missing from the list in between. removeLanguage()
                // works in the opposite order for the same reason.
                m_controller->setChosenLanguages(codes);
                m_controller->setLanguage(code);
            });
        }
    });
    chips->addWidget(m_addLanguage);
    chips->addStretch();
    layout->addLayout(chips);

    // Captions on the first row, buttons on the second, so the pickers line up in any font.
    auto *pickers = new QGridLayout;
    m_pickers = pickers;
    pickers->setHorizontalSpacing(16);
    pickers->setVerticalSpacing(4);
    // Creates m_toneBox without a parent; it gets one when arrange() adds it to the grid.
    buildTone();

    m_targetLabel = new QLabel(box);
    setRole(m_targetLabel, role::kSecondary);
    m_target = page::menuButton(box);
    m_target->setObjectName(QStringLiteral("targetPicker"));
    QMenu *targetMenu = m_target->menu();
    targetMenu->setMinimumWidth(280);
    targetMenu->setMaximumWidth(320);
    connect(targetMenu, &QMenu::aboutToShow, this, [this, targetMenu] {
        targetMenu->clear();
        for (OutputTarget target : numberedTargets()) {
            // QMenu shows the text after the tab in its shortcut column. This is display only and
            // registers no key.
            targetMenu->addAction(glyphIcon(targetGlyph(target)),
                                  targetLabel(target) + QLatin1Char('\t') + targetHint(target),
                                  this, [this, target] {
                                      if (m_controller)
                                          m_controller->setTarget(target);
                                  });
        }
    });

    m_task = page::menuButton(box);
    m_task->setObjectName(QStringLiteral("taskPicker"));
    QMenu *taskMenu = m_task->menu();
    connect(taskMenu, &QMenu::aboutToShow, this, [this, taskMenu] {
        taskMenu->clear();
        for (WritingTask task : { WritingTask::Rewrite, WritingTask::Compose })
            taskMenu->addAction(taskLabel(task), this, [this, task] {
                if (m_controller)
                    m_controller->setTask(task);
            });
    });
    // Attached before arrange(), so the grid already has a parent widget to hand to m_toneBox.
    layout->addLayout(pickers);
    // The grid is still empty, so this call places the pickers although m_stacked is already
    // false.
    arrange(false);
    // Comes last because it ends in refresh(), which fills the slider, labels and buttons built
    // above.
    retranslate();
}

void ChoicesBar::buildTone()
{
    m_toneBox = new QWidget;
    m_toneBox->setFixedWidth(kToneWidth);
    auto *layout = new QVBoxLayout(m_toneBox);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *ends = new QHBoxLayout;
    m_casual = new QLabel(m_toneBox);
    m_formal = new QLabel(m_toneBox);
    setRole(m_casual, role::kSecondary);
    setRole(m_formal, role::kSecondary);
    ends->addWidget(m_casual);
    ends->addStretch();
    ends->addWidget(m_formal);
    layout->addLayout(ends);
    m_tone = new QSlider(Qt::Horizontal, m_toneBox);
    m_tone->setObjectName(QStringLiteral("toneSlider"));
    // One page step moves one tone level; the slider's default of 10 would jump straight to an
    // end.
    m_tone->setPageStep(1);
    // Passes on the user's moves. refreshTone() blocks this signal during its own updates, and a
    // value the controller already has is not sent again.
    connect(m_tone, &QSlider::valueChanged, this, [this](int value) {
        if (m_controller && value != m_controller->toneLevel())
            m_controller->setToneLevel(value);
    });
    layout->addWidget(m_tone);
    // Left empty here; refreshTone() adds one number for each level of the current language.
    m_toneNumbers = new QHBoxLayout;
    layout->addLayout(m_toneNumbers);
    m_toneValue = new QLabel(m_toneBox);
    m_toneValue->setWordWrap(true);
    // Wrapped at the tone control's own width, not at the narrowest width a layout might try.
    m_toneValue->setFixedWidth(kToneWidth);
    setRole(m_toneValue, role::kSecondary);
    layout->addWidget(m_toneValue);
}

// Rebuilds the chips only when the codes differ from m_chipCodes, then updates text and checked
// state on each. Keeping the widgets otherwise preserves keyboard focus and lets a chip's own
// click handler call this. m_chips and the codes keep the same length and order, so one index
// serves both.
void ChoicesBar::refreshChips()
{
    const QStringList &codes = m_controller->chosenLanguages();
    if (codes != m_chipCodes) {
        // Deleting a chip also takes it out of m_chipRow and deletes the remove button inside it.
        qDeleteAll(m_chips);
        m_chips.clear();
        m_chipCodes = codes;
        for (const QString &code : codes) {
            auto *chip = new QPushButton(this);
            chip->setCheckable(true);
            // Reachable with Tab, but a mouse click leaves the focus where it was.
            chip->setFocusPolicy(Qt::TabFocus);
            setRole(chip, role::kChip);
            connect(chip, &QPushButton::clicked, this, [this, code] {
                if (m_controller)
                    m_controller->setLanguage(code);
                // Clicking the chip of the current language unchecks it, as with any checkable
                // button; reading the state back checks it again. It also unchecks the previous
                // chip, since the chips form no exclusive group.
                refreshChips();
            });
            // English is always offered, so it alone cannot be removed.
            if (code != QLatin1String("en")) {
                auto *remove = new QToolButton(chip);
                remove->setObjectName(QStringLiteral("removeLanguage"));
                remove->setText(QStringLiteral("×"));
                remove->setAutoRaise(true);
                remove->setFocusPolicy(Qt::TabFocus);
                setRole(remove, role::kIcon);
                remove->setStyleSheet(QStringLiteral("QToolButton { padding: 0px 2px; }"));
                // Reserves room on the right, so the chip's text does not run under the remove
                // button.
                chip->setStyleSheet(QStringLiteral("QPushButton { padding-right: 26px; }"));
                auto *inside = new QHBoxLayout(chip);
                inside->setContentsMargins(0, 0, 6, 0);
                // Aligned rather than pushed by a stretch, so the chip keeps its natural width.
                inside->addWidget(remove, 0, Qt::AlignRight | Qt::AlignVCenter);
                connect(remove, &QToolButton::clicked, this, [this, code] {
                    // Queued: the chip holding this button goes away.
                    QMetaObject::invokeMethod(this, [this, code] { removeLanguage(code); },
                                              Qt::QueuedConnection);
                });
            }
            m_chipRow->addWidget(chip);
            m_chips << chip;
        }
    }
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const auto language = pipeline::languageByCode(codes[i]);
        // The number is the position in the list, so the first chip shows Ctrl+1, and removing a
        // chip renumbers those after it.
        m_chips[i]->setText(language.nativeName + QStringLiteral("  Ctrl+%1").arg(i + 1));
        m_chips[i]->setAccessibleName(language.nativeName);
        // Looked up by object name; the English chip has no such button and is skipped.
        if (auto *remove = m_chips[i]->findChild<QToolButton *>(QStringLiteral("removeLanguage"))) {
            remove->setAccessibleName(tr("Delete") + QLatin1Char(' ') + language.nativeName);
            remove->setToolTip(remove->accessibleName());
        }
        m_chips[i]->setChecked(codes[i] == m_controller->language().code);
    }
}

// The pipeline function works out both the remaining list and the language that is current
// afterwards; this applies the two results.
void ChoicesBar::removeLanguage(const QString &code)
{
    if (!m_controller)
        return;
    const auto removal = pipeline::removeLanguage(m_controller->chosenLanguages(),
                                                  m_controller->language().code, code);
    // Set before the list shrinks, so that the controller does not keep a current language that
    // has just been dropped from its list.
    m_controller->setLanguage(removal.language);
    m_controller->setChosenLanguages(removal.chosen);
}

// Fits the slider, the numbers and the description to the current language's scale, whose length
// can differ from the previous one. The scale needs at least one level: neither the clamp nor the
// lookup at level - 1 works on an empty one.
void ChoicesBar::refreshTone()
{
    const auto &language = m_controller->language();
    const QStringList descriptions = toneDescriptions(language);
    const int levels = int(descriptions.size());
    // Limits the level for display only: a stored 4 shows as 3 on a three-level scale, and the
    // controller's value is not changed here.
    const int level = std::clamp(m_controller->toneLevel(), 1, levels);
    {
        // setRange() may move the value to fit and emit valueChanged, which would reach the
        // controller as if the user had chosen a new tone.
        const QSignalBlocker blocker(m_tone);
        m_tone->setRange(1, levels);
        m_tone->setValue(level);
    }
    m_toneValue->setText(QString::number(level) + QStringLiteral(": ") + descriptions[level - 1]);
    // A wrapped label's size hint guesses at a width; the grid would then give it one line.
    m_toneValue->setMinimumHeight(m_toneValue->heightForWidth(kToneWidth));
    // takeAt() hands over the item but not its widget, so both are deleted. A stretch has no
    // widget, and deleting null does nothing.
    while (QLayoutItem *item = m_toneNumbers->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 1; i <= levels; ++i) {
        auto *number = new QLabel(QString::number(i), m_toneBox);
        number->setToolTip(descriptions[i - 1]);
        if (i != level)
            setRole(number, role::kSecondary);
        QFont font = number->font();
        font.setBold(i == level);
        number->setFont(font);
        // Stretches go between the numbers only, so the first and last sit at the two ends, below
        // the ends of the slider.
        if (i > 1)
            m_toneNumbers->addStretch();
        m_toneNumbers->addWidget(number);
    }
    m_tone->setToolTip(descriptions[level - 1] + QStringLiteral("\nAlt+1-%1").arg(levels));
    m_tone->setAccessibleName(tr("Tone"));
    m_tone->setAccessibleDescription(descriptions[level - 1]);
}

void ChoicesBar::refreshPickers()
{
    const OutputTarget target = m_controller->target();
    m_target->setIcon(glyphIcon(targetGlyph(target)));
    m_target->setText(targetLabel(target) + QStringLiteral("  ") + targetHint(target)
                      + QStringLiteral("  ▾"));
    m_target->setToolTip(target == OutputTarget::Speaking
                             ? tr("Text to read aloud in meetings and presentations")
                             : tr("Change target", "picker"));
    m_task->setText(taskLabel(m_controller->task()) + QStringLiteral("  Ctrl+Shift+E  ▾"));
    m_target->setAccessibleName(tr("Change target", "picker") + QStringLiteral(": ") + targetLabel(target));
    m_task->setAccessibleName(taskLabel(m_controller->task()));
    // Evaluated only when a refresh runs, so a change in either condition needs one to reach the
    // button.
    m_task->setEnabled(!m_controller->composing() && !m_controller->writingToolsOpen());
}

// Empties the grid and places the same four widgets again. Only layout items are deleted, so the
// widgets keep their state and connections. A call that asks for the present shape returns early,
// which keeps repeated calls from fitWidth() cheap.
void ChoicesBar::arrange(bool stacked)
{
    if (m_pickers->count() > 0 && stacked == m_stacked)
        return;
    m_stacked = stacked;
    while (QLayoutItem *item = m_pickers->takeAt(0))
        delete item;
    // Stretch factors outlive the items, so those of the other shape must be cleared. Four covers
    // the highest index used, column 3.
    for (int i = 0; i < 4; ++i) {
        m_pickers->setColumnStretch(i, 0);
        m_pickers->setRowStretch(i, 0);
    }
    if (stacked) {
        // A narrow window: the pickers go under the tone instead of clipping.
        m_pickers->addWidget(m_toneBox, 0, 0, 1, 3, Qt::AlignLeft | Qt::AlignTop);
        m_pickers->addWidget(m_targetLabel, 1, 0);
        m_pickers->addWidget(m_target, 2, 0);
        m_pickers->addWidget(m_task, 2, 1);
        m_pickers->setColumnStretch(2, 1);
    } else {
        m_pickers->addWidget(m_toneBox, 0, 0, 3, 1, Qt::AlignTop);
        m_pickers->addWidget(m_targetLabel, 0, 1);
        m_pickers->addWidget(m_target, 1, 1);
        m_pickers->addWidget(m_task, 1, 2);
        m_pickers->setColumnStretch(3, 1);
        // The tone box spans three rows; the empty third row takes its extra height, so the
        // caption and its button stay close together at the top.
        m_pickers->setRowStretch(2, 1);
    }
}

// Checks the controller once for the three steps, which use it unchecked.
void ChoicesBar::refresh()
{
    if (!m_controller)
        return;
    refreshChips();
    refreshTone();
    refreshPickers();
}

// One row needs the tone, both buttons and two gaps. With buttons of 200 and 250 pixels that is
// 220 + 16 + 200 + 16 + 250 = 702, so a width of 701 stacks and 702 does not. The size hints
// follow the button texts, so the result can change after a refresh.
void ChoicesBar::fitWidth(int contentWidth)
{
    const int spacing = m_pickers->horizontalSpacing();
    const int inOneRow = kToneWidth + spacing + m_target->sizeHint().width() + spacing
        + m_task->sizeHint().width();
    arrange(contentWidth < inOneRow);
}

void ChoicesBar::retranslate()
{
    m_languageHeading->setText(tr("Output language"));
    m_addLanguage->setToolTip(tr("Add output language"));
    m_addLanguage->setAccessibleName(tr("Add output language"));
    m_casual->setText(tr("Casual"));
    m_formal->setText(tr("Formal"));
    m_toneBox->setToolTip(tr("Tone"));
    m_targetLabel->setText(tr("Change target", "picker"));
    refresh();
}

void ChoicesBar::changeEvent(QEvent *event)
{
    // The heading is null until the constructor creates it, and an event before that has no texts
    // to update.
    if (event->type() == QEvent::LanguageChange && m_languageHeading)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace velkarion::ui
