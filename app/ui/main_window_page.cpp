#include "ui/main_window_page.h"

#include "engines/lane_status.h"
#include "engines/server_supervisor.h"
#include "l10n/catalog.h"
#include "l10n/locale_resolution.h"
#include "l10n/messages.h"
#include "pipeline/lane_view.h"
#include "pipeline/languages.h"
#include "pipeline/target_conversion.h"
#include "pipeline/workspace_controller.h"
#include "ui/card_frame.h"
#include "ui/column_layout.h"
#include "ui/icons.h"
#include "ui/page_widgets.h"
#include "ui/composing_text_edit.h"
#include "ui/result_card.h"
#include "ui/update_banner.h"
#include "ui/evaluation_box.h"
#include "ui/choices_bar.h"
#include "ui/theme.h"
#include "ui/writing_tools_panel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace velkarion::ui {

using pipeline::LaneResult;
using pipeline::OutputTarget;
using pipeline::WritingTask;
using namespace std::chrono_literals;

namespace {

constexpr int kMargin = 20;
constexpr int kSectionSpacing = 12;
constexpr int kPlaceholderMinHeight = 120;
constexpr qreal kInputPointSize = 14;
constexpr qreal kStatusPointSize = 12;
constexpr int kTitleRowHeight = 24;
constexpr std::chrono::milliseconds kLinkNoticeTime { 4000 };
constexpr std::chrono::milliseconds kOutcomeTime { 2500 };
constexpr qreal kHintScale = 0.8;

} // namespace

