// The words the window and velkarion-cli share for statuses and failures, in the UI language.
#include "engines/lane_status.h"
#include "l10n/catalog.h"
#include "pipeline/workspace_controller.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velkarion;
using engines::LaneState;
using engines::LaneStatus;

namespace {

// Installs a UI language for one test and puts English back afterwards.
class InLanguage : public ::testing::Test
{
protected:
    void TearDown() override { l10n::installUiLanguage(QStringLiteral("en")); }
};

core::AppConfig oneLane(const QString &modelPath)
{
    core::AppConfig config;
    config.lanes = { core::Lane { QStringLiteral("gemma"),
        core::EngineSpec::llamaServer(modelPath, 58940), std::nullopt } };
    return config;
}

} // namespace

TEST(LaneStatusText, EverySupervisorTextHasItsKind)
{
    const struct
    {
        std::optional<QString> text;
        LaneStatus status;
    } cases[] = {
        { std::nullopt, { LaneState::Checking, {} } },
        { QStringLiteral("checking"), { LaneState::Checking, {} } },
        { QStringLiteral("starting"), { LaneState::Starting, {} } },
        { QStringLiteral("ready"), { LaneState::Ready, {} } },
        { QStringLiteral("external"), { LaneState::Connected, {} } },
        { QStringLiteral("stopped"), { LaneState::Stopped, {} } },
        { QStringLiteral("Model file missing"), { LaneState::ModelMissing, {} } },
        { QStringLiteral("Server file missing"), { LaneState::ServerMissing, {} } },
        { QStringLiteral("Model loading timed out"), { LaneState::LoadTimedOut, {} } },
        { QStringLiteral("Model start failed (GPU layers 16)"), { LaneState::StartFailed, QStringLiteral("16") } },
        { QStringLiteral("Could not start model: Permission denied"),
            { LaneState::CouldNotStart, QStringLiteral("Permission denied") } },
        { QStringLiteral("exited (-9)"), { LaneState::Exited, QStringLiteral("-9") } },
        { QStringLiteral("unavailable: unreachable (http://h/v1/models)"),
            { LaneState::Unavailable, QStringLiteral("unreachable (http://h/v1/models)") } },
    };
    for (const auto &c : cases) {
        const QString shown = c.text.value_or(QStringLiteral("(none)"));
        const LaneStatus status = LaneStatus::fromText(c.text);
        EXPECT_EQ(status, c.status) << shown.toStdString();
        // What the window showed before these kinds existed: the same words.
        const QString text = engines::laneStatusText(status);
        if (c.status.state == LaneState::Connected) {
            EXPECT_EQ(text, QStringLiteral("connected"));
        } else if (c.status.state == LaneState::Unavailable) {
            EXPECT_EQ(text, QStringLiteral("unavailable: unreachable (http://h/v1/models)"));
        } else if (c.text) {
            EXPECT_EQ(text, *c.text);
        }
    }
}

TEST_F(InLanguage, AKoreanWindowAndCliShowKoreanStatusTexts)
{
    l10n::installUiLanguage(QStringLiteral("ko"));
    const l10n::Catalog korean(QStringLiteral("ko"));
    const auto ko = [&korean](const char *english) {
        const QString text = korean.text(english);
        // A message the Korean catalog left in English would pass unnoticed below.
        EXPECT_NE(text, QString::fromUtf8(english));
        return text;
    };
    using pipeline::StatusLine;
    using pipeline::WorkspaceStatus;
    const QString modelPath = QStringLiteral("/models/gemma.gguf");
    const core::AppConfig config = oneLane(modelPath);
    engines::GenerationResult refused;
    refused.refused = true;
    refused.refusalReason = QStringLiteral("policy");
    const struct
    {
        const char *name;
        QString shown;
        QString korean;
    } cases[] = {
        { "excluded app", statusText(StatusLine { WorkspaceStatus::ExcludedApp, {} }), ko("Excluded app") },
        { "unverified", statusText(StatusLine { WorkspaceStatus::Unverified, {} }),
            ko("Unverified tone, language, or target") },
        { "truncated capture", statusText(StatusLine { WorkspaceStatus::TruncatedCapture, {} }),
            ko("Only part of the source text was captured. Copy the result and paste it manually.") },
        { "could not save", statusText(StatusLine { WorkspaceStatus::CouldNotSave, QStringLiteral("disk full") }),
            ko("Could not save") + QStringLiteral(": disk full") },
        { "clipboard capture", statusText(StatusLine { WorkspaceStatus::ClipboardCapture, QStringLiteral("mousepad") }),
            ko("Could not read the selection in %1. The clipboard text is shown instead; press Ctrl+R to use it.")
                .arg(QStringLiteral("mousepad")) },
        { "clipboard capture, no name", statusText(StatusLine { WorkspaceStatus::ClipboardCapture, {} }),
            ko("Could not read the selection. The clipboard text is shown instead; press Ctrl+R to use it.") },
        { "no status", statusText(StatusLine {}), QString() },
        { "lane checking", engines::laneStatusText(LaneStatus::fromText(std::nullopt)), ko("checking") },
        { "lane model missing", engines::laneStatusText(LaneStatus::fromText(QStringLiteral("Model file missing"))),
            ko("Model file missing") },
        { "lane unavailable",
            engines::laneStatusText(LaneStatus::fromText(QStringLiteral("unavailable: unreachable"))),
            ko("unavailable") + QStringLiteral(": unreachable") },
        { "too long", engines::errorMessage(QStringLiteral("too_long")),
            ko("This text is too long for the local AI. Try a shorter part.") },
        { "timed out", engines::errorMessage(QStringLiteral("TimeoutException: response timed out")),
            ko("The local AI took too long to answer. Try again.") },
        { "cancelled", engines::errorMessage(QStringLiteral("cancelled")), ko("Stopped.") },
        { "display text passes", engines::errorMessage(QStringLiteral("HTTP 500: boom")),
            QStringLiteral("HTTP 500: boom") },
        { "refused", engines::failureMessage(refused),
            ko("The model declined this text") + QStringLiteral(" (policy)") },
        { "model missing names the path",
            engines::notReadyMessage(config, config.lanes[0], LaneStatus::fromText(QStringLiteral("Model file missing"))),
            ko("AI model files are missing. Check the installation location.") + u'\n' + modelPath },
        { "server list names a blind lane by its place", engines::laneDisplayName(config, config.lanes[0]),
            ko("Model") + QStringLiteral(" 1") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.shown, c.korean) << c.name;
}
