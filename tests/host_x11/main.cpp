#include "desktop_session.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace velkarion::e2e {

namespace {
DesktopSession *g_desktop = nullptr;
}

DesktopSession &desktop() { return *g_desktop; }

} // namespace velkarion::e2e

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    velkarion::e2e::DesktopSession session;
    velkarion::e2e::g_desktop = &session;
    session.start();
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
