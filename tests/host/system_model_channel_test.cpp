#include "in_process_system_model_channel.h"

#include "engines/system_model_engine.h"

#include "test_support.h"

#include <QCoreApplication>

#include <thread>
#include <vector>

using namespace velkarion;
using namespace velkarion::host;

TEST(InProcessSystemModelChannel, WithoutAHandlerEverySystemLaneIsUnavailable)
{
    InProcessSystemModelChannel channel;
    ASSERT_EQ(engines::installedSystemModelChannel(), &channel);

    // The reply comes from the event loop, never inside the call.
    std::optional<core::ChannelReply> reply;
    channel.call(
        QStringLiteral("availability"), {}, [&](const core::ChannelReply &r) { reply = r; });
    EXPECT_FALSE(reply);
    QCoreApplication::processEvents();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->kind, core::ChannelReply::Kind::NotImplemented);

    engines::SystemModelEngine engine(64);
    const engines::EngineAvailability availability = test::runTask(engine.checkAvailability());
    EXPECT_EQ(availability.displayText(),
        QStringLiteral("not_supported (no system model bridge on this platform)"));
    const engines::GenerationResult result = test::runTask(engine.complete({}, {}, {}));
    EXPECT_EQ(result.error, QStringLiteral("no system model bridge on this platform"));
}

namespace {

// A native side that answers and streams from its own threads.
class ThreadedHandler final : public SystemModelHandler
{
public:
    ~ThreadedHandler() override
    {
        for (std::thread &worker : m_workers)
            worker.join();
    }

    void handleCall(const QString &method, const QVariant &argument, ReplyFn reply) override
    {
        m_workers.emplace_back([this, method, argument, reply] {
            if (method == QLatin1String("availability")) {
                reply(HostReply::success(
                    QVariantMap { { QStringLiteral("state"), QStringLiteral("available") } }));
                return;
            }
            reply(HostReply::success());
            if (method != QLatin1String("respond"))
                return;
            const QString id = argument.toMap().value(QStringLiteral("request_id")).toString();
            const QString prompt = argument.toMap().value(QStringLiteral("prompt")).toString();
            QString sofar;
            for (const QString &word : prompt.split(QLatin1Char(' '))) {
                sofar += (sofar.isEmpty() ? QString() : QStringLiteral(" ")) + word;
                sendEvent(QVariantMap { { QStringLiteral("request_id"), id },
                    { QStringLiteral("kind"), QStringLiteral("text") },
                    { QStringLiteral("text"), sofar } });
            }
            sendEvent(QVariantMap { { QStringLiteral("request_id"), id },
                { QStringLiteral("kind"), QStringLiteral("done") } });
        });
    }

private:
    std::vector<std::thread> m_workers;
};

} // namespace

TEST(InProcessSystemModelChannel, AHandlerMayAnswerFromItsOwnThreads)
{
    InProcessSystemModelChannel channel(std::make_unique<ThreadedHandler>());
    engines::SystemModelEngine engine(64);
    EXPECT_TRUE(test::runTask(engine.checkAvailability()).isAvailable());

    const QString words = QStringLiteral("one two three four five six seven eight nine ten");
    QStringList fragments;
    const engines::GenerationResult result = test::runTask(engine.complete(
        { QString(), words }, {}, [&](const QString &fragment) { fragments.append(fragment); }));
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.text, words);
    EXPECT_EQ(fragments.join(QString()), words);
    EXPECT_EQ(fragments.size(), 10);
}