MainWindowPage::MainWindowPage(pipeline::WorkspaceController &controller,
                               engines::ServerSupervisor *supervisor, core::AppConfig config,
                               QWidget *parent)
    : QWidget(parent)
    , m_controller(&controller)
    , m_supervisor(supervisor)
    , m_config(std::move(config))
{
    setObjectName(QStringLiteral("mainWindowPage"));

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("mainColumn"));
    m_column = new ColumnLayout(column);
    m_column->setContentsMargins(kMargin, 6, kMargin, kMargin);
    m_column->setSpacing(kSectionSpacing);
    m_column->setTextScale(textScale());
    m_choices = new ChoicesBar(controller, column);
    m_column->setPart(ColumnLayout::Choices, m_choices);

    m_inputArea = new QWidget(column);
    m_inputArea->setObjectName(QStringLiteral("inputArea"));
    m_inputRow = new QHBoxLayout(m_inputArea);
    m_inputRow->setContentsMargins(0, 0, 0, 0);
    m_inputRow->setSpacing(WritingToolsPanel::kSideBySideSpacing);
    auto *inputColumn = new QWidget(m_inputArea);
    auto *inputLayout = new QVBoxLayout(inputColumn);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    inputLayout->setSpacing(4);
    m_inputRow->addWidget(inputColumn, 1);
    m_inputLabel = new QLabel(inputColumn);
    setRole(m_inputLabel, role::kSecondary);
    m_input = new ComposingTextEdit(inputColumn);
    m_input->setObjectName(QStringLiteral("inputField"));
    page::scaleFont(m_input, kInputPointSize);
    const auto edited = [this] {
        if (m_updatingInput || !m_controller)
            return;
        m_controller->setInput(m_input->toPlainText(), m_input->composing());
    };
    m_input->onComposition = [edited](bool) { edited(); };
    connect(m_input, &QPlainTextEdit::textChanged, this, edited);
    inputLayout->addWidget(m_inputLabel);
    inputLayout->addWidget(m_input, 1);
    m_column->setPart(ColumnLayout::Input, m_inputArea);

    m_toolsBlock = new QWidget(column);
    auto *toolsLayout = new QVBoxLayout(m_toolsBlock);
    toolsLayout->setContentsMargins(0, 0, 0, 0);
    toolsLayout->setSpacing(8);
    m_tools = new WritingToolsPanel(controller, m_input, m_config, this);
    toolsLayout->addWidget(m_tools->toolbar());
    toolsLayout->addWidget(buildRunRow());
    m_column->setPart(ColumnLayout::Tools, m_toolsBlock);
    connect(m_tools, &WritingToolsPanel::narrowHeightChanged, this, &MainWindowPage::fitInputToNotes);

    m_resultsArea = new QWidget(column);
    m_resultsArea->setObjectName(QStringLiteral("resultsArea"));
    auto *resultsLayout = new QVBoxLayout(m_resultsArea);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_placeholder = new QFrame(m_resultsArea);
    m_placeholder->setObjectName(QStringLiteral("resultPlaceholder"));
    setRole(m_placeholder, role::kPlaceholder);
    m_placeholderTitle = new QLabel(m_placeholder);
    m_placeholderTitle->setAlignment(Qt::AlignCenter);
    m_placeholderTitle->setWordWrap(true);
    m_serverStatus = new QLabel(m_placeholder);
    m_serverStatus->setObjectName(QStringLiteral("serverStatus"));
    setRole(m_serverStatus, role::kSecondary);
    m_serverStatus->setAlignment(Qt::AlignCenter);
    m_serverStatus->setWordWrap(true);
    auto *placeholderLayout = new QVBoxLayout(m_placeholder);
    placeholderLayout->setContentsMargins(16, 16, 16, 16);
    placeholderLayout->addStretch();
    placeholderLayout->addWidget(m_placeholderTitle);
    placeholderLayout->addWidget(m_serverStatus);
    placeholderLayout->addStretch();
    m_placeholder->setMinimumHeight(kPlaceholderMinHeight);
    // The cards are part of the page: each shows its whole text and the page scrolls.
    m_results = new QWidget(m_resultsArea);
    m_results->setObjectName(QStringLiteral("results"));
    m_cardGrid = new QGridLayout(m_results);
    m_cardGrid->setContentsMargins(0, 0, 0, 0);
    m_cardGrid->setAlignment(Qt::AlignTop);
    // The placeholder fills the results' share; cards stand at its top.
    resultsLayout->addWidget(m_placeholder, 1);
    resultsLayout->addWidget(m_results);
    resultsLayout->addStretch();
    m_column->setPart(ColumnLayout::Results, m_resultsArea);
    m_column->setPart(ColumnLayout::Actions, buildActions());

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    // Keyboard users move between controls; the area follows the focus.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Only a window narrower than the stacked choices need scrolls sideways; nothing is cut off.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidget(column);
    m_scroll->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_revealPending)
            revealResults();
    });
    // The viewport's own resize: the scroll area's arrives before the viewport has its new size.
    m_scroll->viewport()->installEventFilter(this);
    m_tools->notesPanel()->installEventFilter(this);
    placeNotesPanel();

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_banner = new UpdateBanner(kMargin, this);
    connect(m_banner, &UpdateBanner::openFailed, this, [this] {
        m_localStatus = tr("Could not open the link.");
        refreshStatus();
        const QString notice = m_localStatus;
        QTimer::singleShot(kLinkNoticeTime, this, [this, notice] {
            if (m_localStatus == notice) {
                m_localStatus.clear();
                refreshStatus();
            }
        });
    });
    page->addWidget(m_banner);
    page->addWidget(buildTitleRow());
    page->addWidget(m_scroll, 1);

    connect(&controller, &pipeline::WorkspaceController::changed, this, &MainWindowPage::refresh);
    connect(&controller, &pipeline::WorkspaceController::laneChanged, this,
            &MainWindowPage::updateCard);
    if (supervisor) {
        connect(supervisor, &engines::ServerSupervisor::statusChanged, this,
                &MainWindowPage::refreshServerStatus);
        connect(supervisor, &engines::ServerSupervisor::loadingStarted, this,
                &MainWindowPage::refreshServerStatus);
    }
    // Shortcuts act wherever the focus is inside this page.
    qApp->installEventFilter(this);

    if (m_input->toPlainText() != controller.input()) {
        m_updatingInput = true;
        m_input->setPlainText(controller.input());
        m_updatingInput = false;
    }
    m_outcomeTimer.setSingleShot(true);
    m_outcomeTimer.setInterval(kOutcomeTime);
    connect(&m_outcomeTimer, &QTimer::timeout, this, [this] {
        m_copied = false;
        refreshActionLabels();
    });
    retranslate();
}

