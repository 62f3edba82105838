#include "ui/main_window_page.h"

#include "engines/server_supervisor.h"
#include "l10n/catalog.h"
#include "l10n/locale_resolution.h"
#include "l10n/messages.h"
#include "pipeline/languages.h"
#include "pipeline/target_conversion.h"
#include "pipeline/workspace_controller.h"
#include "ui/card_frame.h"
#include "ui/column_layout.h"
#include "ui/icons.h"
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
constexpr qreal kCardPointSize = 16;
constexpr qreal kStatusPointSize = 12;
constexpr qreal kNotePointSize = 12;
constexpr int kTitleRowHeight = 24;
constexpr int kNoteFieldHeight = 56;
constexpr std::chrono::milliseconds kLinkNoticeTime { 4000 };
constexpr qreal kHintScale = 0.8;

// The targets by their shortcut numbers (Ctrl+Shift+1 is the first).
const QList<OutputTarget> &numberedTargets()
{
    static const QList<OutputTarget> targets { OutputTarget::Plain, OutputTarget::Slack,
        OutputTarget::Dm, OutputTarget::Email, OutputTarget::PrComment, OutputTarget::Speaking };
    return targets;
}

QString targetLabel(OutputTarget target)
{
    switch (target) {
    case OutputTarget::Plain:
        return MainWindowPage::tr("General");
    case OutputTarget::Slack:
        return QStringLiteral("Slack");
    case OutputTarget::Dm:
        return MainWindowPage::tr("DM");
    case OutputTarget::Email:
        return MainWindowPage::tr("Email");
    case OutputTarget::PrComment:
        return MainWindowPage::tr("PR comment");
    case OutputTarget::Speaking:
        return MainWindowPage::tr("Speaking");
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
    return Glyph::Notes;
}

QString targetHint(OutputTarget target)
{
    return QStringLiteral("Ctrl+Shift+%1").arg(numberedTargets().indexOf(target) + 1);
}

QString taskLabel(WritingTask task)
{
    return task == WritingTask::Rewrite ? MainWindowPage::tr("Rewrite my text")
                                        : MainWindowPage::tr("Compose a message");
}

// One description per tone level of the language, lowest first.
QStringList toneDescriptions(const pipeline::OutputLanguage &language)
{
    QStringList all { MainWindowPage::tr("Informal Korean without honorific endings (banmal)"),
        MainWindowPage::tr("Relaxed, professional language for colleagues"),
        MainWindowPage::tr("Polite, professional language for clients and external contacts"),
        MainWindowPage::tr("Formal language for official documents") };
    const qsizetype levels = pipeline::toneScale(language).size();
    return all.mid(all.size() - levels);
}

QString statusTextOf(const std::optional<QString> &status)
{
    namespace s = engines::status;
    if (!status || *status == QLatin1String(s::kChecking))
        return MainWindowPage::tr("checking");
    if (*status == QLatin1String(s::kStarting))
        return MainWindowPage::tr("starting");
    if (*status == QLatin1String(s::kReady))
        return MainWindowPage::tr("ready");
    if (*status == QLatin1String(s::kExternal))
        return MainWindowPage::tr("connected");
    if (*status == QLatin1String(s::kStopped))
        return MainWindowPage::tr("stopped");
    if (*status == QLatin1String(s::kModelMissing))
        return MainWindowPage::tr("Model file missing");
    if (*status == QLatin1String(s::kServerMissing))
        return MainWindowPage::tr("Server file missing");
    if (*status == QLatin1String(s::kLoadTimedOut))
        return MainWindowPage::tr("Model loading timed out");
    return *status;
}

QString errorText(const QString &error)
{
    if (error == QLatin1String("cancelled"))
        return MainWindowPage::tr("Stopped.");
    if (error == QLatin1String("too_long"))
        return MainWindowPage::tr("This text is too long for the local AI. Try a shorter part.");
    if (error == QLatin1String("TimeoutException: response timed out"))
        return MainWindowPage::tr("The local AI took too long to answer. Try again.");
    return error;
}

// A chip-shaped button that opens `menu`; the label carries its own arrow.
QPushButton *menuButton(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    setRole(button, role::kChip);
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(
        QStringLiteral("QPushButton::menu-indicator { image: none; width: 0px; }"));
    button->setMenu(new QMenu(button));
    return button;
}

QToolButton *iconButton(Glyph glyph, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(glyphIcon(glyph));
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

void scaleFont(QWidget *widget, qreal pointSize)
{
    QFont font = widget->font();
    font.setPointSizeF(pointSize);
    widget->setFont(font);
}

// Digits of the number row, shifted or not (US layout), as 1…9; 0 for any other key.
int digitOf(int key)
{
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    static const int shifted[] = { Qt::Key_Exclam, Qt::Key_At, Qt::Key_NumberSign,
        Qt::Key_Dollar, Qt::Key_Percent, Qt::Key_AsciiCircum, Qt::Key_Ampersand,
        Qt::Key_Asterisk, Qt::Key_ParenLeft };
    for (int i = 0; i < 9; ++i)
        if (key == shifted[i])
            return i + 1;
    return 0;
}

} // namespace

// The input field; it tells whether an input-method composition is in progress, which the
// toolkit's text change alone does not.
class InputField final : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;
    std::function<void()> onEdited;
    bool composing() const { return m_composing; }

protected:
    void inputMethodEvent(QInputMethodEvent *event) override
    {
        const bool was = m_composing;
        m_composing = !event->preeditString().isEmpty();
        QPlainTextEdit::inputMethodEvent(event);
        // A preedit change alone leaves the document as it was.
        if (was != m_composing && onEdited)
            onEdited();
    }

private:
    bool m_composing = false;
};

