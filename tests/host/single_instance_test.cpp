#include "single_instance.h"

#include "test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace velkarion::host;
using namespace std::chrono_literals;

namespace {

QString keyFor(const QString &home)
{
    return SingleInstance::keyForHome(home);
}

} // namespace

TEST(SingleInstance, TheSecondStartOnAFolderAsksTheFirstToShowItself)
{
    QTemporaryDir home;
    const QString key = keyFor(home.path());
    SingleInstance first(key);
    ASSERT_TRUE(first.claim(5s));
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    SingleInstance second(keyFor(home.path() + QStringLiteral("/")));
    EXPECT_FALSE(second.claim(5s));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(shown.wait(5000));

    // Another folder runs beside it.
    QTemporaryDir other;
    SingleInstance third(keyFor(other.path()));
    EXPECT_TRUE(third.claim(5s));
}

TEST(SingleInstance, ASocketLeftByAVanishedInstanceDoesNotBlockTheNextStart)
{
    QTemporaryDir home;
    const QString key = keyFor(home.path());
    {
        SingleInstance gone(key);
        ASSERT_TRUE(gone.claim(5s));
    }
    SingleInstance next(key);
    EXPECT_TRUE(next.claim(5s));
}