QWidget *MainWindowPage::buildTitleRow()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("titleRow"));
    row->setMinimumHeight(kTitleRowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(kMargin, 8, kMargin - 6, 2);
    layout->setSpacing(8);
    auto *mark = new QLabel(row);
    mark->setPixmap(productMarkPixmap(20, devicePixelRatioF()));
    m_productName = new QLabel(row);
    setRole(m_productName, role::kSecondary);
    QFont nameFont = m_productName->font();
    nameFont.setWeight(QFont::DemiBold);
    m_productName->setFont(nameFont);
    layout->addWidget(mark);
    layout->addWidget(m_productName);
    layout->addStretch();

    m_pin = page::iconButton(Glyph::Pin, row);
    m_pin->setObjectName(QStringLiteral("pinButton"));
    m_pin->setCheckable(true);
    connect(m_pin, &QToolButton::clicked, this, &MainWindowPage::flipAlwaysOnTop);
    m_settings = page::iconButton(Glyph::Gear, row);
    m_settings->setObjectName(QStringLiteral("settingsButton"));
    connect(m_settings, &QToolButton::clicked, this, &MainWindowPage::settingsRequested);
    m_quit = page::iconButton(Glyph::Power, row);
    m_quit->setObjectName(QStringLiteral("quitButton"));
    connect(m_quit, &QToolButton::clicked, this, &MainWindowPage::quitRequested);
    layout->setSpacing(2);
    layout->addWidget(m_pin);
    layout->addWidget(m_settings);
    layout->addWidget(m_quit);
    return row;
}

void MainWindowPage::showUpdate(const QString &version, const QUrl &link)
{
    m_banner->showUpdate(version, link);
    // The banner takes room from the content; the window may need to grow for it.
    QTimer::singleShot(0, this, &MainWindowPage::checkGrowth);
}

MainWindowPage::~MainWindowPage() { qApp->removeEventFilter(this); }

QWidget *MainWindowPage::buildRunRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_run = new QPushButton(row);
    m_run->setObjectName(QStringLiteral("runButton"));
    setRole(m_run, role::kFilled);
    connect(m_run, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->run();
    });
    m_stop = new QPushButton(row);
    m_stop->setObjectName(QStringLiteral("stopButton"));
    setRole(m_stop, role::kText);
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->cancel();
    });
    m_previous = page::iconButton(Glyph::Undo, row);
    m_previous->setObjectName(QStringLiteral("previousInput"));
    connect(m_previous, &QToolButton::clicked, this, [this] {
        if (m_controller)
            m_controller->stepHistory(-1);
    });
    m_next = page::iconButton(Glyph::Redo, row);
    m_next->setObjectName(QStringLiteral("nextInput"));
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (m_controller)
            m_controller->stepHistory(1);
    });
    layout->addWidget(m_run);
    layout->addWidget(m_stop);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addStretch();
    return row;
}

QWidget *MainWindowPage::buildActions()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_replace = new QPushButton(box);
    m_replace->setObjectName(QStringLiteral("replaceButton"));
    setRole(m_replace, role::kFilled);
    connect(m_replace, &QPushButton::clicked, this, [this] { apply(true); });
    m_copy = new QPushButton(box);
    m_copy->setObjectName(QStringLiteral("copyButton"));
    setRole(m_copy, role::kText);
    connect(m_copy, &QPushButton::clicked, this, [this] { apply(false); });
    m_refine = new QPushButton(box);
    m_refine->setObjectName(QStringLiteral("refineButton"));
    m_refine->setIcon(glyphIcon(Glyph::Edit));
    setRole(m_refine, role::kText);
    connect(m_refine, &QPushButton::clicked, this, [this] {
        if (m_controller && m_controller->canRefine(selectedLaneId()))
            m_controller->refine(selectedLaneId());
    });
    row->addWidget(m_replace);
    row->addWidget(m_copy);
    row->addWidget(m_refine);
    row->addStretch();
    layout->addLayout(row);
    m_status = new QLabel(box);
    m_status->setObjectName(QStringLiteral("statusLine"));
    setRole(m_status, role::kSecondary);
    page::scaleFont(m_status, kStatusPointSize);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Right under the buttons, where an outcome such as "Copied" is looked for.
    layout->addWidget(m_status);

    m_evaluation = new EvaluationBox(textScale(), box);
    connect(m_evaluation, &EvaluationBox::noteEdited, this, [this](const QString &text) {
        if (m_controller)
            m_controller->setEvaluationNote(text);
    });
    connect(m_evaluation, &EvaluationBox::doNotLogClicked, this, [this](bool on) {
        if (m_controller && m_controller->doNotLog() != on)
            m_controller->toggleDoNotLog();
    });
    layout->addWidget(m_evaluation);

    return box;
}