// One lane's card with the progress indicator, the thumbs and the footer under it.
class ResultCard final : public QWidget
{
public:
    ResultCard(QString laneId, QWidget *parent)
        : QWidget(parent)
        , laneId(std::move(laneId))
        , frame(new CardFrame(this))
        , notice(new QLabel(frame))
        , missing(new QLabel(frame))
        , strip(new QLabel(frame))
        , text(new QPlainTextEdit(frame))
        , progress(new QProgressBar(this))
        , footer(new QLabel(this))
        , up(iconButton(Glyph::ThumbUp, this))
        , down(iconButton(Glyph::ThumbDown, this))
    {
        setRole(notice, role::kError);
        setRole(missing, role::kSecondary);
        setRole(strip, role::kErrorStrip);
        setRole(footer, role::kSecondary);
        for (QLabel *label : { notice, missing, strip })
            label->setWordWrap(true);
        notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setObjectName(QStringLiteral("cardText"));
        text->setReadOnly(true);
        text->setFrameShape(QFrame::NoFrame);
        text->setStyleSheet(QStringLiteral(
            "QPlainTextEdit { background: transparent; border: none; padding: 0px; }"));
        scaleFont(text, kCardPointSize);
        // The text scrolls inside the card, so a short results area still shows whole cards.
        text->setMinimumHeight(text->fontMetrics().lineSpacing() + 8);
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedHeight(4);
        for (QToolButton *thumb : { up, down }) {
            thumb->setCheckable(true);
            thumb->setIconSize(QSize(16, 16));
        }
        up->setObjectName(QStringLiteral("thumbUp"));
        down->setObjectName(QStringLiteral("thumbDown"));

        auto *inner = new QVBoxLayout(frame);
        inner->setContentsMargins(0, 0, 0, 0); // the frame has its padding
        inner->setSpacing(8);
        inner->addWidget(notice);
        inner->addWidget(missing);
        inner->addWidget(strip);
        inner->addWidget(text, 1);

        auto *under = new QHBoxLayout;
        under->setContentsMargins(0, 0, 0, 0);
        under->setSpacing(2);
        under->addWidget(footer);
        under->addStretch();
        under->addWidget(up);
        under->addWidget(down);

        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(4);
        outer->addWidget(frame, 1);
        outer->addWidget(progress);
        outer->addLayout(under);
    }

    void retranslate()
    {
        up->setToolTip(MainWindowPage::tr("Good result"));
        down->setToolTip(MainWindowPage::tr("Poor result"));
    }

    void display(const LaneResult &lane, bool usable, bool same)
    {
        const auto &result = lane.result;
        const bool failed = lane.done && result.error.has_value();
        const bool refused = lane.done && !failed && result.refused;
        if (failed) {
            notice->setText(QStringLiteral("⚠ ") + errorText(*result.error));
        } else if (refused) {
            QString line = MainWindowPage::tr("The model declined this text");
            if (result.refusalReason && !result.refusalReason->isEmpty())
                line += QStringLiteral(" (") + *result.refusalReason + QLatin1Char(')');
            notice->setText(line);
        }
        notice->setVisible(failed || refused);
        const bool body = !failed && !refused;
        missing->setVisible(body && !result.missingTerms.isEmpty());
        missing->setText(MainWindowPage::tr("Terms not preserved exactly in the result: ")
            + result.missingTerms.join(QStringLiteral(", ")));
        strip->setVisible(body && result.truncated);
        strip->setText(MainWindowPage::tr("Output was cut off; review before use"));
        text->setVisible(body);
        if (text->toPlainText() != lane.shownText) {
            showing = true;
            text->setPlainText(lane.shownText);
            showing = false;
        }
        text->setReadOnly(!usable);
        progress->setVisible(!lane.done);
        up->setEnabled(usable && !same);
        down->setEnabled(usable && !same);
        up->setChecked(lane.rating == QLatin1String(pipeline::kRatingUp));
        down->setChecked(lane.rating == QLatin1String(pipeline::kRatingDown));
        if (lane.done) {
            QString line = QLocale().toString(result.totalMs / 1000.0, 'f', 1) + QLatin1Char('s');
            if (same)
                line += MainWindowPage::tr(" · same");
            footer->setText(line);
        }
        footer->setVisible(lane.done);
    }

