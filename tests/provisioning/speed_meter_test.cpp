#include "provisioning/speed_meter.h"

#include <gtest/gtest.h>

using velkarion::provisioning::SpeedMeter;

namespace {

constexpr std::int64_t kSecond = 1'000'000;
const QString kDownloading = QStringLiteral("Downloading model.gguf");

// A steady download at `rate` bytes per second, reported every 100 ms for `seconds`.
SpeedMeter steady(double rate, int seconds, std::int64_t total, std::int64_t start = 0)
{
    SpeedMeter meter;
    for (int tenth = 0; tenth <= seconds * 10; ++tenth) {
        const std::int64_t now = tenth * kSecond / 10;
        meter.update(kDownloading, start + std::int64_t(rate * double(now) / kSecond), total, now);
    }
    return meter;
}

TEST(SpeedMeterTest, SteadyRateGivesSpeedAndRoundedUpTimeLeft)
{
    const SpeedMeter meter = steady(2'500'000, 10, 100'000'000);
    const auto speed = meter.speed(10 * kSecond);
    ASSERT_TRUE(speed.has_value());
    EXPECT_DOUBLE_EQ(*speed, 2'500'000.0);
    // 75,000,000 bytes left at 2.5 MB/s
    EXPECT_EQ(meter.remainingSeconds(10 * kSecond), 30);
    EXPECT_FALSE(meter.stalled(10 * kSecond));
}

TEST(SpeedMeterTest, NothingIsEstimatedInTheFirstThreeSecondsOrAfterAPhaseChange)
{
    EXPECT_FALSE(steady(1'000'000, 2, 50'000'000).speed(2 * kSecond).has_value());
    EXPECT_TRUE(steady(1'000'000, 3, 50'000'000).speed(3 * kSecond).has_value());

    SpeedMeter meter = steady(1'000'000, 10, 50'000'000);
    meter.update(QStringLiteral("Retrying model.gguf"), 10'000'000, 50'000'000, 11 * kSecond);
    meter.update(kDownloading, 10'100'000, 50'000'000, 11 * kSecond + 100'000);
    EXPECT_FALSE(meter.speed(12 * kSecond).has_value());
}

TEST(SpeedMeterTest, FiveSecondsWithoutBytesIsAStallEvenWithoutReports)
{
    SpeedMeter meter = steady(1'000'000, 6, 50'000'000);
    const std::int64_t last = 6 * kSecond;
    // The screen's ticker repeats the last report once a second.
    for (int second = 1; second <= 4; ++second)
        meter.update(kDownloading, 6'000'000, 50'000'000, last + second * kSecond);
    EXPECT_FALSE(meter.stalled(last + 4 * kSecond));
    meter.update(kDownloading, 6'000'000, 50'000'000, last + 5 * kSecond);
    EXPECT_TRUE(meter.stalled(last + 5 * kSecond));
    EXPECT_FALSE(meter.speed(last + 5 * kSecond).has_value());
    // A complete file is never stalled.
    meter.update(kDownloading, 50'000'000, 50'000'000, last + 6 * kSecond);
    EXPECT_FALSE(meter.stalled(last + 20 * kSecond));
}

TEST(SpeedMeterTest, OldSamplesLeaveTheWindowSoTheSpeedFollowsChanges)
{
    // 30 s at 1 MB/s, then 20 s at 4 MB/s: the 15-second window sees only the fast part.
    SpeedMeter meter;
    std::int64_t received = 0;
    for (int tenth = 0; tenth <= 500; ++tenth) {
        const std::int64_t now = tenth * kSecond / 10;
        meter.update(kDownloading, received, 1'000'000'000, now);
        received += tenth < 300 ? 100'000 : 400'000;
    }
    const auto speed = meter.speed(50 * kSecond);
    ASSERT_TRUE(speed.has_value());
    EXPECT_NEAR(*speed, 4'000'000.0, 1.0);
}

TEST(SpeedMeterTest, AFileStartingOverClearsTheSamples)
{
    SpeedMeter meter = steady(1'000'000, 10, 50'000'000);
    meter.update(kDownloading, 0, 50'000'000, 10 * kSecond + 100'000);
    EXPECT_FALSE(meter.speed(11 * kSecond).has_value());
    EXPECT_FALSE(meter.remainingSeconds(11 * kSecond).has_value());
}

} // namespace
