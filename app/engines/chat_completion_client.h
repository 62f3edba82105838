#pragma once

#include "core/app_config.h"
#include "engines/engine.h"

#include <QString>

#include <memory>
#include <optional>

namespace velkarion::engines {

// One streamed chat completion over HTTP, to a local llama-server or to an OpenAI-compatible
// service. Built afresh for every request; each call makes and closes its own HTTP client.
class ChatCompletionClient final : public Engine
{
public:
    ChatCompletionClient(QString chatUrl, QString probeUrl, QString model, QString apiKey,
                         bool localServer, qint64 maxTokens);

    const QString &chatUrl() const { return m_chatUrl; }
    const QString &probeUrl() const { return m_probeUrl; }
    const QString &model() const { return m_model; }
    const QString &apiKey() const { return m_apiKey; }
    bool localServer() const { return m_localServer; }
    qint64 maxTokens() const { return m_maxTokens; }

    // The request body, members in the order the servers expect.
    core::Json requestBody(const ChatPrompt &prompt) const;

    QCoro::Task<GenerationResult> complete(ChatPrompt prompt, CancelToken token,
                                           TextCallback onText) override;
    QCoro::Task<EngineAvailability> checkAvailability() override;

private:
    QString m_chatUrl;
    QString m_probeUrl;
    QString m_model;
    QString m_apiKey;
    bool m_localServer = false;
    qint64 m_maxTokens = 0;
};

// The engine for a lane: an HTTP client for llama_server and openai_compatible lanes (a local
// lane talks to 127.0.0.1 at the lane's port with `serverKey`), the system-model engine
// otherwise. A service lane's key is read from its environment variable now.
std::unique_ptr<Engine> clientFor(const core::Lane &lane, const core::AppConfig &config,
                                  const QString &serverKey);

// The error text of a failed HTTP exchange: "too_long" for a context-size error, else
// "HTTP <status>[: detail]", or the detail alone without a status.
QString httpErrorText(std::optional<int> status, const core::Json &detail);

// The detail carried by an error body (at most its first 8192 bytes are given).
core::Json errorBodyDetail(const QByteArray &body);

} // namespace velkarion::engines