    QString laneId;
    CardFrame *frame;
    QLabel *notice;
    QLabel *missing;
    QLabel *strip;
    QPlainTextEdit *text;
    QProgressBar *progress;
    QLabel *footer;
    QToolButton *up;
    QToolButton *down;
    bool showing = false; // the card itself is writing the text, not the user
};

// The widget holding the cards inside their scroll area. Side by side, the cards take the height
// they are given and scroll their own text; wrapped labels must not make the row taller than the
// results area, so the row offers no height of its own.
class CardList final : public QWidget
{
public:
    using QWidget::QWidget;
    bool fitsHeight = false;
    int heightForWidth(int width) const override
    {
        return fitsHeight ? -1 : QWidget::heightForWidth(width);
    }
};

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
    m_column->setPart(ColumnLayout::Choices, buildChoices());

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
    m_input = new InputField(inputColumn);
    m_input->setObjectName(QStringLiteral("inputField"));
    scaleFont(m_input, kInputPointSize);
    m_input->setTabChangesFocus(true);
    m_input->onEdited = [this] {
        if (m_updatingInput || !m_controller)
            return;
        m_controller->setInput(m_input->toPlainText(), m_input->composing());
    };
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] { m_input->onEdited(); });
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
    connect(m_tools, &WritingToolsPanel::narrowHeightChanged, this, [this] {
        if (!m_notesBeside)
            m_tools->notesPanel()->setFixedHeight(m_tools->preferredNarrowHeight(textScale()));
    });

    m_resultsArea = new QWidget(column);
    m_resultsArea->setObjectName(QStringLiteral("resultsArea"));
    auto *resultsLayout = new QVBoxLayout(m_resultsArea);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_placeholder = new QFrame(m_resultsArea);
    m_placeholder->setObjectName(QStringLiteral("resultPlaceholder"));
    setRole(m_placeholder, role::kPlaceholder);
    m_placeholderTitle = new QLabel(m_placeholder);
    m_placeholderTitle->setAlignment(Qt::AlignCenter);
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
    // Stacked cards scroll inside the results, so the input keeps its share of the window.
    m_cardScroll = new QScrollArea(m_resultsArea);
    m_cardScroll->setWidgetResizable(true);
    m_cardScroll->setFrameShape(QFrame::NoFrame);
    m_cardScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results = new CardList;
    m_results->setObjectName(QStringLiteral("results"));
    m_cardGrid = new QGridLayout(m_results);
    m_cardGrid->setContentsMargins(0, 0, 0, 0);
    m_cardScroll->setWidget(m_results);
    resultsLayout->addWidget(m_placeholder);
    resultsLayout->addWidget(m_cardScroll);
    m_column->setPart(ColumnLayout::Results, m_resultsArea);
    m_column->setPart(ColumnLayout::Actions, buildActions());

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Only a window narrower than the stacked choices need scrolls sideways; nothing is cut off.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidget(column);
    m_scroll->installEventFilter(this);
    // The viewport's own resize: the scroll area's arrives before the viewport has its new size.
    m_scroll->viewport()->installEventFilter(this);
    m_tools->notesPanel()->installEventFilter(this);
    placeNotesPanel();

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(buildBanner());
    page->addWidget(buildTitleRow());
    page->addWidget(m_scroll, 1);

    connect(&controller, &pipeline::WorkspaceController::changed, this, &MainWindowPage::refresh);
    connect(&controller, &pipeline::WorkspaceController::laneChanged, this,
            &MainWindowPage::updateCard);
    if (supervisor)
        connect(supervisor, &engines::ServerSupervisor::statusChanged, this,
                &MainWindowPage::refreshServerStatus);
    // Shortcuts act wherever the focus is inside this page.
    qApp->installEventFilter(this);

    if (m_input->toPlainText() != controller.input()) {
        m_updatingInput = true;
        m_input->setPlainText(controller.input());
        m_updatingInput = false;
    }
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

    m_pin = iconButton(Glyph::Pin, row);
    m_pin->setObjectName(QStringLiteral("pinButton"));
    m_pin->setCheckable(true);
    connect(m_pin, &QToolButton::clicked, this, &MainWindowPage::flipAlwaysOnTop);
    m_settings = iconButton(Glyph::Gear, row);
    m_settings->setObjectName(QStringLiteral("settingsButton"));
    connect(m_settings, &QToolButton::clicked, this, &MainWindowPage::settingsRequested);
    m_quit = iconButton(Glyph::Power, row);
    m_quit->setObjectName(QStringLiteral("quitButton"));
    connect(m_quit, &QToolButton::clicked, this, &MainWindowPage::quitRequested);
    layout->setSpacing(2);
    layout->addWidget(m_pin);
    layout->addWidget(m_settings);
    layout->addWidget(m_quit);
    return row;
}

