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
        if (c.status.state == LaneState::Connected)
            EXPECT_EQ(text, QStringLiteral("connected"));
        else if (c.status.state == LaneState::Unavailable)
            EXPECT_EQ(text, QStringLiteral("unavailable: unreachable (http://h/v1/models)"));
        else if (c.text)
            EXPECT_EQ(text, *c.text);
    }
}

TEST_F(InLanguage, AKoreanWindowAndCliShowKoreanStatusTexts)
{
    l10n::installUiLanguage(QStringLiteral("ko"));
    using pipeline::StatusLine;
    using pipeline::WorkspaceStatus;
    const QString modelPath = QStringLiteral("/models/gemma.gguf");
    const core::AppConfig config = oneLane(modelPath);
    const struct
    {
        const char *name;
        std::function<QString()> text;
        QString korean;
    } cases[] = {
        { "excluded app", [] { return statusText(StatusLine { WorkspaceStatus::ExcludedApp, {} }); },
            QStringLiteral("제외된 앱") },
        { "unverified", [] { return statusText(StatusLine { WorkspaceStatus::Unverified, {} }); },
            QStringLiteral("검증되지 않은 톤, 언어 또는 대상") },
        { "could not save",
            [] { return statusText(StatusLine { WorkspaceStatus::CouldNotSave, QStringLiteral("disk full") }); },
            QStringLiteral("저장하지 못함: disk full") },
        { "no status", [] { return statusText(StatusLine {}); }, QString() },
        { "lane checking", [] { return engines::laneStatusText(LaneStatus::fromText(std::nullopt)); },
            QStringLiteral("확인 중") },
        { "lane model missing",
            [] { return engines::laneStatusText(LaneStatus::fromText(QStringLiteral("Model file missing"))); },
            QStringLiteral("모델 파일 없음") },
        { "lane unavailable",
            [] { return engines::laneStatusText(LaneStatus::fromText(QStringLiteral("unavailable: unreachable"))); },
            QStringLiteral("사용할 수 없음: unreachable") },
        { "too long", [] { return engines::errorMessage(QStringLiteral("too_long")); },
            QStringLiteral("로컬 AI가 처리하기에 텍스트가 너무 길어요. 더 짧게 나눠서 시도해 주세요.") },
        { "cancelled", [] { return engines::errorMessage(QStringLiteral("cancelled")); },
            QStringLiteral("중지했어요.") },
        { "display text passes", [] { return engines::errorMessage(QStringLiteral("HTTP 500: boom")); },
            QStringLiteral("HTTP 500: boom") },
        { "refused",
            [] {
                engines::GenerationResult refused;
                refused.refused = true;
                refused.refusalReason = QStringLiteral("policy");
                return engines::failureMessage(refused);
            },
            QStringLiteral("모델이 이 텍스트 처리를 거절했어요 (policy)") },
        { "model missing names the path",
            [&] {
                return engines::notReadyMessage(config, config.lanes[0],
                    LaneStatus::fromText(QStringLiteral("Model file missing")));
            },
            QStringLiteral("AI 모델 파일이 없어요. 설치 위치를 확인해 주세요.\n") + modelPath },
        { "server list names a blind lane by its place",
            [&] { return engines::laneDisplayName(config, config.lanes[0]); }, QStringLiteral("모델 1") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.text(), c.korean) << c.name;
}
