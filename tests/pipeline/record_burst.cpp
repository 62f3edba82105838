// Appends numbered request records to the folder given until it is killed, and prints each
// number once its line is written: the writer a test kills in the middle of a burst.
#include "pipeline/request_store.h"

#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Several pages of UTF-8 per line, so that writes cross page boundaries.
    const std::string input
        = QStringLiteral("한국어 문장과 English words, ").repeated(300).toStdString();
    for (long long seq = 0;; ++seq) {
        const velkarion::core::Json record = { { "schema", 2 }, { "kind", "request" },
            { "ts", "2026-12-16T08:00:00Z" }, { "seq", seq }, { "input", input } };
        velkarion::pipeline::appendRecordNow(folder, record);
        std::printf("%lld\n", seq);
        std::fflush(stdout);
    }
}