QWidget *MainWindowPage::buildBanner()
{
    m_banner = new QFrame;
    m_banner->setObjectName(QStringLiteral("updateBanner"));
    setRole(m_banner, role::kBox);
    auto *layout = new QHBoxLayout(m_banner);
    layout->setContentsMargins(kMargin, 6, kMargin, 6);
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setWordWrap(true);
    m_bannerDownload = new QPushButton(m_banner);
    setRole(m_bannerDownload, role::kFilled);
    m_bannerLater = new QPushButton(m_banner);
    setRole(m_bannerLater, role::kText);
    layout->addWidget(m_bannerText, 1);
    layout->addWidget(m_bannerDownload);
    layout->addWidget(m_bannerLater);
    connect(m_bannerDownload, &QPushButton::clicked, this, [this] {
        if (!QDesktopServices::openUrl(QUrl(m_updateLink))) {
            m_localStatus = tr("Could not open the link.");
            refreshStatus();
            const QString notice = m_localStatus;
            QTimer::singleShot(kLinkNoticeTime, this, [this, notice] {
                if (m_localStatus == notice) {
                    m_localStatus.clear();
                    refreshStatus();
                }
            });
        }
    });
    connect(m_bannerLater, &QPushButton::clicked, this, [this] {
        m_updateVersion.clear();
        m_banner->hide();
    });
    m_banner->hide();
    return m_banner;
}

void MainWindowPage::showUpdate(const QString &version, const QUrl &link)
{
    m_updateVersion = version;
    m_updateLink = link.toString();
    m_bannerText->setText(l10n::msg::versionAvailable(version));
    m_banner->show();
    // The banner takes room from the content; the window may need to grow for it.
    QTimer::singleShot(0, this, &MainWindowPage::checkGrowth);
}

MainWindowPage::~MainWindowPage() { qApp->removeEventFilter(this); }

QWidget *MainWindowPage::buildChoices()
{
    auto *box = new QWidget;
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
    m_addLanguage = menuButton(box);
    m_addLanguage->setObjectName(QStringLiteral("addLanguage"));
    m_addLanguage->setIcon(glyphIcon(Glyph::Plus));
    QMenu *addMenu = m_addLanguage->menu();
    connect(addMenu, &QMenu::aboutToShow, this, [this, addMenu] {
        addMenu->clear();
        if (!m_controller)
            return;
        for (const auto &language : pipeline::outputLanguages()) {
            if (m_controller->chosenLanguages().contains(language.code))
                continue;
            addMenu->addAction(language.nativeName, this, [this, code = language.code] {
                if (!m_controller)
                    return;
                QStringList codes = m_controller->chosenLanguages();
                codes << code;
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
    buildTone();

    m_targetLabel = new QLabel(box);
    setRole(m_targetLabel, role::kSecondary);
    m_target = menuButton(box);
    m_target->setObjectName(QStringLiteral("targetPicker"));
    QMenu *targetMenu = m_target->menu();
    targetMenu->setMinimumWidth(280);
    targetMenu->setMaximumWidth(320);
    connect(targetMenu, &QMenu::aboutToShow, this, [this, targetMenu] {
        targetMenu->clear();
        for (OutputTarget target : numberedTargets()) {
            targetMenu->addAction(glyphIcon(targetGlyph(target)),
                                  targetLabel(target) + QLatin1Char('\t') + targetHint(target),
                                  this, [this, target] {
                                      if (m_controller)
                                          m_controller->setTarget(target);
                                  });
        }
    });

    m_task = menuButton(box);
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
    layout->addLayout(pickers);
    arrangeChoices(false);
    return box;
}

QWidget *MainWindowPage::buildTone()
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
    m_tone->setPageStep(1);
    connect(m_tone, &QSlider::valueChanged, this, [this](int value) {
        if (m_controller && value != m_controller->toneLevel())
            m_controller->setToneLevel(value);
    });
    layout->addWidget(m_tone);
    m_toneNumbers = new QHBoxLayout;
    layout->addLayout(m_toneNumbers);
    m_toneValue = new QLabel(m_toneBox);
    m_toneValue->setWordWrap(true);
    // Wrapped at the tone control's own width, not at the narrowest width a layout might try.
    m_toneValue->setFixedWidth(kToneWidth);
    setRole(m_toneValue, role::kSecondary);
    layout->addWidget(m_toneValue);
    return m_toneBox;
}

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
    m_previous = iconButton(Glyph::Undo, row);
    m_previous->setObjectName(QStringLiteral("previousInput"));
    connect(m_previous, &QToolButton::clicked, this, [this] {
        if (m_controller)
            m_controller->stepHistory(-1);
    });
    m_next = iconButton(Glyph::Redo, row);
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

    m_evaluation = new QFrame(box);
    m_evaluation->setObjectName(QStringLiteral("evaluationBox"));
    setRole(m_evaluation, role::kBox);
    m_note = new QPlainTextEdit(m_evaluation);
    m_note->setObjectName(QStringLiteral("evaluationNote"));
    scaleFont(m_note, kNotePointSize);
    m_note->setFixedHeight(kNoteFieldHeight);
    m_note->setTabChangesFocus(true);
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_updatingNote && m_controller)
            m_controller->setEvaluationNote(m_note->toPlainText());
    });
    m_doNotLogBox = new QWidget(m_evaluation);
    auto *toggle = new QHBoxLayout(m_doNotLogBox);
    toggle->setContentsMargins(0, 0, 0, 0);
    toggle->setSpacing(6);
    m_doNotLog = new QCheckBox(m_doNotLogBox);
    m_doNotLog->setObjectName(QStringLiteral("doNotLog"));
    connect(m_doNotLog, &QCheckBox::clicked, this, [this](bool on) {
        if (m_controller && m_controller->doNotLog() != on)
            m_controller->toggleDoNotLog();
    });
    m_doNotLogHint = new QLabel(QStringLiteral(" ⇧Ctrl+X"), m_doNotLogBox);
    setRole(m_doNotLogHint, role::kSecondary);
    toggle->addWidget(m_doNotLog);
    toggle->addWidget(m_doNotLogHint);
    toggle->addStretch();
    m_evaluation->installEventFilter(this);
    arrangeEvaluation();
    layout->addWidget(m_evaluation);

    m_status = new QLabel(box);
    m_status->setObjectName(QStringLiteral("statusLine"));
    setRole(m_status, role::kSecondary);
    scaleFont(m_status, kStatusPointSize);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);
    return box;
}

