#include "engines/cancel_token.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace velkarion::engines;

TEST(CancelToken, RunsCallbacksOnceInOrderAndForgetsRemovedOnes)
{
    CancelToken token;
    const CancelToken shared = token;
    QStringList calls;
    token.onCancel([&] { calls << QStringLiteral("a"); });
    const auto removed = token.onCancel([&] { calls << QStringLiteral("removed"); });
    token.onCancel([&] {
        calls << QStringLiteral("b");
        // Registering during cancel runs at once: the token is already cancelled.
        shared.onCancel([&] { calls << QStringLiteral("late"); });
    });
    token.removeCallback(removed);
    EXPECT_NO_THROW(token.throwIfCancelled());

    shared.cancel();
    shared.cancel();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("late")}));
    try {
        token.throwIfCancelled();
        FAIL();
    } catch (const CancelledError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("cancelled"));
    }
}
