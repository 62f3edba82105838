/*
 * Runs the download and installation of the models and the runtime from one page and shows their
 * progress. The button leads to trigger(), which starts runSetup() or cancels the run in progress.
 * The installer reports through onProgress(), a ticker adds updates between reports, and both
 * store or reuse the last figures and call refresh(). refresh() derives the whole display from the
 * fields, so code that changes a field calls it afterwards. The coroutines guard the page with a
 * QPointer, since it can be destroyed while they wait.
 */
#include "ui/setup_page.h"

#include "core/errors.h"
#include "provisioning/errors.h"
#include "provisioning/model_downloader.h"
#include "provisioning/model_storage.h"
#include "ui/card_frame.h"
#include "ui/phrase_table.h"
#include "ui/setup_texts.h"
#include "ui/page_widgets.h"
#include "ui/theme.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QSequentialAnimationGroup>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

namespace velkarion::ui {

namespace {

constexpr int kMargin = 32;
constexpr int kColumnWidth = 560;
constexpr int kSpacing = 16;
constexpr int kBlockSpacing = 6;
// The bar counts in thousandths, because QProgressBar takes int values and byte counts can exceed
// that range.
constexpr int kBarScale = 1000;
constexpr int kCardPadding = 16;
constexpr qreal kHeadlineScale = 1.6;
constexpr qreal kSmallScale = 0.88;

// Expects a font sized in points, since pointSizeF() is -1 for one sized in pixels. A 10 point
// font with a scale of 1.6 becomes 16 points.
void scaleFont(QWidget *widget, qreal scale, bool bold = false)
{
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    if (bold)
        font.setWeight(QFont::DemiBold);
    widget->setFont(font);
}

} // namespace

// One shared, changeable set of timings for the process. Timer intervals are read when a run
// starts, the fade and clock scale at each use.
SetupTimings &setupTimings()
{
    static SetupTimings timings;
    return timings;
}

// A fade of zero or less also counts as reduced motion, so nextPhrase() never builds an animation
// without a duration.
bool reducedMotion()
{
    // Desktops that turn animations off turn Qt's general UI effects off with them.
    return !QApplication::isEffectEnabled(Qt::UI_General) || setupTimings().fade.count() <= 0;
}

SetupPage::SetupPage(provisioning::RuntimeInstaller &installer, core::AppLog log, QWidget *parent)
    : QWidget(parent)
    , m_installer(installer)
    , m_log(std::move(log))
    , m_ticker(new QTimer(this))
    , m_phraseLanguage(systemPhraseLanguage())
    , m_phraseTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("setupPage"));
    // Collected once for setup::phaseLine(), which gets the names along with the status on each
    // refresh.
    for (const auto &item : installer.storage().catalog())
        m_modelFileNames.append(item.entry.fileName);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // The column takes the width up to its limit and stays centred; no alignment flag, which
    // would size it to its hint and cut off the wrapped lines.
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    auto *row = new QHBoxLayout;
    auto *column = new QWidget(content);
    column->setMaximumWidth(kColumnWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addStretch(1);
    // The stretch of 560 against 1 on either side gives the column nearly all the width until its
    // maximum is reached; then the sides share the rest. In a 1000 pixel viewport the margins
    // leave 936, the column takes 560 and about 188 remain on each side.
    row->addWidget(column, kColumnWidth);
    row->addStretch(1);
    contentLayout->addLayout(row);
    contentLayout->addStretch();
    scroll->setWidget(content);

    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);

    m_title = page::plainLabel(column, "setupTitle");
    scaleFont(m_title, kHeadlineScale, true);
    m_description = page::plainLabel(column, "setupDescription");

    // The bar and its lines share one parent so that refresh() can show or hide them together.
    m_progressBlock = new QWidget(column);
    m_progressBlock->setObjectName(QStringLiteral("setupProgress"));
    auto *block = new QVBoxLayout(m_progressBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(kBlockSpacing);
    m_bar = new QProgressBar(m_progressBlock);
    m_bar->setObjectName(QStringLiteral("setupProgressBar"));
    m_bar->setTextVisible(false);
    m_phase = page::plainLabel(m_progressBlock, "setupPhase");
    m_bytes = page::plainLabel(m_progressBlock, "setupBytes");
    m_speed = page::plainLabel(m_progressBlock, "setupSpeed");
    scaleFont(m_speed, kSmallScale);
    setRole(m_speed, role::kSecondary);
    block->addWidget(m_bar);
    block->addWidget(m_phase);
    block->addWidget(m_bytes);
    block->addWidget(m_speed);

    m_phraseCard = new CardFrame(column);
    m_phraseCard->setObjectName(QStringLiteral("setupPhraseCard"));
    auto *card = new QVBoxLayout(m_phraseCard);
    card->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    m_phrase = page::plainLabel(m_phraseCard, "setupPhrase");
    m_phrase->setAlignment(Qt::AlignCenter);
    m_phraseOpacity = new QGraphicsOpacityEffect(m_phrase);
    // Qt starts this effect at 0.7, and refresh() writes the phrase only at full opacity, so
    // without this line the card would begin dimmed and empty.
    m_phraseOpacity->setOpacity(1.0);
    m_phrase->setGraphicsEffect(m_phraseOpacity);
    card->addWidget(m_phrase);

    m_error = page::plainLabel(column, "setupError");
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setRole(m_error, role::kError);

    m_button = new QPushButton(column);
    m_button->setObjectName(QStringLiteral("setupButton"));
    connect(m_button, &QPushButton::clicked, this, &SetupPage::trigger);

    layout->addWidget(m_title);
    layout->addWidget(m_description);
    layout->addWidget(m_progressBlock);
    layout->addWidget(m_phraseCard);
    layout->addWidget(m_error);
    layout->addWidget(m_button, 0, Qt::AlignLeft);

    connect(m_ticker, &QTimer::timeout, this, &SetupPage::tick);
    connect(m_phraseTimer, &QTimer::timeout, this, &SetupPage::nextPhrase);

    // Needs all the widgets above. It comes before loadEstimate() so that the page shows the
    // pending text while the files are checked.
    refresh();
    loadEstimate();
}