void MainWindowPage::arrangeEvaluation()
{
    const bool sideBySide = m_evaluation->width() >= kEvaluationSideBySideWidth * textScale();
    if (m_evaluationLayout && sideBySide == m_evaluationSideBySide)
        return;
    m_evaluationSideBySide = sideBySide;
    delete m_evaluationLayout;
    if (sideBySide) {
        auto *layout = new QHBoxLayout(m_evaluation);
        layout->addWidget(m_note, qRound((1 - kEvaluationToggleShare) * 100));
        layout->addWidget(m_doNotLogBox, qRound(kEvaluationToggleShare * 100));
        m_evaluationLayout = layout;
    } else {
        auto *layout = new QVBoxLayout(m_evaluation);
        layout->addWidget(m_note);
        layout->addWidget(m_doNotLogBox);
        m_evaluationLayout = layout;
    }
    m_evaluationLayout->setContentsMargins(12, 10, 12, 10);
    m_evaluationLayout->setSpacing(10);
}

qreal MainWindowPage::textScale() const
{
    // Qt scales text with the desktop's font resolution; 96 dpi is the standard size.
    return logicalDpiY() / 96.0;
}

void MainWindowPage::retranslate()
{
    const QString code = l10n::installedUiLanguage();
    m_productName->setText(l10n::productName(code.isEmpty() ? QStringLiteral("en") : code));
    m_languageHeading->setText(tr("Output language"));
    m_addLanguage->setToolTip(tr("Add output language"));
    m_casual->setText(tr("Casual"));
    m_formal->setText(tr("Formal"));
    m_toneBox->setToolTip(tr("Tone"));
    m_targetLabel->setText(tr("Change target"));
    m_stop->setText(tr("Stop"));
    m_previous->setToolTip(tr("Previous input"));
    m_next->setToolTip(tr("Next input"));
    m_placeholderTitle->setText(tr("Result appears here"));
    m_replace->setText(tr("Replace") + QStringLiteral(" Ctrl+↩"));
    m_copy->setText(tr("Copy only") + QStringLiteral(" ⇧Ctrl+↩"));
    m_refine->setText(tr("Refine this message"));
    m_note->setPlaceholderText(tr("Evaluation note") + QStringLiteral(" ⇧Ctrl+N"));
    m_doNotLog->setText(tr("Don't log"));
    m_doNotLogBox->setToolTip(tr("Do not save this request to the usage log"));
    m_pin->setToolTip(tr("Always on Top") + QStringLiteral("  Ctrl+Shift+P"));
    m_settings->setToolTip(tr("Settings") + QStringLiteral("  Ctrl+,"));
    m_quit->setToolTip(tr("Quit") + QStringLiteral("  Ctrl+W"));
    m_bannerDownload->setText(tr("Download"));
    m_bannerLater->setText(tr("Later"));
    if (!m_updateVersion.isEmpty())
        m_bannerText->setText(l10n::msg::versionAvailable(m_updateVersion));
    for (ResultCard *card : m_cards)
        card->retranslate();
    m_shownRevision = -1;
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
    if (m_note->toPlainText() != controller.evaluationNote()) {
        m_updatingNote = true;
        m_note->setPlainText(controller.evaluationNote());
        m_updatingNote = false;
    }
    m_doNotLog->setChecked(controller.doNotLog());
    m_pin->setChecked(controller.alwaysOnTop());
    // Until a settings screen is attached, the gear would do nothing.
    m_settings->setEnabled(
        isSignalConnected(QMetaMethod::fromSignal(&MainWindowPage::settingsRequested)));
    m_replace->setVisible(!compose);
    m_refine->setVisible(compose);
    refreshChips();
    refreshTone();
    refreshPickers();
    refreshRunRow();
    QStringList lanes;
    for (const LaneResult &lane : controller.laneResults())
        lanes << lane.laneId;
    if (controller.viewRevision() != m_shownRevision || lanes != m_shownLanes)
        rebuildResults();
    else
        for (const QString &lane : lanes)
            updateCard(lane);
    refreshStatus();
}

