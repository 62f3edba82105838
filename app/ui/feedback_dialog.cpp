/*
 * Builds the feedback form, checks its input and hands the result to the outbox as a JSON payload.
 * A click on the send button runs send(), a coroutine that locks the controls, awaits the outbox
 * and then either shows an error in place or closes the dialog and leaves a notice on the parent's
 * window. m_sending and m_errorKind carry the state between these steps; retranslate() derives the
 * error and the button text from them, so code that changes the error kind calls it afterwards.
 * The notice is a separate label that deletes itself, which lets it outlast the dialog.
 */
#include "ui/feedback_dialog.h"

#include "core/json.h"
#include "feedback/event_outbox.h"
#include "feedback/feedback_timings.h"
#include "ui/composing_text_edit.h"
#include "ui/legal_bundle.h"
#include "ui/legal_pages.h"
#include "ui/page_widgets.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>

namespace velkarion::ui {

namespace {

constexpr int kMinMessageLines = 3;
constexpr int kMaxMessageLines = 6;
constexpr int kNoticeMargin = 16;

const QRegularExpression &emailPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return pattern;
}

} // namespace

FeedbackDialog::FeedbackDialog(feedback::EventOutbox &outbox, QString uiLanguage,
                               std::function<void(const QUrl &)> openUrl, QWidget *parent)
    : QDialog(parent)
    , m_outbox(outbox)
    , m_uiLanguage(std::move(uiLanguage))
    , m_openUrl(std::move(openUrl))
{
    setObjectName(QStringLiteral("feedbackDialog"));
    auto *outer = new QVBoxLayout(this);
    auto *scroll = page::verticalScrollArea(this);
    auto *content = new QWidget(scroll);
    content->setMaximumWidth(kMaxContentWidth);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);

    m_messageLabel = new QLabel(content);
    m_message = new ComposingTextEdit(content);
    m_message->setObjectName(QStringLiteral("feedbackMessage"));
    m_message->setMaxLength(kMaxMessageLength);
    // The field's height limits follow the font. With a line spacing of 20, a frame of 1 and a
    // document margin of 4, the frame part is 10 and the field may be 70 to 130 pixels high.
    const int line = m_message->fontMetrics().lineSpacing();
    const int frame = 2 * (m_message->frameWidth() + int(m_message->document()->documentMargin()));
    m_message->setMinimumHeight(kMinMessageLines * line + frame);
    m_message->setMaximumHeight(kMaxMessageLines * line + frame);
    m_messageLabel->setBuddy(m_message);

    m_emailLabel = new QLabel(content);
    m_email = new QLineEdit(content);
    m_email->setObjectName(QStringLiteral("feedbackEmail"));
    m_email->setMaxLength(kMaxEmailLength);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_emailLabel->setBuddy(m_email);
    m_emailHint = new QLabel(content);
    m_emailHint->setWordWrap(true);
    setRole(m_emailHint, role::kSecondary);

    m_privacy = new QPushButton(content);
    m_privacy->setObjectName(QStringLiteral("privacyPolicy"));
    setRole(m_privacy, role::kText);
    connect(m_privacy, &QPushButton::clicked, this, [this] {
        DocumentViewer *viewer
            = openDocument(documentFolder(m_uiLanguage) + QStringLiteral("/PRIVACY.md"), m_openUrl, this);
        Q_EMIT documentOpened(viewer);
    });

    m_unavailable = new QLabel(content);
    m_unavailable->setObjectName(QStringLiteral("feedbackUnavailable"));
    m_unavailable->setWordWrap(true);
    // Read once, at construction; setSending() asks the outbox again whenever it sets the send
    // button.
    m_unavailable->setVisible(!m_outbox.usable());
    m_error = new QLabel(content);
    m_error->setObjectName(QStringLiteral("feedbackError"));
    m_error->setWordWrap(true);
    setRole(m_error, role::kError);
    m_error->hide();

    layout->addWidget(m_messageLabel);
    layout->addWidget(m_message);
    layout->addSpacing(8);
    layout->addWidget(m_emailLabel);
    layout->addWidget(m_email);
    layout->addWidget(m_emailHint);
    layout->addWidget(m_privacy, 0, Qt::AlignLeft);
    layout->addWidget(m_unavailable);
    layout->addWidget(m_error);
    layout->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("feedbackCancel"));
    setRole(m_cancel, role::kText);
    m_send = new QPushButton(this);
    m_send->setObjectName(QStringLiteral("feedbackSend"));
    setRole(m_send, role::kFilled);
    // Lets Return in the single-line email field trigger sending.
    m_send->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    outer->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &FeedbackDialog::reject);
    // The returned task is dropped on purpose: a QCoro task starts at once and keeps running
    // without its handle.
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });

    // Sets the send button from the outbox's state. The texts must follow before resize(), because
    // the size hint depends on them.
    setSending(false);
    retranslate();
    resize(kMaxContentWidth + 48, sizeHint().height());
}

// isVisible() is also false while the dialog itself is hidden, so the error reads as empty then,
// even if the label has a text.
QString FeedbackDialog::errorText() const { return m_error->isVisible() ? m_error->text() : QString(); }

void FeedbackDialog::reject()
{
    // accept() does not come through here, so send() can still close the dialog itself.
    if (!m_sending)
        QDialog::reject();
}