// m_downloader is null unless a run is going. The downloader itself belongs to the coroutine frame
// and outlives the page until install() has returned.
SetupPage::~SetupPage()
{
    // A run still going (the window is closing) stops at its next check.
    if (m_downloader)
        m_downloader->cancel();
}

// Microseconds since the run began, times the clock scale: 2,000,000 ns with a scale of 10 gives
// 20,000. An invalid clock gives 0, because QElapsedTimer has no defined reading then.
qint64 SetupPage::nowUs() const
{
    if (!m_clock.isValid())
        return 0;
    return qint64(double(m_clock.nsecsElapsed()) / 1000.0 * setupTimings().clockScale);
}

// A failed check only changes the description; the button still starts a run. The exception is
// dropped here because the state Failed carries all that the page shows.
QCoro::Task<void> SetupPage::loadEstimate()
{
    QPointer<SetupPage> self(this);
    std::optional<provisioning::MissingBytes> estimate;
    try {
        const auto missing = co_await m_installer.estimateMissing();
        estimate = missing;
    } catch (...) {
    }
    // The page may have been closed during the check, and the members below belong to it.
    if (!self)
        co_return;
    if (estimate) {
        m_estimate = *estimate;
        m_estimateState = Estimate::Ready;
    } else {
        m_estimateState = Estimate::Failed;
    }
    refresh();
}

void SetupPage::setPhraseLanguage(const QString &language)
{
    m_phraseLanguage = language;
    refresh();
}

// One button with two jobs. Cancelling only asks the downloader to stop: the page stays busy until
// install() ends and runSetup() has cleaned up.
void SetupPage::trigger()
{
    if (m_done)
        return;
    if (m_busy) {
        if (m_downloader)
            m_downloader->cancel();
        return;
    }
    runSetup();
}