qreal MainWindowPage::textScale() const
{
    // Qt scales text with the desktop's font resolution; 96 dpi is the standard size.
    return logicalDpiY() / 96.0;
}

void MainWindowPage::retranslate()
{
    m_productName->setText(l10n::productName(l10n::shownUiLanguage()));
    m_stop->setText(tr("Stop"));
    m_previous->setToolTip(tr("Previous input"));
    m_next->setToolTip(tr("Next input"));
    m_refine->setText(tr("Refine this message"));
    m_pin->setToolTip(tr("Always on Top") + QStringLiteral("  Ctrl+Shift+P"));
    m_settings->setToolTip(tr("Settings") + QStringLiteral("  Ctrl+,"));
    m_quit->setToolTip(tr("Quit") + QStringLiteral("  Ctrl+W"));
    // Screen readers hear the words, not the key glyphs of the labels.
    m_pin->setAccessibleName(tr("Always on Top"));
    m_settings->setAccessibleName(tr("Settings"));
    m_quit->setAccessibleName(tr("Quit"));
    m_previous->setAccessibleName(tr("Previous input"));
    m_next->setAccessibleName(tr("Next input"));
    m_input->setAccessibleName(tr("Enter text to translate or rewrite"));
    refreshActionLabels();
    for (ResultCard *card : m_cards)
        card->retranslate();
    m_resultsShown = false;
    refresh();
}

void MainWindowPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_productName)
        retranslate();
    QWidget::changeEvent(event);
}

void MainWindowPage::refresh()
{
    if (!m_controller)
        return;
    const auto &controller = *m_controller;
    if (!m_input->composing() && m_input->toPlainText() != controller.input()) {
        m_updatingInput = true;
        m_input->setPlainText(controller.input());
        m_input->moveCursor(QTextCursor::End);
        m_updatingInput = false;
    }
    const bool compose = controller.task() == WritingTask::Compose;
    m_inputLabel->setVisible(compose);
    m_inputLabel->setText(tr("Writing request or received message"));
    m_input->setPlaceholderText(compose ? tr("Describe what to write. For a received message, add "
                                             "a reply instruction in the intent field.")
                                        : tr("Enter text to translate or rewrite"));
    m_input->setAccessibleName(compose ? tr("Writing request or received message")
                                       : tr("Enter text to translate or rewrite"));
    m_evaluation->setNote(controller.evaluationNote());
    m_evaluation->doNotLog()->setChecked(controller.doNotLog());
    m_pin->setChecked(controller.alwaysOnTop());
    // Until a settings screen is attached, the gear would do nothing.
    m_settings->setEnabled(
        isSignalConnected(QMetaMethod::fromSignal(&MainWindowPage::settingsRequested)));
    m_replace->setVisible(!compose);
    m_refine->setVisible(compose);
    m_choices->refresh();
    refreshRunRow();
    // Cards are made again only for another request (or none); a lane's own changes arrive
    // through laneChanged, so an edit in one card survives the others finishing.
    QStringList lanes;
    for (const LaneResult &lane : controller.laneResults())
        lanes << lane.laneId + QLatin1Char('/') + lane.requestId;
    if (lanes != m_shownLanes || !m_resultsShown) {
        rebuildResults();
    } else if (controller.viewRevision() != m_shownRevision) {
        // Stopped, restored: the same cards show their lanes' new states.
        m_shownSame = pipeline::allLanesSame(controller.laneResults());
        for (ResultCard *card : m_cards)
            showCard(card);
    }
    m_shownRevision = controller.viewRevision();
    refreshSelection();
    refreshStatus();
    orderTabs();
}

