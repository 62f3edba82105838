#include "win_check.h"

#include "win/text_win.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace velkarion::wincheck {

namespace {

struct Case
{
    const char *name;
    CaseFn fn;
};

std::vector<Case> &cases()
{
    static std::vector<Case> all;
    return all;
}

int g_failures = 0;

} // namespace

bool addCase(const char *name, CaseFn fn)
{
    cases().push_back({ name, fn });
    return true;
}

void fail(const char *file, int line, const std::string &what)
{
    ++g_failures;
    std::printf("%s:%d: check failed: %s\n", file, line, what.c_str());
    std::fflush(stdout);
}

std::string printable(std::wstring_view text)
{
    std::string out;
    if (!host::win::toUtf8(text, out))
        out = "(not UTF-16)";
    return '"' + out + '"';
}

int runCases(int argc, char **argv)
{
    int failedCases = 0;
    int ran = 0;
    for (const Case &test : cases()) {
        bool wanted = argc <= 1;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || std::strcmp(argv[i], test.name) == 0;
        if (!wanted)
            continue;
        ++ran;
        std::printf("[ RUN      ] %s\n", test.name);
        std::fflush(stdout);
        const int before = g_failures;
        try {
            test.fn();
        } catch (const Abort &) {
        } catch (const std::exception &error) {
            fail(__FILE__, __LINE__, std::string("exception: ") + error.what());
        }
        const bool passed = g_failures == before;
        failedCases += passed ? 0 : 1;
        std::printf("%s %s\n", passed ? "[       OK ]" : "[  FAILED  ]", test.name);
        std::fflush(stdout);
    }
    std::printf("%d of %d cases passed\n", ran - failedCases, ran);
    return failedCases == 0 && ran > 0 ? 0 : 1;
}

} // namespace velkarion::wincheck
