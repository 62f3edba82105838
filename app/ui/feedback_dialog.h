#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velkarion::feedback {
class EventOutbox;
}

namespace velkarion::ui {

class ComposingTextEdit;
class DocumentViewer;

// "Send feedback": a message and an optional reply address, stored as a feedback event and
// uploaded by the outbox. Closes once the event was delivered or queued and leaves a short
// notice at the bottom of its parent window; a store failure keeps the dialog and its texts.
// The outbox must outlive the dialog. UI thread.
class FeedbackDialog final : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxMessageLength = 4000;
    static constexpr int kMaxEmailLength = 254;
    static constexpr int kMaxContentWidth = 520;

    // `openUrl` opens the links of the privacy policy that lead outside the program.
    FeedbackDialog(feedback::EventOutbox &outbox, QString uiLanguage,
                   std::function<void(const QUrl &)> openUrl = {}, QWidget *parent = nullptr);

    ComposingTextEdit *messageField() const { return m_message; }
    QLineEdit *emailField() const { return m_email; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *privacyButton() const { return m_privacy; }
    QString errorText() const;
    bool sending() const { return m_sending; }

    // Escape and the window's close button follow "Cancel": not while sending.
    void reject() override;

Q_SIGNALS:
    // "Privacy Policy" opened the Korean or English privacy policy in this viewer.
    void documentOpened(velkarion::ui::DocumentViewer *viewer);
    // The dialog closed after sending; the notice it left says how it went.
    void noticeShown(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void showError(const QString &text);
    void setSending(bool sending);
    QCoro::Task<void> send();

    feedback::EventOutbox &m_outbox;
    QString m_uiLanguage;
    std::function<void(const QUrl &)> m_openUrl;
    QLabel *m_messageLabel = nullptr;
    ComposingTextEdit *m_message = nullptr;
    QLabel *m_emailLabel = nullptr;
    QLineEdit *m_email = nullptr;
    QLabel *m_emailHint = nullptr;
    QPushButton *m_privacy = nullptr;
    QLabel *m_unavailable = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_send = nullptr;
    bool m_sending = false;
    // which error is shown, so a language change can say it again
    enum class Error { None, Empty, Email, Failed } m_errorKind = Error::None;
};

// A notice along the bottom edge of `window` that goes away by itself after the notice time
// (FeedbackTimings).
QLabel *showTimedNotice(QWidget *window, const QString &text);

} // namespace velkarion::ui
