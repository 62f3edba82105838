/*
 * Reports how much space the downloaded models take and removes them on request, after which the
 * program quits. The constructor builds the widgets, draws the pending state and starts load(), a
 * coroutine that fills in the summary or its error. removeAndQuit() asks for confirmation, locks
 * the dialog through m_busy and runs the hooks around the removal. Both coroutines record their
 * outcome in members and leave the display to refresh().
 */
#include "ui/storage_dialog.h"

#include "core/errors.h"
#include "ui/page_widgets.h"
#include "ui/theme.h"

#include <QCoroSignal>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velkarion::ui {

namespace {

constexpr int kContentWidth = 430;
constexpr int kSpacing = 12;

} // namespace

// Divides by a decimal billion, so 5368709120 bytes read as 5.37 GB where the locale uses a
// decimal point.
QString StorageDialog::gigabytes(qint64 bytes)
{
    QLocale locale;
    // Without this, a locale could write a thousand and more with a group separator, which is
    // easily mistaken for the decimal sign.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(double(bytes) / 1e9, 'f', 2) + QStringLiteral(" GB");
}

// Takes ownership of the given storage; a null pointer makes the dialog create its own
// ModelStorage.
StorageDialog::StorageDialog(core::AppConfig config, StorageDialogHooks hooks,
                             std::unique_ptr<provisioning::ModelStorage> storage, QWidget *parent)
    : QDialog(parent)
    , m_config(std::move(config))
    , m_hooks(std::move(hooks))
    , m_storage(storage ? std::move(storage) : std::make_unique<provisioning::ModelStorage>())
{
    setObjectName(QStringLiteral("storageDialog"));
    setWindowTitle(tr("Model storage"));

    auto *scroll = page::verticalScrollArea(this);
    auto *content = new QWidget;
    content->setMaximumWidth(kContentWidth);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    m_summaryText = page::plainLabel(content, "storageSummary");
    m_summaryText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_remove = new QPushButton(content);
    m_remove->setObjectName(QStringLiteral("storageRemove"));
    setRole(m_remove, role::kFilled);
    m_failureText = page::plainLabel(content, "storageFailure");
    m_failureText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setRole(m_failureText, role::kError);
    m_linked = page::plainLabel(content, "storageLinked");
    layout->addWidget(m_summaryText);
    layout->addWidget(m_remove, 0, Qt::AlignLeft);
    layout->addWidget(m_failureText);
    layout->addWidget(m_linked);
    layout->addStretch();
    scroll->setWidget(content);

    m_buttons = new QDialogButtonBox(this);
    QPushButton *close = m_buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("storageClose"));
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_remove, &QPushButton::clicked, this, [this] { removeAndQuit(); });

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(scroll);
    outer->addWidget(m_buttons);
    resize(kContentWidth + 2 * outer->contentsMargins().left() + 24, 320);

    // The first refresh hides the texts and the button that have nothing to show yet, since load()
    // may suspend before it has a result.
    refresh();
    load();
}

StorageDialog::~StorageDialog() = default;

QWidget *StorageDialog::confirmation() const { return m_confirmation; }

void StorageDialog::reject()
{
    // Disabling the Close button does not stop Escape, which QDialog sends here, so the lock has
    // to be tested in this method as well.
    if (!m_busy)
        QDialog::reject();
}

QCoro::Task<void> StorageDialog::load()
{
    // The dialog can be destroyed while the coroutine is suspended. The guarded pointer then
    // becomes null, and the coroutine must return before it touches a member.
    QPointer<StorageDialog> self(this);
    // A copy elsewhere is only measured; it needs no lock.
    m_linkedBytes = m_storage->linkedExternalBytes(m_config);
    try {
        auto summary = co_await m_storage->summarize();
        if (!self)
            co_return;
        m_summary = std::move(summary);
    } catch (...) {
        if (!self)
            co_return;
        // m_summary stays empty on this path, which makes refresh() print the error and hide the
        // remove button.
        m_summaryError = core::errorText(std::current_exception());
    }
    // Must be cleared before refresh(), which shows an error only once the summary is no longer
    // pending.
    m_summaryPending = false;
    refresh();
    Q_EMIT loaded();
}

