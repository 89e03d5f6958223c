#pragma once

#include "agent/engines/engine.h"
#include "agent/engines/keychain.h"
#include "agent/engines/toolhost.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include <chrono>

namespace mivel {

// The engine that talks the streamed chat-completions protocol: the OpenAI API, Gemini's
// OpenAI-compatible endpoint and a local Ollama server. A turn sends the system prompt, the
// stored conversation and the new message, streams the reply, runs the tool calls the model asks
// for and sends their results back, until the model stops or 25 requests were made. The Ollama
// kind answers lean requests through Ollama's own "/api/chat" and checks its health on
// "/api/tags" (ollama.h).
class OpenAICompatibleEngine : public Engine
{
public:
    struct Config {
        QString id;      // "openai", "gemini" or "ollama"
        QString name;    // "OpenAI", "Gemini" or "Ollama"
        QString baseURL; // without a trailing slash; requests go to baseURL + "/chat/completions"
        std::optional<ApiKeySource> key; // none for the Ollama kind
        QList<EngineModel> models;       // one pair: the configured model (its id may be empty)
        QPointer<QNetworkAccessManager> session;
        std::shared_ptr<ToolHost> tools;
        std::chrono::milliseconds inactivityTimeout = std::chrono::seconds(300);
    };

    static constexpr int kMaxRequestsPerTurn = 25;
    static constexpr qsizetype kOllamaToolLimit = 18;

    explicit OpenAICompatibleEngine(Config config);

    [[nodiscard]] QString id() const override { return m_config.id; }
    [[nodiscard]] QString name() const override { return m_config.name; }
    [[nodiscard]] QList<EngineModel> models() const override { return m_config.models; }
    [[nodiscard]] bool readsWithoutTools() const override { return true; }
    [[nodiscard]] QCoro::Task<EngineHealth> health(std::shared_ptr<RunHandle> = nullptr) const override;
    [[nodiscard]] EngineStream stream(EngineRequest request, std::shared_ptr<RunHandle> handle) const override;

    [[nodiscard]] const Config &config() const { return m_config; }
    [[nodiscard]] bool isOllama() const { return m_config.id == QLatin1String("ollama"); }

private:
    Config m_config;
};

} // namespace mivel
