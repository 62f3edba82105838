#include "accessible.h"
#include "desktop_session.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace velkarion::e2e {

namespace {
DesktopSession *g_desktop = nullptr;
}

DesktopSession &desktop() { return *g_desktop; }

} // namespace velkarion::e2e

// The desktop comes first: this process's own application then joins it, so that it can read
// the clipboard the application under test writes.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    velkarion::e2e::DesktopSession session;
    velkarion::e2e::g_desktop = &session;
    if (session.start()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        velkarion::e2e::Accessible::initialize();
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