void MainWindowPage::refreshChips()
{
    const QStringList &codes = m_controller->chosenLanguages();
    if (codes != m_chipCodes) {
        qDeleteAll(m_chips);
        m_chips.clear();
        m_chipCodes = codes;
        for (const QString &code : codes) {
            auto *chip = new QPushButton(this);
            chip->setCheckable(true);
            chip->setFocusPolicy(Qt::NoFocus);
            setRole(chip, role::kChip);
            connect(chip, &QPushButton::clicked, this, [this, code] {
                if (m_controller)
                    m_controller->setLanguage(code);
                refreshChips();
            });
            // English is always offered, so it alone cannot be removed.
            if (code != QLatin1String("en")) {
                auto *remove = new QToolButton(chip);
                remove->setObjectName(QStringLiteral("removeLanguage"));
                remove->setText(QStringLiteral("×"));
                remove->setAutoRaise(true);
                remove->setFocusPolicy(Qt::NoFocus);
                remove->setStyleSheet(QStringLiteral(
                    "QToolButton { border: none; background: transparent; padding: 0px; }"));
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
        m_chips[i]->setText(language.nativeName + QStringLiteral("  Ctrl+%1").arg(i + 1));
        m_chips[i]->setChecked(codes[i] == m_controller->language().code);
    }
}

void MainWindowPage::removeLanguage(const QString &code)
{
    if (!m_controller)
        return;
    if (m_controller->language().code == code)
        m_controller->setLanguage(QStringLiteral("en"));
    QStringList codes = m_controller->chosenLanguages();
    codes.removeAll(code);
    m_controller->setChosenLanguages(codes);
}

void MainWindowPage::refreshTone()
{
    const auto &language = m_controller->language();
    const QStringList descriptions = toneDescriptions(language);
    const int levels = int(descriptions.size());
    const int level = std::clamp(m_controller->toneLevel(), 1, levels);
    {
        const QSignalBlocker blocker(m_tone);
        m_tone->setRange(1, levels);
        m_tone->setValue(level);
    }
    m_toneValue->setText(QString::number(level) + QStringLiteral(": ") + descriptions[level - 1]);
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
        if (i > 1)
            m_toneNumbers->addStretch();
        m_toneNumbers->addWidget(number);
    }
    m_tone->setToolTip(descriptions[level - 1] + QStringLiteral("\nAlt+1-%1").arg(levels));
}

void MainWindowPage::refreshPickers()
{
    const OutputTarget target = m_controller->target();
    m_target->setIcon(glyphIcon(targetGlyph(target)));
    m_target->setText(targetLabel(target) + QStringLiteral("  ") + targetHint(target)
                      + QStringLiteral("  ▾"));
    m_target->setToolTip(target == OutputTarget::Speaking
                             ? tr("Text to read aloud in meetings and presentations")
                             : tr("Change target"));
    m_task->setText(taskLabel(m_controller->task()) + QStringLiteral("  Ctrl+Shift+E  ▾"));
    m_task->setEnabled(!m_controller->composing() && !m_controller->writingToolsOpen());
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
    const bool usable = selected && laneUsable(*selected);
    m_copy->setEnabled(usable);
    m_replace->setEnabled(usable && pasteBackEligible());
    m_replace->setToolTip(pasteBackEligible()
            ? tr("Paste back into the original app")
            : tr("Available when the original text field in another app can be verified"));
    m_refine->setEnabled(selected && controller.canRefine(selected->laneId));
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
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
}

void MainWindowPage::refreshServerStatus()
{
    QStringList lines;
    bool starting = false;
    for (qsizetype i = 0; i < m_config.lanes.size(); ++i) {
        const core::Lane &lane = m_config.lanes[i];
        const auto status = m_supervisor ? m_supervisor->statusOf(lane.modelTag)
                                         : std::optional<QString>();
        starting = starting || status == QLatin1String(engines::status::kStarting);
        const QString name = m_config.blind ? tr("Model") + QLatin1Char(' ') + QString::number(i + 1)
                                            : lane.modelTag;
        lines << name + QStringLiteral(": ") + statusTextOf(status);
    }
    if (starting)
        lines.prepend(tr("The AI model is loading. Startup can take about 30 seconds when the app "
                         "is opened. Once ready, later requests will be faster."));
    m_serverStatus->setText(lines.join(QLatin1Char('\n')));
}

void MainWindowPage::rebuildResults()
{
    const auto &lanes = m_controller->laneResults();
    m_shownRevision = m_controller->viewRevision();
    m_shownLanes.clear();
    qDeleteAll(m_cards);
    m_cards.clear();
    for (const LaneResult &lane : lanes) {
        auto *card = new ResultCard(lane.laneId, m_results);
        card->retranslate();
        card->frame->installEventFilter(this);
        card->text->viewport()->installEventFilter(this);
        const QString id = lane.laneId;
        connect(card->text, &QPlainTextEdit::textChanged, this, [this, card, id] {
            if (!card->showing && m_controller)
                m_controller->setShownText(id, card->text->toPlainText());
        });
        connect(card->up, &QToolButton::clicked, this,
                [this, id] { rate(id, QString::fromLatin1(pipeline::kRatingUp)); });
        connect(card->down, &QToolButton::clicked, this,
                [this, id] { rate(id, QString::fromLatin1(pipeline::kRatingDown)); });
        m_cards << card;
        m_shownLanes << lane.laneId;
    }
    m_placeholder->setVisible(lanes.isEmpty());
    m_cardScroll->setVisible(!lanes.isEmpty());
    refreshServerStatus();
    arrangeCards();
    for (const LaneResult &lane : lanes)
        updateCard(lane.laneId);
}

void MainWindowPage::arrangeChoices(bool stacked)
{
    if (m_pickers->count() > 0 && stacked == m_choicesStacked)
        return;
    m_choicesStacked = stacked;
    while (QLayoutItem *item = m_pickers->takeAt(0))
        delete item;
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
        m_pickers->setRowStretch(2, 1);
    }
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
        notes->setFixedHeight(m_tools->preferredNarrowHeight(textScale()));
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
    const int wanted = m_notesBeside
        ? std::min(m_tools->notesPanel()->sizeHint().height(), int(kNotesBesideMaxHeight * textScale()))
        : 0;
    if (m_inputArea->minimumHeight() != wanted)
        m_inputArea->setMinimumHeight(wanted);
}