QCoro::Task<void> StorageDialog::removeAndQuit()
{
    QPointer<StorageDialog> self(this);
    auto *box = new QMessageBox(QMessageBox::NoIcon, tr("Remove models and quit?"),
                                tr("Your settings and writing history will be kept."),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("storageConfirm"));
    // The box deletes itself after closing, and m_confirmation, being a QPointer, then reads as
    // null.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    QPushButton *yes = box->addButton(tr("Remove and quit"), QMessageBox::AcceptRole);
    yes->setObjectName(QStringLiteral("storageConfirmYes"));
    m_confirmation = box;
    // open() returns at once, and the answer arrives through the awaited signal, so no nested
    // event loop runs here.
    box->open();
    const QPointer<QPushButton> yesButton(yes);
    QAbstractButton *clicked = co_await qCoro(box, &QMessageBox::buttonClicked);
    // Any answer but the accept button ends here, before m_busy is set, so cancelling leaves the
    // dialog as it was. The clicked button is compared by address and not dereferenced.
    if (!self || clicked != yesButton.data())
        co_return;

    // From here until a failure is handled, reject() is blocked and both buttons are disabled; the
    // message of an earlier attempt disappears.
    m_busy = true;
    m_failure.clear();
    refresh();
    std::exception_ptr failure;
    // The order matters: the request is abandoned and the servers stopped before their model files
    // are deleted, and pending writes are drained before quitting. An exception skips the
    // remaining steps. A hook that was not supplied is passed over.
    try {
        if (m_hooks.abandonRequest)
            m_hooks.abandonRequest();
        if (m_hooks.stopServers)
            co_await m_hooks.stopServers();
        const qint64 removed = co_await m_storage->removeModels();
        Q_UNUSED(removed);
        if (m_hooks.drainWrites)
            co_await m_hooks.drainWrites();
    } catch (...) {
        failure = std::current_exception();
    }
    // Only a full success reaches quit. m_busy stays set, so the dialog remains locked while the
    // program ends.
    if (!failure) {
        if (m_hooks.quit)
            m_hooks.quit();
        co_return;
    }
    if (!self)
        co_return;
    // After a failure the dialog stays open and unlocked, showing the error, so the user can try
    // again or close it.
    m_busy = false;
    m_failure = core::errorText(failure);
    refresh();
}

// Derives the texts, visibility and enabled states from the members alone, so callers change the
// fields first and then call this.
void StorageDialog::refresh()
{
    QStringList lines;
    qint64 total = 0;
    qint64 removable = 0;
    if (m_summary) {
        for (const auto &row : *m_summary) {
            // Every row counts towards the total, but rows shared with another installation are
            // not removable: 3 GB of its own and 2 GB shared give 5.00 GB downloaded and 3.00 GB
            // removable.
            total += row.bytes;
            if (!row.usedByDev)
                removable += row.bytes;
        }
        lines << tr("Downloaded models") + QStringLiteral(": ") + gigabytes(total)
              << tr("Can remove") + QStringLiteral(": ") + gigabytes(removable)
              << tr("Removing models closes the app. The next launch downloads any required "
                    "models again.")
              << tr("Models also used by Velkarion Dev or Release are kept. Files linked from "
                    "other folders are not deleted.");
    } else if (!m_summaryPending) {
        lines << m_summaryError;
    }
    m_summaryText->setText(lines.join(QStringLiteral("\n\n")));
    // While the summary is pending there are no lines, and hiding the label avoids an empty gap.
    m_summaryText->setVisible(!lines.isEmpty());
    m_remove->setVisible(m_summary.has_value());
    m_remove->setText(tr("Remove downloaded models") + QStringLiteral(" (") + gigabytes(removable)
                      + QStringLiteral(")"));
    m_remove->setEnabled(!m_busy && total != 0);
    m_failureText->setText(m_failure);
    m_failureText->setVisible(!m_failure.isEmpty());
    m_linked->setVisible(m_linkedBytes > 0);
    m_linked->setText(tr("Linked external models (kept)") + QStringLiteral(": ")
                      + gigabytes(m_linkedBytes));
    // The button is found by its object name, which must stay the same as the one set in the
    // constructor.
    if (QPushButton *close = m_buttons->findChild<QPushButton *>(QStringLiteral("storageClose")))
        close->setEnabled(!m_busy);
}

} // namespace velkarion::ui