void MainWindowPage::refreshRunRow()
{
    const auto &controller = *m_controller;
    QString label = tr("Run");
    if (controller.task() == WritingTask::Compose)
        label = controller.revisionSource() ? tr("Revise message") : tr("Compose a message");
    m_run->setText(label + QStringLiteral("  Ctrl+R"));
    m_run->setEnabled(controller.canRun());
    m_stop->setVisible(controller.laneRunning());
    const int position = controller.historyPosition();
    m_previous->setEnabled(position >= 1);
    m_next->setEnabled(position >= 0 && position < controller.history().size() - 1);
    const LaneResult *selected = selectedLane();
    const bool usable = selected && pipeline::laneUsable(*selected);
    m_copy->setEnabled(usable);
    m_replace->setEnabled(usable && pasteBackEligible());
    refreshActionLabels();
    m_replace->setToolTip(pasteBackEligible()
            ? tr("Paste back into the original app")
            : tr("Available when the original text field in another app can be verified"));
    m_refine->setEnabled(selected && controller.canRefine(selected->laneId));
}

void MainWindowPage::refreshActionLabels()
{
    // The action that works is the filled one: Replace only where pasting back can work.
    const bool replaceLeads = pasteBackEligible();
    const char *replaceRole = replaceLeads ? role::kFilled : role::kText;
    const char *copyRole = replaceLeads ? role::kText : role::kFilled;
    if (m_replace->property(role::kProperty).toString() != QLatin1String(replaceRole)) {
        setRole(m_replace, replaceRole);
        setRole(m_copy, copyRole);
    }
    m_replace->setText(tr("Replace") + QStringLiteral("  Ctrl+↩"));
    m_replace->setAccessibleName(tr("Replace"));
    const QString copy = m_copied ? tr("Copied") : tr("Copy only");
    m_copy->setText(m_copied ? QStringLiteral("✓ ") + copy : copy + QStringLiteral("  ⇧Ctrl+↩"));
    m_copy->setAccessibleName(copy);
}

bool MainWindowPage::pasteBackEligible() const
{
    return m_controller && m_controller->task() == WritingTask::Rewrite
        && m_controller->capture().allowsPasteBack();
}

void MainWindowPage::refreshStatus()
{
    // A passing message of the page holds until the controller says something new.
    if (m_controller && m_controller->statusMessage() != m_shownControllerStatus) {
        m_shownControllerStatus = m_controller->statusMessage();
        m_localStatus.clear();
    }
    const QString text = m_localStatus.isEmpty() ? m_shownControllerStatus : m_localStatus;
    // Text taken from the clipboard waits for the user: say so where the result would appear,
    // in view on any screen, rather than in the status line at the window's foot.
    const bool held = m_controller && m_controller->captureHeld() && text == m_shownControllerStatus
        && !text.isEmpty();
    m_placeholderTitle->setText(held ? text : tr("Result appears here"));
    m_status->setText(held ? QString() : text);
    m_status->setVisible(!held && !text.isEmpty());
}

void MainWindowPage::refreshServerStatus()
{
    QStringList lines;
    bool starting = false;
    for (qsizetype i = 0; i < m_config.lanes.size(); ++i) {
        const core::Lane &lane = m_config.lanes[i];
        const auto status = m_supervisor ? m_supervisor->statusOf(lane.modelTag)
                                         : std::optional<QString>();
        starting = starting || (m_supervisor && m_supervisor->isLoading(lane.modelTag));
        const QString name = m_config.blind ? tr("Model") + QLatin1Char(' ') + QString::number(i + 1)
                                            : lane.modelTag;
        lines << name + QStringLiteral(": ") + engines::laneStatusText(engines::LaneStatus::fromText(status));
    }
    if (starting)
        lines.prepend(tr("The AI model is loading. Startup can take about 30 seconds when the app "
                         "is opened. Once ready, later requests will be faster."));
    m_serverStatus->setText(lines.join(QLatin1Char('\n')));
}

