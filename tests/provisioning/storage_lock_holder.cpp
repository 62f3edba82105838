// Holds a model storage's lock for another process's test: prints "locked" once it holds it,
// waits for a line on standard input, writes "<root>/holder-done", then releases the lock.
#include "provisioning/model_storage.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

using namespace velkarion;

namespace {

QCoro::Task<void> hold(QString root)
{
    provisioning::ModelStorage storage(root, {}, {});
    std::function<QCoro::Task<void>()> job = [root]() -> QCoro::Task<void> {
        std::cout << "locked" << std::endl;
        std::string line;
        std::getline(std::cin, line);
        QFile done(root + QStringLiteral("/holder-done"));
        if (done.open(QIODevice::WriteOnly))
            done.write("1");
        co_return;
    };
    int status = 0;
    try {
        co_await storage.withLock(job);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "storage-lock-holder: %s\n", error.what());
        status = 1;
    }
    QCoreApplication::exit(status);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: storage-lock-holder ROOT\n", stderr);
        return 2;
    }
    const QString root = QFile::decodeName(argv[1]);
    QTimer::singleShot(0, &app, [root] { hold(root); });
    return app.exec();
}
