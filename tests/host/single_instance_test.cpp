#include "common/instance_key.h"
#include "single_instance.h"

#include "test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace velkarion::host;
using namespace std::chrono_literals;

TEST(SingleInstance, TheSecondStartOnAFolderAsksTheFirstToShowItself)
{
    QTemporaryDir home;
    const QString key = instanceKey(home.path(), HomeCase::Keep);
    SingleInstance first(key);
    ASSERT_TRUE(first.claim(5s));
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    SingleInstance second(instanceKey(home.path() + QStringLiteral("/"), HomeCase::Keep));
    EXPECT_FALSE(second.claim(5s));
    EXPECT_TRUE(shown.wait(5000));

    // Another folder runs beside it.
    QTemporaryDir other;
    SingleInstance third(instanceKey(other.path(), HomeCase::Keep));
    EXPECT_TRUE(third.claim(5s));
}

TEST(SingleInstance, ASocketLeftByAVanishedInstanceDoesNotBlockTheNextStart)
{
    QTemporaryDir home;
    const QString key = instanceKey(home.path(), HomeCase::Keep);
    {
        SingleInstance gone(key);
        ASSERT_TRUE(gone.claim(5s));
    }
    SingleInstance next(key);
    EXPECT_TRUE(next.claim(5s));
}