void MainWindowPage::arrangeCards()
{
    // The scroll area's own width, so that a scroll bar coming and going cannot flip the layout.
    const bool sideBySide = m_scroll->width() > kSideBySideMinWidth
        && m_cards.size() <= kSideBySideMaxLanes;
    if (sideBySide == m_sideBySide && m_cardGrid->count() == m_cards.size())
        return;
    m_sideBySide = sideBySide;
    static_cast<CardList *>(m_results)->fitsHeight = sideBySide;
    // One grid for both arrangements: the results widget must keep its layout to stay shown
    // inside its scroll area.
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
            card->setMinimumHeight(0);
            card->setMaximumHeight(QWIDGETSIZE_MAX);
            m_cardGrid->addWidget(card, 0, i);
            m_cardGrid->setColumnStretch(i, 1);
        } else {
            card->setFixedHeight(kStackedCardHeight);
            m_cardGrid->addWidget(card, i, 0);
        }
        card->show();
    }
    if (sideBySide) {
        m_cardGrid->setRowStretch(0, 1);
    } else {
        m_cardGrid->setColumnStretch(0, 1);
        m_cardGrid->setRowStretch(int(m_cards.size()), 1);
    }
}

void MainWindowPage::updateCard(const QString &laneId)
{
    if (!m_controller)
        return;
    Q_UNUSED(laneId); // one lane's change can flip "same" on every card
    const bool same = allSame();
    for (ResultCard *card : m_cards) {
        if (const LaneResult *lane = m_controller->laneResult(card->laneId))
            card->display(*lane, laneUsable(*lane), same);
        card->frame->setSelected(card->laneId == selectedLaneId());
    }
    refreshRunRow();
}

void MainWindowPage::selectLane(const QString &laneId)
{
    m_selectedLane = laneId;
    for (ResultCard *card : m_cards)
        card->frame->setSelected(card->laneId == selectedLaneId());
    refreshRunRow();
}

QString MainWindowPage::selectedLaneId() const
{
    const LaneResult *lane = selectedLane();
    return lane ? lane->laneId : QString();
}

