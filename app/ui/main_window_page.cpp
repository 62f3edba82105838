#include "ui/main_window_page.h"

#include "engines/server_supervisor.h"
#include "l10n/catalog.h"
#include "l10n/locale_resolution.h"
#include "pipeline/languages.h"
#include "pipeline/target_conversion.h"
#include "pipeline/workspace_controller.h"
#include "ui/card_frame.h"
#include "ui/theme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace velkarion::ui {

using pipeline::LaneResult;
using pipeline::OutputTarget;
using pipeline::WritingTask;

namespace {

constexpr int kMargin = 20;
constexpr int kSectionSpacing = 12;
constexpr int kSideBySideCardMinHeight = 180;
constexpr int kInputMinHeight = 96;
constexpr qreal kInputPointSize = 14;
constexpr qreal kCardPointSize = 16;
constexpr qreal kStatusPointSize = 12;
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

// One lane's card with the progress indicator and the footer under it.
class ResultCard final : public QWidget
{
public:
    explicit ResultCard(QString laneId, QWidget *parent)
        : QWidget(parent)
        , laneId(std::move(laneId))
        , frame(new CardFrame(this))
        , notice(new QLabel(frame))
        , missing(new QLabel(frame))
        , strip(new QLabel(frame))
        , text(new QPlainTextEdit(frame))
        , progress(new QProgressBar(this))
        , footer(new QLabel(this))
    {
        setRole(notice, role::kError);
        setRole(missing, role::kSecondary);
        setRole(strip, role::kErrorStrip);
        setRole(footer, role::kSecondary);
        for (QLabel *label : { notice, missing, strip })
            label->setWordWrap(true);
        text->setReadOnly(true);
        text->setFrameShape(QFrame::NoFrame);
        text->setStyleSheet(QStringLiteral(
            "QPlainTextEdit { background: transparent; border: none; padding: 0px; }"));
        scaleFont(text, kCardPointSize);
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedHeight(4);

        auto *inner = new QVBoxLayout(frame);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(8);
        inner->addWidget(notice);
        inner->addWidget(missing);
        inner->addWidget(strip);
        inner->addWidget(text, 1);

        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(4);
        outer->addWidget(frame, 1);
        outer->addWidget(progress);
        outer->addWidget(footer);
    }

    void display(const LaneResult &lane, bool same)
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
        if (text->toPlainText() != lane.shownText)
            text->setPlainText(lane.shownText);
        progress->setVisible(!lane.done);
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

    auto *title = new QHBoxLayout;
    title->setContentsMargins(kMargin, 10, kMargin, 4);
    title->setSpacing(8);
    auto *mark = new QLabel(this);
    mark->setPixmap(productMarkPixmap(20, devicePixelRatioF()));
    m_productName = new QLabel(this);
    setRole(m_productName, role::kSecondary);
    QFont nameFont = m_productName->font();
    nameFont.setWeight(QFont::DemiBold);
    m_productName->setFont(nameFont);
    title->addWidget(mark);
    title->addWidget(m_productName);
    title->addStretch();

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("mainColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(kMargin, 6, kMargin, kMargin);
    layout->setSpacing(kSectionSpacing);
    layout->addWidget(buildChoices());

    m_inputLabel = new QLabel(column);
    setRole(m_inputLabel, role::kSecondary);
    m_input = new InputField(column);
    m_input->setObjectName(QStringLiteral("inputField"));
    scaleFont(m_input, kInputPointSize);
    m_input->setMinimumHeight(kInputMinHeight);
    m_input->setTabChangesFocus(true);
    m_input->onEdited = [this] {
        if (m_updatingInput || !m_controller)
            return;
        m_controller->setInput(m_input->toPlainText(), m_input->composing());
    };
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] { m_input->onEdited(); });
    layout->addWidget(m_inputLabel);
    layout->addWidget(m_input, 2);
    layout->addWidget(buildRunRow());

    m_results = new QWidget(column);
    m_results->setObjectName(QStringLiteral("results"));
    m_placeholder = new QFrame(column);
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
    m_placeholder->setMinimumHeight(kSideBySideCardMinHeight);
    layout->addWidget(m_placeholder, 3);
    layout->addWidget(m_results, 3);