// The one place that locks and unlocks the controls. The send button needs two things, no running
// submission and a usable outbox, so ending a submission does not enable it by itself.
void FeedbackDialog::setSending(bool sending)
{
    m_sending = sending;
    m_message->setEnabled(!sending);
    m_email->setEnabled(!sending);
    m_cancel->setEnabled(!sending);
    m_send->setEnabled(!sending && m_outbox.usable());
    m_send->setText(sending ? tr("Sending…") : tr("Send"));
}

void FeedbackDialog::showError(const QString &text)
{
    m_error->setText(text);
    // An empty text hides the label, so it takes no room in the layout.
    m_error->setVisible(!text.isEmpty());
}

// Validates the trimmed texts, then suspends until the outbox reports a status. A message of
// spaces and line breaks alone counts as empty, and the address is checked only when one was
// entered.
QCoro::Task<void> FeedbackDialog::send()
{
    // The event loop keeps running while an earlier call is suspended; a second call must not
    // submit the message again.
    if (m_sending)
        co_return;
    const QString message = m_message->toPlainText().trimmed();
    if (message.isEmpty()) {
        m_errorKind = Error::Empty;
        retranslate();
        co_return;
    }
    const QString email = m_email->text().trimmed();
    if (!email.isEmpty() && !emailPattern().match(email).hasMatch()) {
        m_errorKind = Error::Email;
        retranslate();
        co_return;
    }
    // Locks the form before the await and clears the error of an earlier attempt, so the old text
    // does not stand beside a running submission.
    setSending(true);
    m_errorKind = Error::None;
    retranslate();
    core::Json payload = core::Json::object();
    payload["text"] = core::toStd(message);
    // Without an address the key is left out rather than sent as an empty string.
    if (!email.isEmpty())
        payload["reply_email"] = core::toStd(email);

    // The dialog can be destroyed during the wait. This pointer lives in the coroutine frame and
    // turns null in that case, so no member may be used after the await until it has been checked.
    const QPointer<FeedbackDialog> self(this);
    feedback::EventOutbox &outbox = m_outbox;
    const feedback::DeliveryStatus status = co_await outbox.submitFeedback(payload);
    if (!self || !self->isVisible())
        co_return;
    if (status == feedback::DeliveryStatus::Failed) {
        setSending(false);
        m_errorKind = Error::Failed;
        retranslate();
        co_return;
    }
    // Failed has already returned, so any status other than Sent gets the wording for a queued
    // message.
    const QString notice = status == feedback::DeliveryStatus::Sent
                               ? tr("Thank you for sharing your feedback.")
                               : tr("Couldn't send right now. We'll send it automatically when connected.");
    // Cleared directly instead of through setSending(), which would enable the controls again just
    // before closing. Receivers of noticeShown() already see sending() as false.
    m_sending = false;
    // Attached to the parent's top-level window because this dialog is about to disappear. Without
    // a parent there is no label, but the signal still carries the text.
    if (parentWidget())
        showTimedNotice(parentWidget()->window(), notice);
    Q_EMIT noticeShown(notice);
    accept();
}

void FeedbackDialog::retranslate()
{
    setWindowTitle(tr("Send feedback"));
    m_messageLabel->setText(tr("Feedback"));
    m_emailLabel->setText(tr("Reply email (optional)"));
    m_emailHint->setText(
        tr("If you would like a reply, enter your email. We only use it to respond to your message."));
    m_privacy->setText(tr("Privacy Policy"));
    m_unavailable->setText(tr("Feedback is currently unavailable."));
    m_cancel->setText(tr("Cancel"));
    m_send->setText(m_sending ? tr("Sending…") : tr("Send"));
    // The error is kept as a kind, not as text, so it can be worded again in a new language; None
    // passes an empty text and thereby hides the label.
    switch (m_errorKind) {
    case Error::None:
        showError(QString());
        break;
    case Error::Empty:
        showError(tr("Please complete your response."));
        break;
    case Error::Email:
        showError(tr("Check your email address."));
        break;
    case Error::Failed:
        showError(tr("Could not send your feedback. Please try again shortly."));
        break;
    }
}

void FeedbackDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// The window must not be null. The position is worked out once, so the notice does not follow a
// later resize of the window.
QLabel *showTimedNotice(QWidget *window, const QString &text)
{
    auto *notice = new QLabel(text, window);
    notice->setObjectName(QStringLiteral("timedNotice"));
    setRole(notice, role::kBox);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignCenter);
    notice->setMargin(10);
    notice->setAutoFillBackground(true);
    // At most 480 wide, at least 120, otherwise the window less both margins: a window of 400
    // gives 368, one of 1000 gives 480, and one of 100 gives 68, which is raised to 120.
    const int width = std::min(window->width() - 2 * kNoticeMargin, 480);
    notice->setFixedWidth(std::max(width, 120));
    // The height depends on how the text wraps at the fixed width, so the width comes first, then
    // the size, then the position that uses both.
    notice->adjustSize();
    notice->move((window->width() - notice->width()) / 2,
                 window->height() - notice->height() - kNoticeMargin);
    notice->show();
    notice->raise();
    // With the label as context object, the timer call is dropped if the window deletes the label
    // first.
    QTimer::singleShot(feedback::feedbackTimings().notice, notice, &QObject::deleteLater);
    return notice;
}

} // namespace velkarion::ui
