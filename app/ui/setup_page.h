#pragma once

#include "core/app_log.h"
#include "provisioning/runtime_installer.h"
#include "provisioning/speed_meter.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace velkarion::provisioning {
class ModelDownloader;
}

namespace velkarion::ui {

class CardFrame;

// Every duration the setup screen uses, in one place so tests can shorten them. `clockScale`
// speeds up the screen's clock: at 50, five seconds of the speed meter pass in 100 ms.
struct SetupTimings
{
    std::chrono::milliseconds tick{1000};
    std::chrono::milliseconds phraseInterval{5000};
    std::chrono::milliseconds fade{350};
    double clockScale = 1.0;
};
SetupTimings &setupTimings();

// The first-run screen: what is missing, the download with progress, speed and time left,
// Cancel (a pause; the partial file stays) and Retry (resumes it), failures, and completion.
// Lives on the UI thread; the installer must outlive the page.
//
//   idle ("Start download") --start--> busy ("Cancel") --ok--> done (completed() emitted)
//                                        |
//   idle with error ("Retry") <--failure or cancel--+
class SetupPage final : public QWidget
{
    Q_OBJECT
public:
    // Failures of a run are logged to `log` (except cancellations).
    SetupPage(provisioning::RuntimeInstaller &installer, core::AppLog log,
              QWidget *parent = nullptr);
    ~SetupPage() override;

    bool isBusy() const { return m_busy; }
    bool isDone() const { return m_done; }
    const QString &errorText() const { return m_errorText; }
    int phraseIndex() const { return m_phraseIndex; }
    // The running setup run's downloader; null while idle.
    provisioning::ModelDownloader *downloader() const { return m_downloader; }

    // The language of the phrase card's meanings: the operating system's unless set (a
    // picture of the screen as a desktop in another language shows it).
    void setPhraseLanguage(const QString &language);

    // The button's action: a setup run when idle, a pause while busy.
    void trigger();
    // Where a run's progress lands; also how a tick re-evaluates the speed meter.
    void onProgress(const QString &status, qint64 received, qint64 total);

Q_SIGNALS:
    // The installation finished; sent once.
    void completed();

protected:
    void changeEvent(QEvent *event) override;

private:
    enum class Estimate { Pending, Failed, Ready };

    QCoro::Task<void> loadEstimate();
    QCoro::Task<void> runSetup();
    void tick();
    void nextPhrase();
    void refresh();
    qint64 nowUs() const;

    provisioning::RuntimeInstaller &m_installer;
    core::AppLog m_log;
    QStringList m_modelFileNames;

    QString m_status;
    QString m_errorText;
    bool m_done = false;
    qint64 m_received = 0;
    qint64 m_total = 0;
    bool m_busy = false;
    provisioning::SpeedMeter m_meter;
    QElapsedTimer m_clock;
    QTimer *m_ticker = nullptr;
    provisioning::ModelDownloader *m_downloader = nullptr;
    Estimate m_estimateState = Estimate::Pending;
    provisioning::MissingBytes m_estimate;
    int m_phraseIndex = 0;
    QString m_phraseLanguage;

    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    QWidget *m_progressBlock = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_phase = nullptr;
    QLabel *m_bytes = nullptr;
    QLabel *m_speed = nullptr;
    CardFrame *m_phraseCard = nullptr;
    QLabel *m_phrase = nullptr;
    QGraphicsOpacityEffect *m_phraseOpacity = nullptr;
    QTimer *m_phraseTimer = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_button = nullptr;
};

// True when the desktop asks for as little animation as possible.
bool reducedMotion();

} // namespace velkarion::ui
