#pragma once

#include "agent/engines/engine.h"
#include "agent/engines/openaicompatibleengine.h"

#include <QStringList>

namespace mivel {

// The Ollama server's own address from the engine's base: the "/v1" path segment the factory
// appended is removed from the end (only there, so "/v1beta" or "/proxy/v1x" stay as written).
[[nodiscard]] QString ollamaServerRoot(const QString &baseURL);

// The address of the model list for the "engine.ollamaURL" setting: the setting without
// leading and trailing "/", followed by "/api/tags".
[[nodiscard]] QString ollamaTagsURL(const QString &ollamaURL);

// The body of a native, tool-less, non-streamed chat for a lean request.
[[nodiscard]] QJsonObject ollamaChatBody(const EngineRequest &request, const QString &model);

// A lean turn without images on the Ollama kind: one "/api/chat" request, then `text` with the
// answer (also when empty) and `finished`. No session, no stored conversation, no tools.
[[nodiscard]] EngineStream ollamaChat(OpenAICompatibleEngine::Config config, EngineRequest request, QString model,
                                      std::shared_ptr<RunHandle> handle);

// Whether the Ollama server answers "/api/tags" and a model is configured. A cancel of `handle`
// ends the request (the answer is then "Ollama isn't running").
[[nodiscard]] QCoro::Task<EngineHealth> ollamaHealth(OpenAICompatibleEngine::Config config,
                                                     std::shared_ptr<RunHandle> handle = nullptr);

// The names of the installed models, in the server's order; empty on any failure or a stop.
[[nodiscard]] QCoro::Task<QStringList> ollamaModels(QNetworkAccessManager *session, QString ollamaURL,
                                                    std::chrono::milliseconds timeout = std::chrono::seconds(60),
                                                    std::shared_ptr<StopSource> stop = nullptr);

// The names in an "/api/tags" answer; none when the body is not a JSON object.
[[nodiscard]] std::optional<QStringList> installedModelNames(const QByteArray &body);

} // namespace mivel