void MainWindowPage::rebuildResults()
{
    const auto &lanes = m_controller->laneResults();
    m_shownLanes.clear();
    m_resultsShown = true;
    qDeleteAll(m_cards);
    m_cards.clear();
    m_selectedLane.clear();
    for (const LaneResult &lane : lanes) {
        auto *card = new ResultCard(lane.laneId, m_results);
        const qsizetype index = m_config.lanes.indexOf(lane.lane);
        card->setLaneName(pipeline::laneDisplayName(m_config, index < 0 ? m_cards.size() : index),
                          !m_config.blind);
        card->retranslate();
        card->frame->installEventFilter(this);
        card->text->viewport()->installEventFilter(this);
        const QString id = lane.laneId;
        connect(card->text, &QPlainTextEdit::textChanged, this, [this, card, id] {
            if (!card->showing && m_controller)
                m_controller->setShownText(id, card->shownText());
        });
        connect(card->up, &QToolButton::clicked, this,
                [this, id] { rate(id, QString::fromLatin1(pipeline::kRatingUp)); });
        connect(card->down, &QToolButton::clicked, this,
                [this, id] { rate(id, QString::fromLatin1(pipeline::kRatingDown)); });
        m_cards << card;
        m_shownLanes << lane.laneId + QLatin1Char('/') + lane.requestId;
    }
    m_placeholder->setVisible(lanes.isEmpty());
    m_results->setVisible(!lanes.isEmpty());
    refreshServerStatus();
    arrangeCards();
    m_shownSame = pipeline::allLanesSame(lanes);
    for (ResultCard *card : m_cards)
        showCard(card);
    refreshSelection();
    m_revealPending = !lanes.isEmpty();
    if (m_revealPending)
        QTimer::singleShot(0, this, &MainWindowPage::revealResults);
    orderTabs();
}

