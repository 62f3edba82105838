#include "core/expand_home.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace velkarion::core;
using namespace velkarion::test;

TEST(ExpandHome, Cases)
{
    struct Case
    {
        std::optional<QByteArray> home;
        std::optional<QByteArray> userProfile;
        const char *path;
        const char *expected;
    } cases[] = {
        {"/home/mina", std::nullopt, "~", "/home/mina"},
        {"/home/mina", std::nullopt, "~/models/a.gguf", "/home/mina/models/a.gguf"},
        {"/home/mina", std::nullopt, "~/", "/home/mina"},
        {"/home/mina", std::nullopt, "~mina/x", "~mina/x"},
        {"/home/mina", std::nullopt, "~\\x", "~\\x"},
        {"/home/mina", std::nullopt, "/opt/~/x", "/opt/~/x"},
        {"/home/mina", std::nullopt, "C:\\Users\\x", "C:\\Users\\x"},
        {"/home/mina", std::nullopt, "", ""},
        {std::nullopt, "/profile", "~/a", "/profile/a"},
        {"/home/mina", "/profile", "~/a", "/home/mina/a"},
        {std::nullopt, std::nullopt, "~/models/a.gguf", "models/a.gguf"},
        {std::nullopt, std::nullopt, "~", ""},
    };
    for (const Case &c : cases) {
        ScopedEnv home("HOME", c.home);
        ScopedEnv profile("USERPROFILE", c.userProfile);
        EXPECT_EQ(expandHome(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected)) << c.path;
    }
}
