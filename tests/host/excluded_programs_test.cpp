// Which programs the exclusion list keeps out, whatever the desktop calls them.
#include "common/excluded_programs.h"

#include <gtest/gtest.h>

using namespace velkarion::host;

namespace {

std::string narrow(const std::u16string &text)
{
    return std::string(text.begin(), text.end());
}

} // namespace

TEST(ExcludedPrograms, AnEntryMatchesTheProgramItsWindowClassOrItsFlatpakId)
{
    const std::vector<std::u16string> excluded { u"KeePassXC.exe", u"keepass2", u"com.bitwarden.desktop",
                                                 u"Proton Pass" };
    struct Case
    {
        const char *what;
        ProgramIdentity program;
        bool excluded;
    };
    const Case cases[] = {
        { "Linux program", { u"/usr/bin/keepassxc", {}, {}, 0 }, true },
        { "Windows program", { u"C:\\Program Files\\KeePassXC\\KeePassXC.exe", {}, {}, 0 }, true },
        { "upgraded while running", { u"/usr/bin/keepassxc (deleted)", {}, {}, 0 }, true },
        { "other letter case", { u"/opt/KEEPASSXC", {}, {}, 0 }, true },
        // Mono runs KeePass 2: the program file says nothing, the window class does.
        { "window class", { u"/usr/bin/mono-sgen", { u"keepass2", u"KeePass2" }, {}, 0 }, true },
        { "window class part two", { u"/opt/Proton Pass/proton-pass", { u"proton-pass", u"Proton Pass" }, {}, 0 }, true },
        { "flatpak id", { u"/app/bitwarden/bitwarden", { u"bitwarden" }, u"com.bitwarden.desktop", 0 }, true },
        { "flatpak id, other case", { {}, {}, u"COM.Bitwarden.Desktop", 0 }, true },
        { "a longer name", { u"/usr/bin/keepassxc-cli", {}, {}, 0 }, false },
        { "a shorter name", { u"/usr/bin/keepass", { u"keepass", u"KeePass" }, {}, 0 }, false },
        { "the name inside a folder", { u"/opt/keepassxc/editor", {}, {}, 0 }, false },
        { "another flatpak", { u"/app/bin/keepassxc-devel", {}, u"org.keepassxc.KeePassXC.Devel", 0 }, false },
        { "an editor", { u"/usr/bin/mousepad", { u"mousepad", u"Mousepad" }, {}, 0 }, false },
        { "nothing known", {}, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(isExcludedProgram(excluded, c.program), c.excluded) << c.what;

    // Nothing is excluded by an empty list or an empty entry.
    EXPECT_FALSE(isExcludedProgram({}, { u"/usr/bin/keepassxc", {}, {}, 0 }));
    EXPECT_FALSE(isExcludedProgram({ u"", u".EXE" }, { u"/usr/bin/", { u"" }, {}, 0 }));
}

TEST(ExcludedPrograms, ProgramNamesLoseTheirFolderAndTheDeletedMark)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        { u"/usr/bin/mousepad", u"mousepad" },
        { u"/usr/bin/mousepad (deleted)", u"mousepad" },
        { u"C:\\Windows\\notepad.exe", u"notepad.exe" },
        { u"plain", u"plain" },
        { u"", u"" },
    };
    for (const auto &[path, name] : cases)
        EXPECT_EQ(programName(path), name) << narrow(path);
}

TEST(ExcludedPrograms, FlatpakIdsFromTheSandboxInfoAndTheSessionScope)
{
    EXPECT_EQ(flatpakIdFromInfo("[Instance]\nname=not.this\n\n[Application]\nruntime=runtime/x\nname = org.keepassxc.KeePassXC\r\n"),
              u"org.keepassxc.KeePassXC");
    EXPECT_EQ(flatpakIdFromInfo("[Runtime]\nname=org.freedesktop.Platform\n"), u"");
    EXPECT_EQ(flatpakIdFromInfo(""), u"");

    const std::pair<const char *, std::u16string> scopes[] = {
        { "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-flatpak-com.bitwarden.desktop-4107.scope\n",
          u"com.bitwarden.desktop" },
        // An id may hold '-'; only the number after the last one is the instance.
        { "0::/user.slice/app.slice/app-flatpak-io.example.My-App-77.scope", u"io.example.My-App" },
        { "12:pids:/user.slice\n0::/user.slice/app.slice/app-flatpak-me.proton.Pass-9.scope/sub\n", u"me.proton.Pass" },
        { "0::/user.slice/app.slice/app-gnome-org.gnome.Terminal-1234.scope", u"" },
        { "0::/user.slice/app.slice/app-flatpak-org.example.App.scope", u"" },
        { "0::/user.slice/app.slice/my-app-flatpak-org.example.App-3.scope", u"" },
        { "0::/", u"" },
    };
    for (const auto &[cgroup, id] : scopes)
        EXPECT_EQ(flatpakIdFromCgroup(cgroup), id) << cgroup;
}