void MainWindowPage::orderTabs()
{
    // From the input to what acts on it, the results and their actions, then the window's own
    // controls and the choices, which keep their values between requests.
    QList<QWidget *> parts { m_input, m_tools->toolbar(), m_run, m_stop, m_previous, m_next,
        m_tools->notesPanel() };
    for (ResultCard *card : m_cards)
        parts << card;
    parts << m_replace << m_copy << m_refine << m_evaluation << m_banner << m_pin << m_settings
          << m_quit << m_choices;
    QList<QWidget *> chain;
    for (QWidget *part : parts) {
        if (part->focusPolicy() & Qt::TabFocus)
            chain << part;
        for (QWidget *child : part->findChildren<QWidget *>())
            if (child->focusPolicy() & Qt::TabFocus)
                chain << child;
    }
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void MainWindowPage::revealResults()
{
    if (m_cards.isEmpty()) {
        m_revealPending = false;
        return;
    }
    // The top of the first card in view, the input kept in view where both fit. The page may
    // not have grown for the new cards yet; the range change brings us back.
    QWidget *viewport = m_scroll->viewport();
    const int top = m_cards.first()->mapTo(m_scroll->widget(), QPoint()).y();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int enough = m_cards.first()->fontMetrics().lineSpacing() * 3;
    if (top < bar->value() || top + enough > bar->value() + viewport->height())
        bar->setValue(std::max(0, top - kSectionSpacing - viewport->height() / 3));
    m_revealPending = top < bar->value() || top + enough > bar->value() + viewport->height();
}

int MainWindowPage::contentWidth() const
{
    const QMargins margins = m_column->contentsMargins();
    return m_scroll->viewport()->width() - margins.left() - margins.right();
}

void MainWindowPage::placeNotesPanel()
{
    QWidget *notes = m_tools->notesPanel();
    const int available = contentWidth();
    const bool beside = WritingToolsPanel::sideBySide(available);
    if (beside) {
        notes->setMinimumHeight(0);
        notes->setMaximumHeight(QWIDGETSIZE_MAX);
        notes->setFixedWidth(WritingToolsPanel::sideWidth(available));
    }
    if (m_notesPlaced && beside == m_notesBeside)
        return;
    m_notesPlaced = true;
    m_notesBeside = beside;
    fitInputToNotes();
    m_tools->setSideBySide(beside);
    if (beside) {
        m_inputRow->addWidget(notes);
    } else {
        notes->setMinimumWidth(0);
        notes->setMaximumWidth(QWIDGETSIZE_MAX);
        fitInputToNotes();
        // Under the run row.
        static_cast<QBoxLayout *>(m_toolsBlock->layout())->addWidget(notes);
    }
    notes->show();
}

bool MainWindowPage::notesPanelBeside() const { return m_notesBeside; }

void MainWindowPage::fitInputToNotes()
{
    // Beside the input, the notes would otherwise get the input's share of the height, which
    // is one or two rows; the input grows for them instead, up to a point, and the list scrolls.
    // Under the input the panel takes its own height, no more than its rows need.
    const int natural = m_tools->naturalHeight();
    const int wanted = m_notesBeside
        ? std::min(natural, int(kNotesBesideMaxHeight * textScale()))
        : 0;
    if (m_inputArea->minimumHeight() != wanted)
        m_inputArea->setMinimumHeight(wanted);
    if (!m_notesBeside) {
        const int under = std::min(m_tools->preferredNarrowHeight(textScale()), natural);
        if (m_tools->notesPanel()->height() != under || m_tools->notesPanel()->minimumHeight() != under)
            m_tools->notesPanel()->setFixedHeight(under);
    }
}

void MainWindowPage::arrangeCards()
{
    // The scroll area's own width, so that a scroll bar coming and going cannot flip the layout.
    const bool sideBySide = m_scroll->width() > kSideBySideMinWidth
        && m_cards.size() <= kSideBySideMaxLanes;
    if (sideBySide == m_sideBySide && m_cardGrid->count() == m_cards.size())
        return;
    m_sideBySide = sideBySide;
    while (QLayoutItem *item = m_cardGrid->takeAt(0))
        delete item;
    for (int row = 0; row < m_cardGrid->rowCount(); ++row)
        m_cardGrid->setRowStretch(row, 0);
    for (int col = 0; col < m_cardGrid->columnCount(); ++col)
        m_cardGrid->setColumnStretch(col, 0);
    m_cardGrid->setHorizontalSpacing(kSideBySideSpacing);
    m_cardGrid->setVerticalSpacing(kStackedSpacing);
    for (int i = 0; i < m_cards.size(); ++i) {
        ResultCard *card = m_cards[i];
        if (sideBySide) {
            m_cardGrid->addWidget(card, 0, i);
            m_cardGrid->setColumnStretch(i, 1);
        } else {
            m_cardGrid->addWidget(card, i, 0);
        }
        card->show();
    }
    if (!sideBySide)
        m_cardGrid->setColumnStretch(0, 1);
}

void MainWindowPage::updateCard(const QString &laneId)
{
    if (!m_controller)
        return;
    // "Same" belongs to every card: when it flips, all of them change.
    const bool same = pipeline::allLanesSame(m_controller->laneResults());
    const bool sameChanged = same != m_shownSame;
    m_shownSame = same;
    for (ResultCard *card : m_cards)
        if (sameChanged || card->laneId == laneId)
            showCard(card);
    refreshSelection();
}

void MainWindowPage::showCard(ResultCard *card)
{
    if (const LaneResult *lane = m_controller->laneResult(card->laneId))
        card->display(*lane, pipeline::laneUsable(*lane), m_shownSame);
}

void MainWindowPage::refreshSelection()
{
    const QString selected = selectedLaneId();
    for (ResultCard *card : m_cards)
        card->frame->setSelected(card->laneId == selected);
    refreshRunRow();
}

void MainWindowPage::selectLane(const QString &laneId)
{
    m_selectedLane = laneId;
    refreshSelection();
}

QString MainWindowPage::selectedLaneId() const
{
    return m_controller ? pipeline::selectedLane(m_controller->laneResults(), m_selectedLane)
                        : QString();
}

const LaneResult *MainWindowPage::selectedLane() const
{
    return m_controller ? m_controller->laneResult(selectedLaneId()) : nullptr;
}

void MainWindowPage::apply(bool pasteBack)
{
    const LaneResult *lane = selectedLane();
    if (!m_controller || !lane)
        return;
    const auto text = pipeline::textForTarget(*lane, m_controller->renderFormat(),
                                              m_controller->target());
    if (!text)
        return;
    m_appliedLane = lane->laneId;
    m_controller->setAppliedLane(lane->laneId);
    if (pasteBack && pasteBackEligible()) {
        // The desktop host pastes it once it has proven the source field unchanged.
        Q_EMIT pasteBackRequested(*text);
        return;
    }
    QApplication::clipboard()->setText(*text);
    showOutcome(tr("Copied"));
}

void MainWindowPage::showOutcome(const QString &text)
{
    // Said on the button the user pressed or whose key they used, and next to it.
    m_localStatus = text;
    refreshStatus();
    m_copied = true;
    refreshActionLabels();
    m_scroll->ensureWidgetVisible(m_copy, 0, kSectionSpacing);
    m_outcomeTimer.start();
}

void MainWindowPage::rate(const QString &laneId, const QString &rating)
{
    const LaneResult *lane = m_controller ? m_controller->laneResult(laneId) : nullptr;
    if (!lane || !pipeline::laneUsable(*lane)
        || pipeline::allLanesSame(m_controller->laneResults()))
        return;
    const QString next = pipeline::toggledRating(lane->rating, rating);
    if (next == QLatin1String(pipeline::kRatingUp))
        selectLane(laneId);
    m_controller->setRating(laneId, next);
}

void MainWindowPage::flipAlwaysOnTop()
{
    if (!m_controller)
        return;
    const bool onTop = !m_controller->alwaysOnTop();
    m_controller->setAlwaysOnTop(onTop);
    m_pin->setChecked(onTop);
    Q_EMIT alwaysOnTopChanged(onTop);
}

void MainWindowPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_growCheckPending) {
        m_growCheckPending = false;
        // After the first frame, when every part has its real size.
        QTimer::singleShot(0, this, &MainWindowPage::checkGrowth);
    }
}