const LaneResult *MainWindowPage::selectedLane() const
{
    if (!m_controller || m_controller->laneResults().isEmpty())
        return nullptr;
    if (const LaneResult *lane = m_controller->laneResult(m_selectedLane))
        return lane;
    return &m_controller->laneResults().first();
}

bool MainWindowPage::laneUsable(const LaneResult &lane) const
{
    return lane.done && !lane.result.error && !lane.result.refused;
}

bool MainWindowPage::allSame() const
{
    const auto &lanes = m_controller->laneResults();
    if (lanes.size() < 2)
        return false;
    return std::all_of(lanes.cbegin(), lanes.cend(), [&](const LaneResult &lane) {
        return laneUsable(lane) && lane.shownText == lanes.first().shownText;
    });
}

void MainWindowPage::apply(bool pasteBack)
{
    const LaneResult *lane = selectedLane();
    if (!m_controller || !lane || !laneUsable(*lane))
        return;
    const QString text = pipeline::convertForTarget(
        lane->shownText, m_controller->renderFormat(), m_controller->target());
    m_appliedLane = lane->laneId;
    if (pasteBack && pasteBackEligible()) {
        // The desktop host pastes it once it has proven the source field unchanged.
        Q_EMIT pasteBackRequested(text);
        return;
    }
    QApplication::clipboard()->setText(text);
    m_localStatus = tr("Copied");
    refreshStatus();
}

void MainWindowPage::rate(const QString &laneId, const QString &rating)
{
    const LaneResult *lane = m_controller ? m_controller->laneResult(laneId) : nullptr;
    if (!lane || !laneUsable(*lane) || allSame())
        return;
    const bool again = lane->rating == rating;
    if (!again && rating == QLatin1String(pipeline::kRatingUp))
        selectLane(laneId);
    m_controller->setRating(laneId, again ? QString::fromLatin1(pipeline::kRatingNone) : rating);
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
    return card->text->toPlainText();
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
        const int spacing = m_pickers->horizontalSpacing();
        const int inOneRow = kToneWidth + spacing + m_target->sizeHint().width() + spacing
            + m_task->sizeHint().width();
        arrangeChoices(contentWidth() < inOneRow);
        placeNotesPanel();
    } else if (event->type() == QEvent::LayoutRequest && m_tools
               && watched == m_tools->notesPanel()) {
        fitInputToNotes();
    } else if (event->type() == QEvent::Resize && watched == m_evaluation) {
        arrangeEvaluation();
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

bool MainWindowPage::handleKey(QKeyEvent *event)
{
    if (!m_controller)
        return false;
    auto &controller = *m_controller;
    const auto mods = event->modifiers()
        & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event->key();
    const int digit = digitOf(key);
    const bool composing = m_input->composing() || controller.composing();

    if (mods == Qt::ControlModifier && key == Qt::Key_R) {
        if (!composing)
            controller.run();
        return true;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
        apply(mods == Qt::ControlModifier);
        return true;
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_W) {
        Q_EMIT quitRequested();
        return true;
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_Comma) {
        Q_EMIT settingsRequested();
        return true;
    }
    if (mods == Qt::NoModifier && key == Qt::Key_Escape) {
        if (!composing) {
            controller.finish(QStringLiteral("close"));
            Q_EMIT hideRequested();
        }
        return true;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_P) {
        flipAlwaysOnTop();
        return true;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_N) {
        m_note->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_X) {
        controller.toggleDoNotLog();
        return true;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_E) {
        if (!composing && !controller.writingToolsOpen())
            controller.setTask(controller.task() == WritingTask::Rewrite ? WritingTask::Compose
                                                                         : WritingTask::Rewrite);
        return true;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier)
        && (key == Qt::Key_BracketLeft || key == Qt::Key_BraceLeft || key == Qt::Key_BracketRight
            || key == Qt::Key_BraceRight)) {
        const bool up = key == Qt::Key_BracketRight || key == Qt::Key_BraceRight;
        const int levels = int(pipeline::toneScale(controller.language()).size());
        const int level = controller.toneLevel() + (up ? 1 : -1);
        if (level >= 1 && level <= levels)
            controller.setToneLevel(level);
        return true;
    }
    if (digit > 0 && mods == Qt::ControlModifier) {
        if (digit <= controller.chosenLanguages().size())
            controller.setLanguage(controller.chosenLanguages().at(digit - 1));
        return true;
    }
    if (digit > 0 && mods == Qt::AltModifier) {
        if (digit <= pipeline::toneScale(controller.language()).size())
            controller.setToneLevel(digit);
        return true;
    }
    if (digit > 0 && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (digit <= numberedTargets().size())
            controller.setTarget(numberedTargets().at(digit - 1));
        return true;
    }
    return false;
}

} // namespace velkarion::ui
