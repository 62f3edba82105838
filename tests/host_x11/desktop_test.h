#pragma once

// The fixtures of the tests on the private desktop: one window manager for each suite, and the
// desktop host in its driver for the tests of the host itself.

#include "desktop_tools.h"

#include <gtest/gtest.h>

namespace velkarion::e2e {

// A test on the private desktop with its window manager. Skipped when a program the desktop
// needs is not installed; fails when the desktop did not start for another reason.
class DesktopTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_wm = new WindowManager;
        if (!s_wm->start()) {
            delete s_wm;
            s_wm = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_wm;
        s_wm = nullptr;
    }

    void SetUp() final
    {
        if (!desktop().error().isEmpty()) {
            if (desktop().programMissing())
                GTEST_SKIP() << "no desktop to run on: " << desktop().error().toStdString();
            FAIL() << "the test desktop did not start: " << desktop().error().toStdString();
        }
        if (!s_wm)
            GTEST_SKIP() << "no window manager (package openbox)";
        setUpOnDesktop();
    }
    // A fixture's own set-up, once the desktop and its window manager run.
    virtual void setUpOnDesktop() {}

    void startTarget(TextTarget &target, const QStringList &arguments = {})
    {
        QString error;
        ASSERT_TRUE(target.start(qEnvironmentVariable("TEXT_TARGET"), error, arguments)) << error.toStdString();
    }

    // The target's field `name` holds `text` (with `start`..`end` selected) and has the focus in
    // the active window.
    void prepare(TextTarget &target, const QString &name, const QString &text, int start = 0, int end = 0,
                 int limitMs = kToolWaitMs)
    {
        ASSERT_TRUE(target.prepare(keyboard, name, text, start, end, limitMs)) << "the target never became active";
    }

    inline static WindowManager *s_wm = nullptr;
    Keyboard keyboard;
};

// A test of the desktop host, which runs in its driver program.
class HostTest : public DesktopTest
{
protected:
    void startHost(const QStringList &arguments = {})
    {
        QString error;
        ASSERT_TRUE(host.startHost(qEnvironmentVariable("HOST_DRIVER"), error, arguments)) << error.toStdString();
    }

    // The host started with `hostArguments`, then the text target.
    void startHostAndTarget(const QStringList &hostArguments = {})
    {
        ASSERT_NO_FATAL_FAILURE(startHost(hostArguments));
        startTarget(target);
    }

    // Presses the shortcut (and, unless `hold`, lets it go); the host's call to the application,
    // empty when none came.
    std::pair<QString, QVariantMap> pressShortcut(bool hold = false)
    {
        keyboard.holdShortcut();
        if (!hold)
            keyboard.releaseShortcut();
        return host.nextCall();
    }

    HostDriver host;
    TextTarget target;
};

} // namespace velkarion::e2e
