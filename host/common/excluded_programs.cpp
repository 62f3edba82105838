#include "excluded_programs.h"

#include <cwctype>

namespace velkarion::host {

namespace {

constexpr std::u16string_view kDeletedMark = u" (deleted)";
constexpr std::u16string_view kExeSuffix = u".exe";

bool endsWith(std::u16string_view text, std::u16string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The form in which names meet: no letter case, no ".exe" (Windows names in a list shared with
// Linux, and Wine's window classes, carry it).
std::u16string comparable(std::u16string name)
{
    name = lowerCaseUnits(std::move(name));
    if (endsWith(name, kExeSuffix) && name.size() > kExeSuffix.size())
        name.resize(name.size() - kExeSuffix.size());
    return name;
}

std::u16string fromAscii(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::u16string executableName(const std::u16string &path)
{
    const std::size_t cut = path.find_last_of(u"/\\");
    return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

std::u16string programName(const std::u16string &path)
{
    std::u16string name = executableName(path);
    if (endsWith(name, kDeletedMark))
        name.resize(name.size() - kDeletedMark.size());
    return name;
}

std::u16string lowerCaseUnits(std::u16string text)
{
    for (char16_t &unit : text)
        unit = static_cast<char16_t>(std::towlower(static_cast<std::wint_t>(unit)));
    return text;
}

bool isExcludedProgram(const std::vector<std::u16string> &excluded, const ProgramIdentity &program)
{
    std::vector<std::u16string> names;
    if (const std::u16string name = programName(program.path); !name.empty())
        names.push_back(comparable(name));
    for (const std::u16string &windowClass : program.windowClasses) {
        if (!windowClass.empty())
            names.push_back(comparable(windowClass));
    }
    if (!program.flatpakId.empty())
        names.push_back(comparable(program.flatpakId));
    for (const std::u16string &entry : excluded) {
        const std::u16string wanted = comparable(entry);
        if (wanted.empty())
            continue;
        for (const std::u16string &name : names) {
            if (name == wanted)
                return true;
        }
    }
    return false;
}

std::u16string flatpakIdFromInfo(std::string_view info)
{
    bool inApplication = false;
    while (!info.empty()) {
        const std::size_t end = info.find('\n');
        const std::string_view line = trimmed(info.substr(0, end));
        info = end == std::string_view::npos ? std::string_view() : info.substr(end + 1);
        if (line.starts_with('[')) {
            inApplication = line == "[Application]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (inApplication && equals != std::string_view::npos && trimmed(line.substr(0, equals)) == "name")
            return fromAscii(trimmed(line.substr(equals + 1)));
    }
    return {};
}

std::u16string flatpakIdFromCgroup(std::string_view cgroup)
{
    constexpr std::string_view prefix = "app-flatpak-";
    constexpr std::string_view suffix = ".scope";
    std::size_t at = 0;
    while ((at = cgroup.find(prefix, at)) != std::string_view::npos) {
        // Only a whole path element counts.
        if (at > 0 && cgroup[at - 1] != '/') {
            at += prefix.size();
            continue;
        }
        std::string_view scope = cgroup.substr(at + prefix.size());
        scope = scope.substr(0, scope.find_first_of("/\n"));
        at += prefix.size();
        if (!scope.ends_with(suffix))
            continue;
        scope.remove_suffix(suffix.size());
        // The number after the last '-' tells instances apart; the id may hold '-' itself.
        const std::size_t dash = scope.rfind('-');
        if (dash == std::string_view::npos || dash == 0 || dash + 1 == scope.size())
            continue;
        const std::string_view number = scope.substr(dash + 1);
        if (number.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        return fromAscii(scope.substr(0, dash));
    }
    return {};
}

} // namespace velkarion::host