    auto *actions = new QHBoxLayout;
    m_copy = new QPushButton(column);
    m_copy->setObjectName(QStringLiteral("copyButton"));
    setRole(m_copy, role::kText);
    connect(m_copy, &QPushButton::clicked, this, &MainWindowPage::copySelected);
    actions->addWidget(m_copy);
    actions->addStretch();
    layout->addLayout(actions);

    m_status = new QLabel(column);
    m_status->setObjectName(QStringLiteral("statusLine"));
    setRole(m_status, role::kSecondary);
    scaleFont(m_status, kStatusPointSize);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(column);
    m_scroll->installEventFilter(this);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addLayout(title);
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
    m_addLanguage->setText(QStringLiteral("+"));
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
    pickers->setHorizontalSpacing(16);
    pickers->setVerticalSpacing(4);
    pickers->addWidget(buildTone(), 0, 0, 3, 1, Qt::AlignTop);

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
            targetMenu->addAction(targetLabel(target) + QLatin1Char('\t') + targetHint(target),
                                  this, [this, target] {
                                      if (m_controller)
                                          m_controller->setTarget(target);
                                  });
        }
    });
    pickers->addWidget(m_targetLabel, 0, 1);
    pickers->addWidget(m_target, 1, 1);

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
    pickers->addWidget(m_task, 1, 2);
    pickers->setColumnStretch(3, 1);
    pickers->setRowStretch(2, 1);
    layout->addLayout(pickers);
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
    m_previous = new QToolButton(row);
    m_previous->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_previous->setAutoRaise(true);
    connect(m_previous, &QToolButton::clicked, this, [this] {
        if (m_controller)
            m_controller->stepHistory(-1);
    });
    m_next = new QToolButton(row);
    m_next->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    m_next->setAutoRaise(true);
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
    m_copy->setText(tr("Copy only") + QStringLiteral(" ⇧Ctrl+↩"));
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
    m_copy->setEnabled(selected && laneUsable(*selected));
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
        card->frame->installEventFilter(this);
        card->text->viewport()->installEventFilter(this);
        m_cards << card;
        m_shownLanes << lane.laneId;
    }
    m_placeholder->setVisible(lanes.isEmpty());
    m_results->setVisible(!lanes.isEmpty());
    refreshServerStatus();
    arrangeCards();
    for (const LaneResult &lane : lanes)
        updateCard(lane.laneId);
}

void MainWindowPage::arrangeCards()
{
    // The scroll area's own width, so that a scroll bar coming and going cannot flip the layout.
    const bool sideBySide = m_scroll->width() > kSideBySideMinWidth
        && m_cards.size() <= kSideBySideMaxLanes;
    if (m_results->layout() && sideBySide == m_sideBySide
        && m_results->layout()->count() == m_cards.size() + (sideBySide ? 0 : 1))
        return;
    m_sideBySide = sideBySide;
    delete m_results->layout();
    QBoxLayout *layout = nullptr;
    if (sideBySide) {
        layout = new QHBoxLayout(m_results);
        layout->setSpacing(kSideBySideSpacing);
    } else {
        layout = new QVBoxLayout(m_results);
        layout->setSpacing(kStackedSpacing);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    for (ResultCard *card : m_cards) {
        if (sideBySide) {
            card->setMinimumHeight(kSideBySideCardMinHeight);
            card->setMaximumHeight(QWIDGETSIZE_MAX);
            layout->addWidget(card, 1);
        } else {
            card->setFixedHeight(kStackedCardHeight);
            layout->addWidget(card);
        }
    }
    if (!sideBySide)
        layout->addStretch();
}

void MainWindowPage::updateCard(const QString &laneId)
{
    if (!m_controller)
        return;
    const LaneResult *lane = m_controller->laneResult(laneId);
    const bool same = allSame();
    for (ResultCard *card : m_cards) {
        if (card->laneId == laneId && lane)
            card->display(*lane, same);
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

void MainWindowPage::copySelected()
{
    const LaneResult *lane = selectedLane();
    if (!lane || !laneUsable(*lane))
        return;
    QApplication::clipboard()->setText(pipeline::convertForTarget(
        lane->shownText, m_controller->renderFormat(), m_controller->target()));
    m_localStatus = tr("Copied");
    refreshStatus();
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

bool MainWindowPage::placeholderShown() const { return m_placeholder->isVisibleTo(this); }

QString MainWindowPage::serverStatusText() const { return m_serverStatus->text(); }

bool MainWindowPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_scroll) {
        arrangeCards();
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
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier)
        && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        copySelected();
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