void SetupPage::onProgress(const QString &status, qint64 received, qint64 total)
{
    m_status = status;
    m_received = received;
    m_total = total;
    // The meter is fed before refresh(), which builds the speed line from it.
    m_meter.update(status, received, total, nowUs());
    refresh();
}

// Repeats the last figures with a later time, so the meter learns that time passes even when no
// report arrives.
void SetupPage::tick()
{
    if (!m_busy)
        return;
    m_meter.update(m_status, m_received, m_total, nowUs());
    refresh();
}

QCoro::Task<void> SetupPage::runSetup()
{
    // The meter and the figures start afresh so that a retry does not mix with the speed or bytes
    // of the previous attempt.
    m_meter = provisioning::SpeedMeter();
    m_clock.restart();
    m_status.clear();
    m_received = 0;
    m_total = 0;
    m_ticker->start(setupTimings().tick);
    m_phraseTimer->start(setupTimings().phraseInterval);
    // Set before the first co_await; a click during the run then reaches the cancel branch of
    // trigger() instead of starting a second run.
    m_busy = true;
    m_errorText.clear();

    // The run owns its downloader; the page only borrows it for Cancel.
    auto downloader = std::make_unique<provisioning::ModelDownloader>();
    m_downloader = downloader.get();
    refresh();

    QPointer<SetupPage> self(this);
    // The callback holds the guarded pointer, not `this`, because reports can still come after the
    // page is destroyed.
    const provisioning::ProgressFunction progress = [self](const QString &status, qint64 received,
                                                           qint64 total) {
        if (self)
            self->onProgress(status, received, total);
    };
    // Kept apart from the page: the log line is written even when the page is gone.
    const core::AppLog log = m_log;
    // The exception is kept so that the page can be checked first and the error sorted by type
    // afterwards.
    std::exception_ptr failure;
    try {
        co_await m_installer.install(*downloader, progress);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    if (!failure) {
        // m_done blocks trigger() and disables the button. m_busy stays set, so the progress block
        // remains visible.
        m_done = true;
        // Cleared before the coroutine ends, since its frame destroys the downloader and the
        // pointer would dangle.
        m_downloader = nullptr;
        m_ticker->stop();
        m_phraseTimer->stop();
        refresh();
        // Comes last because a receiver may delete the page; no member is touched after it.
        Q_EMIT completed();
        co_return;
    }

    bool cancelled = false;
    bool noSpace = false;
    try {
        // Rethrown only to tell the types apart. A type not named here keeps both flags false and
        // shows its own error text.
        std::rethrow_exception(failure);
    } catch (const provisioning::DownloadCancelled &) {
        cancelled = true;
    } catch (const provisioning::NotEnoughSpace &) {
        noSpace = true;
    } catch (...) {
    }
    const QString text = core::errorText(failure);
    // A cancelled run is the user's choice and is not logged. The status and bytes are those of
    // the last report, for example "bytes=10/40", and remain until the next run resets them.
    if (!cancelled)
        log.write(QStringLiteral("runtime-setup"),
                  QStringLiteral("phase=") + m_status + QStringLiteral(" bytes=")
                      + QString::number(m_received) + QLatin1Char('/') + QString::number(m_total)
                      + QStringLiteral(" error=") + text);
    if (cancelled)
        m_errorText = tr("Download cancelled. Retry to resume.");
    else if (noSpace)
        m_errorText = tr("Not enough disk space. Free up space, then retry.");
    else
        m_errorText = text;

    m_ticker->stop();
    m_phraseTimer->stop();
    // From here nowUs() returns 0 until the next run restarts the clock.
    m_clock.invalidate();
    m_downloader = nullptr;
    m_busy = false;
    refresh();
}

void SetupPage::nextPhrase()
{
    const auto &phrases = phraseTable();
    if (phrases.isEmpty())
        return;
    // Wraps at the end: with three phrases, index 2 is followed by 0. The index carries over from
    // one run to the next.
    m_phraseIndex = (m_phraseIndex + 1) % int(phrases.size());
    const QString text = phraseCardText(phrases.at(m_phraseIndex), m_phraseLanguage);
    // A hidden page gets the new text at once, without an animation nobody sees.
    if (reducedMotion() || !isVisible()) {
        m_phrase->setText(text);
        return;
    }
    // Half the time for each direction: a fade of 300 ms gives 150 out and 150 in.
    const int half = int(setupTimings().fade.count() / 2);
    auto *fadeOut = new QPropertyAnimation(m_phraseOpacity, "opacity");
    fadeOut->setDuration(half);
    fadeOut->setEndValue(0.0);
    auto *fadeIn = new QPropertyAnimation(m_phraseOpacity, "opacity");
    fadeIn->setDuration(half);
    fadeIn->setEndValue(1.0);
    // Replaces the text between the two halves, when the opacity has reached 0 and the change
    // cannot be seen.
    connect(fadeOut, &QPropertyAnimation::finished, m_phrase, [this, text] { m_phrase->setText(text); });
    auto *group = new QSequentialAnimationGroup(this);
    group->addAnimation(fadeOut);
    group->addAnimation(fadeIn);
    // The group owns both animations, so its deletion at the end frees them too.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

// Safe to repeat in any state, as it only reads the fields and sets the widgets.
void SetupPage::refresh()
{
    m_title->setText(tr("Get ready to write"));
    switch (m_estimateState) {
    case Estimate::Pending:
        m_description->setText(tr("Checking installed files…"));
        break;
    case Estimate::Failed:
        m_description->setText(tr("Could not check installed files. Retry setup."));
        break;
    case Estimate::Ready:
        m_description->setText(setup::estimateText(m_estimate.modelBytes, m_estimate.runtimeBytes));
        break;
    }

    // Tests the installer's status text itself, so a status for a download has to begin with this
    // exact word for the bar, bytes and speed to appear.
    const bool downloading = m_status.startsWith(QLatin1String("Downloading"));
    const bool determinate = m_total > 0 && downloading;
    m_progressBlock->setVisible(m_busy);
    if (determinate) {
        m_bar->setRange(0, kBarScale);
        // Calculated in double, then cut to int: 1,500,000,000 of 3,000,000,000 bytes gives 500.
        // The condition on m_total rules out a division by zero.
        m_bar->setValue(int(double(m_received) * kBarScale / double(m_total)));
    } else {
        // A range from 0 to 0 makes QProgressBar show a moving busy indicator, used for phases
        // without a known size.
        m_bar->setRange(0, 0);
    }
    m_phase->setText(setup::phaseLine(m_status, m_modelFileNames));
    m_bytes->setVisible(determinate);
    if (determinate)
        m_bytes->setText(setup::progressLine(m_received, m_total));
    m_speed->setVisible(downloading);
    if (downloading) {
        m_speed->setText(setup::speedLine(m_meter, nowUs()));
        m_speed->setToolTip(tr("Estimate for this download. File checking and installation follow."));
    }

    m_phraseCard->setVisible(m_busy);
    const auto &phrases = phraseTable();
    // An opacity below 1 means a fade is running; writing now would reveal the next phrase before
    // the old one has faded out.
    if (!phrases.isEmpty() && m_phraseOpacity->opacity() >= 1.0)
        m_phrase->setText(phraseCardText(phrases.at(m_phraseIndex), m_phraseLanguage));

    m_error->setVisible(!m_errorText.isEmpty());
    m_error->setText(m_errorText);

    m_button->setText(m_busy ? tr("Cancel")
                             : m_errorText.isEmpty() ? tr("Start download") : tr("Retry"));
    // Re-polishing is not free; progress arrives ten times a second.
    const char *buttonRole = m_busy ? "" : role::kFilled;
    // The role is stored as a property on the button, so it is set again only when a run starts or
    // ends.
    if (m_button->property(role::kProperty).toString() != QLatin1String(buttonRole))
        setRole(m_button, buttonRole);
    m_button->setEnabled(!m_done);
}

void SetupPage::changeEvent(QEvent *event)
{
    // The visible texts are set in refresh(), so this one call puts the page into the new
    // language.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

} // namespace velkarion::ui
