#pragma once

#include "core/json.h"
#include "engines/engine.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace velkarion::test {

// A running fake-llama-server on a free loopback port, with its script and request log in a
// temporary folder. The script can be rewritten between requests.
class FakeServer final
{
public:
    // `key`: the LLAMA_API_KEY the server demands; none means it accepts anyone.
    explicit FakeServer(const core::Json &script = core::Json::object(),
                        const std::optional<QString> &key = std::nullopt, int port = 0);
    ~FakeServer();

    int port() const { return m_port; }
    QString baseUrl() const;
    void setScript(const core::Json &script);
    // Every request the server received, oldest first.
    std::vector<core::Json> requests() const;

    static QString program();
    static QString scriptPathFor(const QTemporaryDir &dir);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

// One completion through the real chat client against a fake server at `baseUrl`: the lane
// engine tests give the workspace.
QCoro::Task<engines::GenerationResult> askFakeServer(QString baseUrl, engines::ChatPrompt prompt,
                                                     engines::CancelToken token,
                                                     engines::TextCallback onText);

} // namespace velkarion::test
