#include "fake_server.h"

#include "engines/chat_completion_client.h"
#include "engines/server_supervisor.h"
#include "test_support.h"

#include <QFile>

#include <stdexcept>

namespace velkarion::test {

QString FakeServer::program() { return qEnvironmentVariable("FAKE_LLAMA_SERVER"); }

FakeServer::FakeServer(const core::Json &script, const std::optional<QString> &key, int port)
    : m_port(port ? port : engines::freePort())
{
    writeFile(m_dir.filePath(QStringLiteral("model.gguf")), "GGUF");
    setScript(script);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FAKE_LLAMA_SCRIPT"), m_dir.filePath(QStringLiteral("script.json")));
    env.insert(QStringLiteral("FAKE_LLAMA_LOG"), m_dir.filePath(QStringLiteral("requests.log")));
    if (key)
        env.insert(QStringLiteral("LLAMA_API_KEY"), *key);
    else
        env.remove(QStringLiteral("LLAMA_API_KEY"));
    m_process.setProcessEnvironment(env);
    m_process.start(program(), {QStringLiteral("-m"), m_dir.filePath(QStringLiteral("model.gguf")),
                                QStringLiteral("--port"), QString::number(m_port)});
    // The server says so once it listens.
    while (m_process.waitForReadyRead(10000)) {
        if (m_process.readAll().contains("server listening"))
            return;
    }
    throw std::runtime_error("fake-llama-server did not start");
}

FakeServer::~FakeServer()
{
    m_process.kill();
    m_process.waitForFinished();
}

QString FakeServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

void FakeServer::setScript(const core::Json &script)
{
    writeFile(m_dir.filePath(QStringLiteral("script.json")), core::encodeJsonFile(script));
}

QCoro::Task<engines::GenerationResult> askFakeServer(QString baseUrl, engines::ChatPrompt prompt,
                                                     engines::CancelToken token,
                                                     engines::TextCallback onText)
{
    engines::ChatCompletionClient client(baseUrl + QStringLiteral("/v1/chat/completions"),
                                         baseUrl + QStringLiteral("/health"), QString(), QString(), true, 256);
    const engines::GenerationResult result =
        co_await client.complete(std::move(prompt), std::move(token), std::move(onText));
    co_return result;
}

std::vector<core::Json> FakeServer::requests() const
{
    std::vector<core::Json> entries;
    QFile log(m_dir.filePath(QStringLiteral("requests.log")));
    if (!log.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray &line : log.readAll().split('\n'))
        if (auto entry = core::decodeJson(line))
            entries.push_back(std::move(*entry));
    return entries;
}

} // namespace velkarion::test
