#pragma once

#include "core/app_config.h"
#include "provisioning/model_storage.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QDialogButtonBox;
class QLabel;
class QPushButton;

namespace velkarion::ui {

// What "Remove and quit" needs from the running application, called in this order.
struct StorageDialogHooks
{
    // Ends the running request and its timers (reason `close`).
    std::function<void()> abandonRequest;
    // Completes once every llama-server has stopped.
    std::function<QCoro::Task<void>()> stopServers;
    // Completes once the outbox and the preferences have been written.
    std::function<QCoro::Task<void>()> drainWrites;
    // Ends the program.
    std::function<void()> quit;
};

// "Model storage": what the downloaded models take, what can be removed, linked copies kept
// elsewhere, and removing the models (which ends the program). Uses its own ModelStorage for
// the model home, queued behind every other user of that folder. UI thread.
class StorageDialog final : public QDialog
{
    Q_OBJECT
public:
    StorageDialog(core::AppConfig config, StorageDialogHooks hooks,
                  std::unique_ptr<provisioning::ModelStorage> storage = nullptr,
                  QWidget *parent = nullptr);
    ~StorageDialog() override;

    bool isBusy() const { return m_busy; }
    // The storage summary has answered (or failed).
    bool isLoaded() const { return !m_summaryPending; }
    QPushButton *removeButton() const { return m_remove; }
    // The confirmation, while it is open.
    QWidget *confirmation() const;

    // "GB(x)": bytes ÷ 10^9 with two decimals and " GB".
    static QString gigabytes(qint64 bytes);

    // Escape and the window's close button follow "Close": not while removing.
    void reject() override;

Q_SIGNALS:
    // Both queries have answered (for tests and screenshots).
    void loaded();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> removeAndQuit();
    void refresh();

    core::AppConfig m_config;
    StorageDialogHooks m_hooks;
    std::unique_ptr<provisioning::ModelStorage> m_storage;
    bool m_busy = false;
    bool m_summaryPending = true;
    std::optional<QList<provisioning::StoredModelSummary>> m_summary;
    QString m_summaryError;
    QString m_failure;
    qint64 m_linkedBytes = 0;

    QLabel *m_summaryText = nullptr;
    QPushButton *m_remove = nullptr;
    QLabel *m_failureText = nullptr;
    QLabel *m_linked = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QPointer<QWidget> m_confirmation;
};

} // namespace velkarion::ui
