/*
 * Shows a strip that names a version and offers to open its link or put it off. showUpdate()
 * stores both values and reveals the strip, and Later hides it again. Download runs openLink(),
 * which uses the installed opener or, without one, Qt's desktop services; a failure of either is
 * reported through openFailed().
 */
#include "ui/update_banner.h"

#include "l10n/messages.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

namespace velkarion::ui {

UpdateBanner::UpdateBanner(int sideMargin, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("updateBanner"));
    setRole(this, role::kBanner);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(sideMargin, 6, sideMargin, 6);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_download = new QPushButton(this);
    setRole(m_download, role::kFilled);
    m_later = new QPushButton(this);
    setRole(m_later, role::kText);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_download);
    layout->addWidget(m_later);
    connect(m_download, &QPushButton::clicked, this, [this] { openLink(); });
    connect(m_later, &QPushButton::clicked, this, [this] {
        // With the version gone, retranslate() leaves the label of the dismissed strip alone.
        m_version.clear();
        hide();
    });
    // Also gives the buttons their first texts.
    retranslate();
    hide();
}

void UpdateBanner::showUpdate(const QString &version, const QUrl &link)
{
    m_version = version;
    m_link = link.toString();
    m_text->setText(l10n::msg::versionAvailable(version));
    show();
}

QCoro::Task<void> UpdateBanner::openLink()
{
    if (!m_opener) {
        if (!QDesktopServices::openUrl(QUrl(m_link)))
            Q_EMIT openFailed();
        co_return;
    }
    // The strip can be destroyed while the opener is awaited, so the code after it reaches the
    // object through this guarded pointer.
    const QPointer<UpdateBanner> self(this);
    const QString link = m_link;
    bool failed = false;
    try {
        co_await m_opener(link);
    } catch (...) {
        failed = true;
    }
    if (failed && self)
        Q_EMIT self->openFailed();
}

void UpdateBanner::retranslate()
{
    m_download->setText(tr("Download"));
    m_later->setText(tr("Later"));
    if (!m_version.isEmpty())
        m_text->setText(l10n::msg::versionAvailable(m_version));
}

void UpdateBanner::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

} // namespace velkarion::ui
