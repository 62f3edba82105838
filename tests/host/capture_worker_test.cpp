// The capture worker's thread around an access that follows the desktop's events: requests reach
// it while it dispatches, its searches see the request's deadline and the stop, and stopping
// never waits long for an access stuck in a call.
#include "common/capture_worker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace velkarion::host;
using namespace std::chrono_literals;

namespace {

constexpr WindowId kEditor = 2;

// What the test and the worker's access share; outlives the access, which may be left behind
// by a stop and end later.
struct Desk
{
    enum class Search { Answer, UntilLimits, Hang };

    std::mutex mutex;
    std::condition_variable changed;
    Search search = Search::Answer;
    bool woken = false;
    int dispatches = 0;
    bool searching = false;
    bool sawStop = false;
    bool sawDeadline = false;
    bool accessGone = false;

    template<typename F>
    auto with(F f)
    {
        std::lock_guard lock(mutex);
        return f();
    }
    // Waits for `done` under the lock; false after `limit`.
    template<typename F>
    bool await(F done, std::chrono::milliseconds limit = 5s)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, done);
    }
};

class EventAccess final : public TargetAccess
{
public:
    explicit EventAccess(std::shared_ptr<Desk> desk)
        : m_desk(std::move(desk))
    {
    }
    ~EventAccess() override
    {
        m_desk->with([&] { m_desk->accessGone = true; });
        m_desk->changed.notify_all();
    }
    bool automationAvailable() override { return true; }
    WindowId foregroundWindow() override { return kEditor; }
    bool windowExists(WindowId window) override { return window == kEditor; }
    bool modifierHeld() override { return false; }
    std::uint64_t clipboardStamp() override { return 1; }
    bool sendChord(char) override { return true; }

    std::optional<FocusedField> focusedField(const WorkLimits &limits) override
    {
        std::unique_lock lock(m_desk->mutex);
        m_desk->searching = true;
        m_desk->changed.notify_all();
        if (m_desk->search == Desk::Search::UntilLimits) {
            // A search that looks at its limits between steps.
            while (!limits.reached())
                m_desk->changed.wait_for(lock, 1ms);
            m_desk->sawStop = limits.stop && limits.stop->load();
            m_desk->sawDeadline = !m_desk->sawStop;
        } else {
            // A call into an application that does not answer, whatever the limits.
            m_desk->changed.wait(lock, [&] { return m_desk->search != Desk::Search::Hang; });
        }
        m_desk->searching = false;
        FocusedField field;
        field.identity = u"field";
        field.password = false;
        field.value = u"text";
        return field;
    }

    std::function<void()> eventWaker() override
    {
        return [desk = m_desk] {
            desk->with([&] { desk->woken = true; });
            desk->changed.notify_all();
        };
    }

    // Blocks with no time limit: a lost wake-up leaves the worker here for good.
    void dispatchEvents() override
    {
        std::unique_lock lock(m_desk->mutex);
        ++m_desk->dispatches;
        m_desk->changed.notify_all();
        m_desk->changed.wait(lock, [&] { return m_desk->woken; });
        m_desk->woken = false;
    }

private:
    std::shared_ptr<Desk> m_desk;
};

class CaptureWorkerTest : public ::testing::Test
{
protected:
    void make(HostTimings timings = {})
    {
        worker.reset();
        desk->with([&] { desk->accessGone = false; });
        worker = std::make_unique<CaptureWorker>([desk = desk] { return std::make_unique<EventAccess>(desk); },
                                                 timings);
    }
    void TearDown() override
    {
        desk->with([&] { desk->search = Desk::Search::Answer; });
        desk->changed.notify_all();
        worker.reset();
        // A worker left behind by a stop ends once its access answers again.
        EXPECT_TRUE(desk->await([&] { return desk->accessGone; }));
    }

    std::optional<CaptureResult> awaitCapture(std::chrono::milliseconds limit = 5s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::optional<CaptureResult> result = worker->takeCaptureResult())
                return result;
            std::this_thread::sleep_for(1ms);
        }
        return std::nullopt;
    }

    std::chrono::milliseconds timedStop()
    {
        const auto start = std::chrono::steady_clock::now();
        worker->stop();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }

    std::shared_ptr<Desk> desk = std::make_shared<Desk>();
    std::unique_ptr<CaptureWorker> worker;
};

} // namespace

TEST_F(CaptureWorkerTest, EveryRequestReachesAWorkerDispatchingEvents)
{
    make();
    for (std::uint64_t sequence = 1; sequence <= 300; ++sequence) {
        // Every other request comes while the worker is, or is about to be, inside a dispatch.
        if (sequence % 2 == 0) {
            ASSERT_TRUE(desk->await([&] { return desk->dispatches >= int(sequence / 2); }));
        }
        worker->requestCapture(kEditor, sequence);
        const std::optional<CaptureResult> result = awaitCapture();
        ASSERT_TRUE(result) << "request " << sequence << " was never served";
        EXPECT_EQ(result->sequence, sequence);
        EXPECT_EQ(result->text, u"text");
    }
    EXPECT_GT(desk->with([&] { return desk->dispatches; }), 0);
    EXPECT_LT(timedStop(), 1000ms);
}

TEST_F(CaptureWorkerTest, ASearchEndsAtTheCaptureDeadlineOrWhenStopped)
{
    desk->search = Desk::Search::UntilLimits;
    make({ .captureDeadline = 100ms, .searchMargin = 50ms });
    worker->requestCapture(kEditor, 1);
    ASSERT_TRUE(awaitCapture()) << "the search did not end at the deadline";
    EXPECT_TRUE(desk->with([&] { return desk->sawDeadline; }));

    make({ .captureDeadline = 60s });
    worker->requestCapture(kEditor, 1);
    ASSERT_TRUE(desk->await([&] { return desk->searching; }));
    EXPECT_LT(timedStop(), 1000ms);
    EXPECT_TRUE(desk->await([&] { return desk->accessGone; }));
    EXPECT_TRUE(desk->with([&] { return desk->sawStop; }));
}

TEST_F(CaptureWorkerTest, StoppingLeavesAWorkerStuckInACallBehind)
{
    desk->search = Desk::Search::Hang;
    HostTimings timings;
    timings.workerStop = 100ms;
    make(timings);
    worker->requestCapture(kEditor, 1);
    ASSERT_TRUE(desk->await([&] { return desk->searching; }));
    const std::chrono::milliseconds took = timedStop();
    EXPECT_GE(took, 100ms);
    EXPECT_LT(took, 600ms);
    EXPECT_FALSE(desk->with([&] { return desk->accessGone; }));
    // Teardown releases the call; the thread left behind then ends by itself.
}
