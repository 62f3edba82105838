#include "core/app_config.h"
#include "core/hotkey_reader.h"

#include "test_support.h"

#include <limits>

using namespace velkarion::core;
using velkarion::test::variantMap;

// Missing or mistyped entries take the defaults the host registers with: Alt and Shift held,
// Ctrl and the Windows key not, Space.
TEST(HotkeySpec, ReadWithTheDefaultsForWhatIsMissing)
{
    struct Case
    {
        QVariant value;
        HotkeySpec spec;
    };
    const Case cases[] = {
        { QVariantMap(), { false, true, true, false, 32 } },
        { QVariant(), { false, true, true, false, 32 } },
        { QVariantList { QStringLiteral("option") }, { false, true, true, false, 32 } },
        { variantMap({ { "option", false } }), { false, false, true, false, 32 } },
        { variantMap({ { "virtualKey", 87 }, { "option", true }, { "shift", true } }), { false, true, true, false, 87 } },
        { variantMap({ { "virtualKey", qint64(116) }, { "control", true }, { "shift", false } }), { true, true, false, false, 116 } },
        { variantMap({ { "virtualKey", 87.0 }, { "command", true } }), { false, true, true, true, 32 } },
        { variantMap({ { "virtualKey", QStringLiteral("87") } }), { false, true, true, false, 32 } },
        { variantMap({ { "virtualKey", qint64(1) << 40 } }), { false, true, true, false, 32 } },
        { variantMap({ { "virtualKey", qint64(std::numeric_limits<int>::min()) } }),
          { false, true, true, false, std::numeric_limits<int>::min() } },
        { variantMap({ { "shift", 1 }, { "control", QStringLiteral("true") } }), { false, true, true, false, 32 } },
    };
    int row = 0;
    for (const Case &c : cases) {
        EXPECT_EQ(readHotkeySpec(c.value), c.spec) << "row " << row;
        ++row;
    }
}

TEST(HotkeySpec, WrittenInTheConfigurationsOrderWithTheTablesKeyCode)
{
    EXPECT_EQ(hotkeySpecJson(kDefaultHotkeySpec).dump(),
              R"({"keyCode":13,"virtualKey":87,"control":false,"option":true,"command":false,"shift":true})");
    EXPECT_EQ(hotkeySpecJson({ true, false, false, false, 37 }).dump(),
              R"({"virtualKey":37,"control":true,"option":false,"command":false,"shift":false})");
}