void MainWindowPage::checkGrowth()
{
    const int overflow = m_scroll->verticalScrollBar()->maximum();
    if (overflow > 0)
        Q_EMIT growHeightRequested(overflow);
}

void MainWindowPage::setStatus(const QString &text)
{
    m_localStatus = text;
    refreshStatus();
}

QString MainWindowPage::status() const { return m_status->text(); }

QPlainTextEdit *MainWindowPage::inputField() const { return m_input; }

QList<CardFrame *> MainWindowPage::cards() const
{
    QList<CardFrame *> frames;
    for (ResultCard *card : m_cards)
        frames << card->frame;
    return frames;
}

QString MainWindowPage::cardText(int index) const
{
    if (index < 0 || index >= m_cards.size())
        return {};
    const ResultCard *card = m_cards[index];
    if (card->notice->isVisibleTo(card))
        return card->notice->text();
    return card->shownText();
}

QPlainTextEdit *MainWindowPage::cardEditor(int index) const
{
    return index >= 0 && index < m_cards.size() ? m_cards[index]->text : nullptr;
}

QToolButton *MainWindowPage::thumbUp(int index) const
{
    return index >= 0 && index < m_cards.size() ? m_cards[index]->up : nullptr;
}

QToolButton *MainWindowPage::thumbDown(int index) const
{
    return index >= 0 && index < m_cards.size() ? m_cards[index]->down : nullptr;
}

QString MainWindowPage::cardFooter(int index) const
{
    if (index < 0 || index >= m_cards.size() || !m_cards[index]->footer->isVisibleTo(this))
        return {};
    return m_cards[index]->footer->text();
}

bool MainWindowPage::placeholderShown() const { return m_placeholder->isVisibleTo(this); }

QString MainWindowPage::serverStatusText() const { return m_serverStatus->text(); }

bool MainWindowPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_scroll) {
        arrangeCards();
    } else if (event->type() == QEvent::Resize && watched == m_scroll->viewport()) {
        m_choices->fitWidth(contentWidth());
        m_column->setVisibleHeight(m_scroll->viewport()->height());
        placeNotesPanel();
    } else if (event->type() == QEvent::LayoutRequest && m_tools
               && watched == m_tools->notesPanel()) {
        fitInputToNotes();
    } else if (event->type() == QEvent::MouseButtonPress) {
        for (ResultCard *card : m_cards)
            if (watched == card->frame || watched == card->text->viewport())
                selectLane(card->laneId);
    } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if ((widget == this || isAncestorOf(widget)) && handleKey(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velkarion::ui

namespace velkarion::ui {

QWidget *MainWindowPage::updateBanner() const { return m_banner; }
QPlainTextEdit *MainWindowPage::noteField() const { return m_evaluation->note(); }
QCheckBox *MainWindowPage::doNotLogToggle() const { return m_evaluation->doNotLog(); }
bool MainWindowPage::evaluationSideBySide() const { return m_evaluation->sideBySide(); }

} // namespace velkarion::ui

namespace velkarion::ui {

QList<QPushButton *> MainWindowPage::languageChips() const { return m_choices->languageChips(); }
QSlider *MainWindowPage::toneSlider() const { return m_choices->toneSlider(); }
QPushButton *MainWindowPage::targetButton() const { return m_choices->targetButton(); }
QPushButton *MainWindowPage::taskButton() const { return m_choices->taskButton(); }

} // namespace velkarion::ui
