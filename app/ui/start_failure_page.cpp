/*
 * Shows a start-up error as one block of selectable text and offers a key to close the window. The
 * error and the optional path are kept beside the label, so that the message can be composed again
 * whenever the interface language changes.
 */
#include "ui/start_failure_page.h"

#include "l10n/messages.h"

#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace velkarion::ui {

StartFailurePage::StartFailurePage(const QString &error, const std::optional<QString> &configPath,
                                   QWidget *parent)
    : QWidget(parent)
    , m_error(error)
    , m_configPath(configPath)
    , m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("startFailurePage"));
    m_label->setObjectName(QStringLiteral("startFailureMessage"));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps angle brackets in an error or path from being read as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_label->setText(message(m_error, m_configPath));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(m_label);
    layout->addStretch();

    // As on the main page, Ctrl+W quits: here it is the only way left besides the title bar.
    auto *close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    // window() is the top-level widget around this page, so the whole window closes and not just
    // the page.
    connect(close, &QShortcut::activated, this, [this] { window()->close(); });
}

QString StartFailurePage::text() const { return m_label->text(); }

QString StartFailurePage::message(const QString &error, const std::optional<QString> &configPath)
{
    // Only a missing path gets the placeholder.
    return l10n::msg::startFailure(error, configPath ? *configPath : tr("(data folder not found)"));
}

void StartFailurePage::changeEvent(QEvent *event)
{
    // The label holds a finished translation, so the text is rebuilt from the stored parts.
    if (event->type() == QEvent::LanguageChange)
        m_label->setText(message(m_error, m_configPath));
    QWidget::changeEvent(event);
}

} // namespace velkarion::ui
