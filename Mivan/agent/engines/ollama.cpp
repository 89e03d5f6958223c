#include "agent/engines/ollama.h"

#include "agent/engines/apierrors.h"
#include "agent/engines/enginetext.h"
#include "agent/engines/runhandle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace mivel {

namespace {

// Error bodies and answers are read up to this size; a local model's answer is far smaller.
constexpr qsizetype kMaxOllamaBody = 16 * 1024 * 1024;

// A read of the local server: never redirected, ended when it goes quiet for `inactivity`.
HttpRequest ollamaRead(const QUrl &url, std::chrono::milliseconds inactivity)
{
    HttpRequest request;
    request.url = url;
    request.deadline = std::chrono::milliseconds::zero();
    request.inactivity = inactivity;
    request.maxBody = kMaxOllamaBody;
    return request;
}

bool isUsableUrl(const QUrl &url)
{
    return url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty();
}

const QString kNotRunningFix = QStringLiteral("Install Ollama from https://ollama.com and run a model, e.g. “ollama pull llama3.2”.");

} // namespace

QString ollamaServerRoot(const QString &baseURL)
{
    if (baseURL.endsWith(QLatin1String("/v1")))
        return baseURL.chopped(3);
    return baseURL;
}

QString ollamaTagsURL(const QString &ollamaURL)
{
    return trimmedOf(ollamaURL, u"/") + QStringLiteral("/api/tags");
}

QJsonObject ollamaChatBody(const EngineRequest &request, const QString &model)
{
    return QJsonObject{
        {QStringLiteral("model"), model},
        {QStringLiteral("stream"), false},
        {QStringLiteral("think"), false},
        {QStringLiteral("options"), QJsonObject{{QStringLiteral("num_ctx"), 32768}}},
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), request.systemPrompt}},
                    QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), request.prompt}}}},
    };
}

EngineStream ollamaChat(OpenAICompatibleEngine::Config config, EngineRequest request, QString model,
                        std::shared_ptr<RunHandle> handle)
{
    EngineResult item; // built before each co_yield, see anthropicTurn
    const QUrl url(ollamaServerRoot(config.baseURL) + QStringLiteral("/api/chat"));
    if (!isUsableUrl(url)) {
        item = std::unexpected(EngineFailure::unlessCancelled(
            *handle, EngineFailure::failed(QStringLiteral("The Ollama address in Mivel's settings isn't a valid web address."))));
        co_yield item;
        co_return;
    }
    HttpRequest http = apiRequest(url, QJsonDocument(ollamaChatBody(request, model)).toJson(QJsonDocument::Compact),
                                  config.inactivityTimeout); // never an Authorization header
    http.maxBody = kMaxOllamaBody;
    auto fetch = httpExchange(config.session, std::move(http), handle);
    auto it = co_await fetch.begin();
    if (it == fetch.end() || !*it) {
        EngineFailure failure = EngineFailure::failed(QStringLiteral("Ollama gave no answer."));
        if (it != fetch.end())
            failure = namedUnreachable(QStringLiteral("Ollama"), ollamaServerRoot(config.baseURL), engineFailure((*it).error()));
        item = std::unexpected(EngineFailure::unlessCancelled(*handle, failure));
        co_yield item;
        co_return;
    }
    const HttpAnswer answer = std::move(**it);
    if (answer.status && !answer.isSuccess()) {
        // This path does not tell a refused key or a rate limit apart.
        item = std::unexpected(EngineFailure::unlessCancelled(
            *handle, EngineFailure::failed(apiFailureText(answer.status, QString::fromUtf8(answer.body)))));
        co_yield item;
        co_return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body);
    const QString text = doc.object().value(QLatin1String("message")).toObject().value(QLatin1String("content")).toString();
    item = EngineEvent::text(text);
    co_yield item;
    item = EngineEvent::finished(model, false);
    co_yield item;
}

std::optional<QStringList> installedModelNames(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return std::nullopt;
    QStringList names;
    for (const QJsonValue &model : doc.object().value(QLatin1String("models")).toArray()) {
        const QJsonValue name = model.toObject().value(QLatin1String("name"));
        if (name.isString())
            names.append(name.toString());
    }
    return names;
}

QCoro::Task<EngineHealth> ollamaHealth(OpenAICompatibleEngine::Config config, std::shared_ptr<RunHandle> handle)
{
    const EngineHealth notRunning{false, QStringLiteral("Ollama isn't running"), kNotRunningFix};
    const QUrl url(ollamaServerRoot(config.baseURL) + QStringLiteral("/api/tags"));
    if (!isUsableUrl(url))
        co_return notRunning;
    // The status is not examined: any JSON object answering counts as a running server.
    HttpRequest read = ollamaRead(url, std::chrono::seconds(60));
    const auto answer = co_await httpFetch(config.session, std::move(read), std::move(handle));
    if (!answer) {
        // Named with the address it was tried at, so a wrong address is plain to see.
        const EngineFailure named = namedUnreachable(QStringLiteral("Ollama"), ollamaServerRoot(config.baseURL), engineFailure(answer.error()));
        if (named.kind == EngineFailure::Kind::Offline)
            co_return EngineHealth{false, QStringLiteral("Ollama isn't reachable"),
                                   named.message + QStringLiteral(" Start it with \u201Collama serve\u201D, or install it from https://ollama.com.")};
        co_return notRunning;
    }
    const std::optional<QStringList> installed = installedModelNames(answer->body);
    if (!installed)
        co_return notRunning;
    if (!config.models.isEmpty() && !config.models.first().id.isEmpty())
        co_return EngineHealth{true, QStringLiteral("Ollama · ") + config.models.first().id, std::nullopt};
    co_return EngineHealth{false, QStringLiteral("Pick an Ollama model"), QStringLiteral("Installed: ") + installed->join(QStringLiteral(", "))};
}

QCoro::Task<QStringList> ollamaModels(QNetworkAccessManager *session, QString ollamaURL, std::chrono::milliseconds timeout,
                                      std::shared_ptr<StopSource> stop)
{
    const QUrl url(ollamaTagsURL(ollamaURL));
    if (!isUsableUrl(url))
        co_return QStringList{};
    HttpRequest read = ollamaRead(url, timeout);
    const auto answer = co_await httpFetch(session, std::move(read), std::move(stop));
    if (!answer)
        co_return QStringList{};
    co_return installedModelNames(answer->body).value_or(QStringList{});
}

} // namespace mivel
