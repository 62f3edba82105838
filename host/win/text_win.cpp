#include "text_win.h"

#include <windows.h>

#include <shellapi.h>

#include <climits>

namespace velkarion::host::win {

namespace {

constexpr std::size_t kMaxArgumentUnits = 32767;

} // namespace

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t holds one UTF-16 unit");

std::u16string toU16(std::wstring_view text)
{
    return std::u16string(reinterpret_cast<const char16_t *>(text.data()), text.size());
}

std::wstring toWide(std::u16string_view text)
{
    return std::wstring(reinterpret_cast<const wchar_t *>(text.data()), text.size());
}

bool toUtf8(std::wstring_view text, std::string &out)
{
    out.clear();
    if (text.empty())
        return true;
    if (text.size() > INT_MAX)
        return false;
    const int units = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), units, nullptr, 0,
                                          nullptr, nullptr);
    if (bytes <= 0)
        return false;
    out.resize(static_cast<std::size_t>(bytes));
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), units, out.data(), bytes, nullptr,
                            nullptr) != bytes) {
        out.clear();
        return false;
    }
    return true;
}

std::wstring fromUtf8(std::string_view text)
{
    if (text.empty() || text.size() > INT_MAX)
        return {};
    const int bytes = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, nullptr, 0);
    if (units <= 0)
        return {};
    std::wstring out(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, out.data(), units);
    return out;
}

std::vector<std::string> utf8Arguments(int argc, const wchar_t *const *argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view argument(argv[i]);
        std::string converted;
        if (argument.size() > kMaxArgumentUnits || !toUtf8(argument, converted))
            converted.clear();
        arguments.push_back(std::move(converted));
    }
    return arguments;
}

std::vector<std::string> commandLineArguments()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return {};
    std::vector<std::string> arguments = utf8Arguments(argc, argv);
    LocalFree(argv);
    return arguments;
}

} // namespace velkarion::host::win
