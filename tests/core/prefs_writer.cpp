// Test peer: writes preferences.json through the data folder as fast as it can, forever, so a
// test can kill it at random moments. Prints "ready" once the first write is complete.
#include "core/data_folder.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>

using namespace velkarion::core;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    DataFolder folder = DataFolder::openAt(QString::fromLocal8Bit(argv[1]));
    for (long i = 0;; ++i) {
        Json map = Json::object();
        map["feedback.first_launch"] = "2026-12-16T08:10:12.345Z";
        map["counter"] = i;
        // Sizes vary so a torn write would show as a truncated or mixed file.
        map["payload"] = std::string(std::size_t(i % 7) * 1500, char('a' + i % 26));
        map["last.lang"] = "ko";
        QCoro::waitFor(folder.writePreferences(map));
        if (i == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
