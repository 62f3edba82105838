#include "feedback_fixture.h"

#include <QProcess>

#include <map>
#include <random>
#include <set>

namespace velkarion::test {
namespace {

using namespace std::chrono_literals;

// Cycles of store-and-upload in a child process, against a service that fails at random and a
// process that is killed at random between cycles. Every event stored must arrive, none again
// after the service accepted it, and the queue folder must hold nothing broken.
class OutboxSoak : public OutboxTest
{
protected:
    void start()
    {
        child = std::make_unique<QProcess>();
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(qEnvironmentVariable("FEEDBACK_SOAK_CHILD"), {folder.path(), server.eventsUrl()});
        ASSERT_TRUE(child->waitForStarted(10'000));
        expect("ready");
    }
    // Reads lines until one starts with `word`; the lines before it are kept in `lines`.
    void expect(const std::string &word)
    {
        for (;;) {
            while (!child->canReadLine())
                ASSERT_TRUE(child->waitForReadyRead(30'000)) << "the child said nothing; wanted " << word;
            const std::string line = child->readLine().trimmed().toStdString();
            if (line.rfind("stored ", 0) == 0)
                stored.insert(line.substr(7));
            if (line == word)
                return;
        }
    }
    void say(const char *line)
    {
        child->write(line);
        child->write("\n");
    }

    std::unique_ptr<QProcess> child;
    std::set<std::string> stored;
};

TEST_F(OutboxSoak, EveryStoredEventArrivesOnceDespiteFaultsAndKills)
{
    const int cycles = qEnvironmentVariableIntValue("FEEDBACK_SOAK_CYCLES") > 0
                           ? qEnvironmentVariableIntValue("FEEDBACK_SOAK_CYCLES")
                           : 500;
    const unsigned seed = qEnvironmentVariableIsSet("FEEDBACK_SOAK_SEED")
                              ? unsigned(qEnvironmentVariableIntValue("FEEDBACK_SOAK_SEED"))
                              : 20261216u;
    std::cout << "soak seed " << seed << ", " << cycles << " cycles" << std::endl;
    // Drops and 5xx answers; a few answers come after the child's 4 s limit, and they are 5xx,
    // since a success nobody heard of would rightly be sent again.
    server.setChaos(IngestServer::Chaos{0.1, 0.2, 0.004, 4300ms, seed});
    std::mt19937 random(seed);
    int kills = 0;
    start();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        if (std::uniform_int_distribution<int>(0, 99)(random) < 4) {
            child->kill();
            ASSERT_TRUE(child->waitForFinished(10'000));
            ++kills;
            start();
        }
        say("go");
        expect("idle");
        if (HasFatalFailure())
            return;
    }
    server.setChaos(std::nullopt);
    say("drain");
    expect("empty");
    child->closeWriteChannel();
    ASSERT_TRUE(child->waitForFinished(10'000));

    std::cout << stored.size() << " events stored, " << kills << " kills, "
              << server.requests().size() << " posts answered" << std::endl;
    EXPECT_GT(stored.size(), size_t(cycles) * 9 / 10);
    const auto delivered = server.delivered();
    int missing = 0;
    for (const std::string &id : stored)
        missing += delivered.count(id) == 0;
    EXPECT_EQ(missing, 0) << "stored events that never arrived";
    // For a failure message: the answers each repeated event got, in order.
    std::map<std::string, std::vector<int>> history;
    for (const auto &request : server.requests())
        history[request.eventId].push_back(request.status);
    std::string repeated;
    for (const auto &[id, statuses] : history) {
        const auto success = std::find_if(statuses.begin(), statuses.end(),
                                          [](int status) { return status / 100 == 2; });
        if (success != statuses.end() && success + 1 != statuses.end()) {
            repeated += id + ":";
            for (int status : statuses)
                repeated += " " + std::to_string(status);
            repeated += "\n";
        }
    }
    EXPECT_EQ(server.postsAfterDelivery(), 0) << "events sent again after a success:\n" << repeated;
    EXPECT_EQ(queueFiles(), QStringList()) << "left in the queue folder";
}

} // namespace
} // namespace velkarion::test
