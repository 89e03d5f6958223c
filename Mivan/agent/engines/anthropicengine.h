#pragma once

#include "agent/engines/engine.h"
#include "agent/engines/keychain.h"
#include "agent/engines/toolhost.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <chrono>

namespace mivel {

// The engine that reaches the hosted Anthropic Messages API with the user's own key. One turn
// sends the conversation with the tools the request allows, streams the answer, runs the tools
// the model calls inside the app and asks again, until the model stops or 25 requests were
// made. Conversations are stored by session id, so `resume` continues one.
class AnthropicEngine : public Engine
{
public:
    struct Config {
        QString id = QStringLiteral("anthropic");
        QString name = QStringLiteral("Claude API");
        QList<EngineModel> models;
        ApiKeySource key;                        // account "anthropic"
        QUrl endpoint;                           // the API base followed by "/v1/messages"
        QPointer<QNetworkAccessManager> session; // requests run on its thread
        std::shared_ptr<ToolHost> tools;
        std::chrono::milliseconds inactivityTimeout = std::chrono::seconds(60);
    };

    static constexpr int kMaxRequestsPerTurn = 25;
    static constexpr int kMaxTokens = 8000;

    explicit AnthropicEngine(Config config);

    [[nodiscard]] QString id() const override { return m_config.id; }
    [[nodiscard]] QString name() const override { return m_config.name; }
    [[nodiscard]] QList<EngineModel> models() const override { return m_config.models; }
    [[nodiscard]] bool readsWithoutTools() const override { return true; }
    [[nodiscard]] QCoro::Task<EngineHealth> health(std::shared_ptr<RunHandle> = nullptr) const override;
    [[nodiscard]] EngineStream stream(EngineRequest request, std::shared_ptr<RunHandle> handle) const override;

    [[nodiscard]] const Config &config() const { return m_config; }

private:
    Config m_config;
};

} // namespace mivel
