#pragma once

// A small test runner for the Windows test program: cases register themselves; CHECK records a
// failure and goes on, REQUIRE also ends the case.
#include <sstream>
#include <string>
#include <string_view>

namespace velkarion::wincheck {

using CaseFn = void (*)();
bool addCase(const char *name, CaseFn fn);
// Runs the cases named in `filters` (all when empty); the process's exit code.
int runCases(int argc, char **argv);

void fail(const char *file, int line, const std::string &what);
struct Abort
{
};

std::string printable(std::wstring_view text);
inline std::string printable(const std::wstring &text) { return printable(std::wstring_view(text)); }
inline std::string printable(const wchar_t *text) { return printable(std::wstring_view(text)); }
template <typename T>
std::string printable(const T &value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace velkarion::wincheck

#define WIN_TEST(name)                                                                                   \
    static void name();                                                                                  \
    static const bool name##_registered = ::velkarion::wincheck::addCase(#name, name);                   \
    static void name()

#define CHECK(condition)                                                                                 \
    ((condition) ? true : (::velkarion::wincheck::fail(__FILE__, __LINE__, #condition), false))

#define REQUIRE(condition)                                                                               \
    do {                                                                                                 \
        if (!CHECK(condition))                                                                           \
            throw ::velkarion::wincheck::Abort {};                                                       \
    } while (false)

#define CHECK_EQ(actual, expected)                                                                       \
    do {                                                                                                 \
        const auto &actual_ = (actual);                                                                  \
        const auto &expected_ = (expected);                                                              \
        if (!(actual_ == expected_))                                                                     \
            ::velkarion::wincheck::fail(__FILE__, __LINE__,                                              \
                                        std::string(#actual " == " #expected "\n    actual:   ")         \
                                            + ::velkarion::wincheck::printable(actual_)                  \
                                            + "\n    expected: " + ::velkarion::wincheck::printable(expected_)); \
    } while (false)
