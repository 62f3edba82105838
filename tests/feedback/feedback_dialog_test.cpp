#include "feedback_fixture.h"

#include "ui/composing_text_edit.h"
#include "ui/feedback_dialog.h"
#include "ui/legal_pages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextBrowser>
#include <QSignalSpy>

namespace velkarion::test {
namespace {

using feedback::EventOutbox;
using ui::FeedbackDialog;
using namespace std::chrono_literals;

// The dialog over a shown window, as the settings button opens it.
class FeedbackDialogTest : public OutboxTest
{
protected:
    FeedbackDialog &openDialog(const QString &uiLanguage = QStringLiteral("en"))
    {
        window.resize(720, 520);
        window.show();
        dialog = new FeedbackDialog(*outbox, uiLanguage, [this](const QUrl &url) { opened << url; }, &window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return *dialog;
    }
    void write(const QString &message, const QString &email)
    {
        dialog->messageField()->setPlainText(message);
        dialog->emailField()->setText(email);
    }
    // The dialog closed by itself; the notice it left on the window.
    QString awaitNotice()
    {
        QSignalSpy closed(dialog.data(), &QDialog::finished);
        if (closed.isEmpty() && !closed.wait(20'000))
            return QStringLiteral("<still open>");
        const auto notices = window.findChildren<QLabel *>(QStringLiteral("timedNotice"));
        return notices.isEmpty() ? QStringLiteral("<no notice>") : notices.last()->text();
    }

    QWidget window;
    QPointer<FeedbackDialog> dialog;
    QList<QUrl> opened;
};

TEST_F(FeedbackDialogTest, IncompleteFormsAreNotSent)
{
    makeOutbox().load();
    openDialog();
    const struct
    {
        const char *message;
        const char *email;
        const char *error;
    } cases[] = {
        {"   \n\t ", "", "Please complete your response."},
        {"Hello", "me@example", "Check your email address."},
        {"Hello", "me @example.com", "Check your email address."},
        {"Hello", "@example.com", "Check your email address."},
    };
    for (const auto &c : cases) {
        write(QString::fromUtf8(c.message), QString::fromUtf8(c.email));
        dialog->sendButton()->click();
        EXPECT_EQ(dialog->errorText(), QString::fromUtf8(c.error)) << c.message << " / " << c.email;
        EXPECT_FALSE(dialog->sending());
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_TRUE(outbox->queuedIds().empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(FeedbackDialogTest, ASentMessageClosesTheDialogWithThanks)
{
    makeOutbox().load();
    const struct
    {
        const char *email;
        std::optional<std::string> reply;
    } cases[] = {{"", std::nullopt}, {"  me@example.com ", "me@example.com"}};
    size_t posts = 0;
    for (const auto &c : cases) {
        openDialog();
        write(QStringLiteral("  The Korean tone is too stiff.  "), QString::fromUtf8(c.email));
        dialog->sendButton()->click();
        EXPECT_TRUE(dialog->sending());
        EXPECT_EQ(dialog->sendButton()->text(), QStringLiteral("Sending…"));
        EXPECT_FALSE(dialog->cancelButton()->isEnabled());
        EXPECT_FALSE(dialog->messageField()->isEnabled());
        EXPECT_EQ(awaitNotice(), QStringLiteral("Thank you for sharing your feedback."));
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), ++posts);
        const auto event = core::decodeJson(QByteArray::fromStdString(requests.back().body));
        ASSERT_TRUE(event);
        const core::Json &payload = (*event)["payload"];
        EXPECT_EQ(payload["text"], "The Korean tone is too stiff.");
        EXPECT_EQ(payload.contains("reply_email"), c.reply.has_value());
        if (c.reply) {
            EXPECT_EQ(payload["reply_email"], *c.reply);
        }
    }
}

TEST_F(FeedbackDialogTest, ASlowServiceLeavesTheEventQueuedAndSaysSo)
{
    feedback::feedbackTimings().feedbackWait = 300ms; // the real wait is 12 s
    server.script({{200, 1500ms}});
    EventOutbox &box = makeOutbox();
    box.load();
    QSignalSpy passes(&box, &EventOutbox::passEnded);
    openDialog();
    write(QStringLiteral("Slow but sure"), QString());
    dialog->sendButton()->click();
    EXPECT_EQ(awaitNotice(),
              QStringLiteral("Couldn't send right now. We'll send it automatically when connected."));
    // The post under way still delivers it.
    ASSERT_TRUE(passes.count() > 0 || passes.wait(20'000));
    EXPECT_TRUE(box.queuedIds().empty());
    EXPECT_EQ(server.delivered().size(), 1u);
}

TEST_F(FeedbackDialogTest, AStoreFailureKeepsTheDialogAndItsTexts)
{
    makeOutbox(); // never loaded: nothing can be stored
    openDialog();
    write(QStringLiteral("Keep me"), QStringLiteral("me@example.com"));
    dialog->sendButton()->click();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Could not send your feedback. Please try again shortly."));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->sending());
    EXPECT_TRUE(dialog->sendButton()->isEnabled());
    EXPECT_EQ(dialog->sendButton()->text(), QStringLiteral("Send"));
    EXPECT_EQ(dialog->messageField()->toPlainText(), QStringLiteral("Keep me"));
    EXPECT_EQ(dialog->emailField()->text(), QStringLiteral("me@example.com"));
}

TEST_F(FeedbackDialogTest, WithoutAnIngestEndpointFeedbackIsUnavailable)
{
    outbox = std::make_unique<EventOutbox>(folder.path(), config, feedback::IngestEndpoint{});
    outbox->load();
    openDialog(QStringLiteral("ko"));
    const auto *unavailable = dialog->findChild<QLabel *>(QStringLiteral("feedbackUnavailable"));
    ASSERT_TRUE(unavailable);
    EXPECT_TRUE(unavailable->isVisible());
    EXPECT_EQ(unavailable->text(), QStringLiteral("Feedback is currently unavailable."));
    EXPECT_FALSE(dialog->sendButton()->isEnabled());
    EXPECT_TRUE(dialog->cancelButton()->isEnabled());
}

// "Privacy Policy" opens the privacy policy of the UI language's document set in the viewer,
// whose outside links go through the desktop channel.
TEST_F(FeedbackDialogTest, PrivacyPolicyOpensTheDocumentOfTheUiLanguage)
{
    QFile bundle(folder.filePath(QStringLiteral("bundle.json")));
    ASSERT_TRUE(bundle.open(QIODevice::WriteOnly));
    bundle.write(R"json({"documents": {"en/PRIVACY.md": "# Privacy\n\n[site](https://example.org/p)",
                                    "ko/PRIVACY.md": "# 개인정보"}, "files": {}, "entries": []})json");
    bundle.close();
    qputenv("VELKARION_LEGAL_BUNDLE", bundle.fileName().toUtf8());
    const auto restore = qScopeGuard([] { qunsetenv("VELKARION_LEGAL_BUNDLE"); });
    qRegisterMetaType<ui::DocumentViewer *>();
    makeOutbox().load();
    const struct
    {
        const char *language;
        const char *path;
    } cases[] = { { "ko", "ko/PRIVACY.md" }, { "de", "en/PRIVACY.md" }, { "en", "en/PRIVACY.md" } };
    for (const auto &c : cases) {
        openDialog(QLatin1String(c.language));
        QSignalSpy shown(dialog.data(), &FeedbackDialog::documentOpened);
        dialog->privacyButton()->click();
        ASSERT_EQ(shown.count(), 1) << c.language;
        auto *viewer = shown.at(0).at(0).value<ui::DocumentViewer *>();
        EXPECT_EQ(viewer->path(), QLatin1String(c.path));
        ASSERT_TRUE(viewer->browser()) << c.language;
        EXPECT_TRUE(viewer->isVisible());
        if (QLatin1String(c.language) == QLatin1String("en")) {
            viewer->followLink(QUrl(QStringLiteral("https://example.org/p")));
            EXPECT_EQ(opened, QList<QUrl> { QUrl(QStringLiteral("https://example.org/p")) });
        }
        dialog->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000));
    }
}

TEST_F(FeedbackDialogTest, TheFieldsStopAtTheirLimits)
{
    makeOutbox().load();
    openDialog();
    dialog->messageField()->setFocus();
    dialog->messageField()->insertPlainText(QString(4100, QLatin1Char('x')));
    EXPECT_EQ(dialog->messageField()->toPlainText().size(), FeedbackDialog::kMaxMessageLength);
    dialog->emailField()->setText(QString(300, QLatin1Char('a')));
    EXPECT_EQ(dialog->emailField()->text().size(), FeedbackDialog::kMaxEmailLength);
    EXPECT_LE(dialog->findChild<QLabel *>()->parentWidget()->maximumWidth(),
              FeedbackDialog::kMaxContentWidth);
}

} // namespace
} // namespace velkarion::test
