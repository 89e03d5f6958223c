#include "trips/visalookup.h"

#include "agent/engines/backgroundai.h"
#include "agent/engines/engine.h"
#include "app/environment.h"

#include <QTimer>

namespace mivel::VisaCheck {

QCoro::Task<std::optional<QString>> lookUp(QString prompt, std::shared_ptr<RunHandle> stop)
{
    if (stop && stop->isCancelled())
        co_return std::nullopt;
    const auto chosen = BackgroundAI::chosenEngine(EngineSettings::Workload::Full);
    if (!chosen || !chosen->engine)
        co_return std::nullopt;
    const EnginePtr engine = chosen->engine;
    const auto handle = RunHandle::make();
    // a stop from outside ends this lookup too (at once when it came already)
    if (stop)
        stop->addCancelAction([weak = std::weak_ptr<RunHandle>(handle)] {
            if (const auto h = weak.lock())
                h->cancel();
        });
    // The whole lookup, the health check included, ends within the limit.
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(kLookupLimit),
                       [weak = std::weak_ptr<RunHandle>(handle)] {
                           if (const auto h = weak.lock())
                               h->cancel();
                       });
    const EngineHealth health = co_await engine->health(handle);
    if (!health.ready || handle->isCancelled())
        co_return std::nullopt;
    EngineRequest request;
    request.prompt = prompt;
    request.systemPrompt = QString::fromLatin1(kLookupInstruction);
    request.model = chosen->model;
    request.effort = QStringLiteral("low");
    request.allowWeb = true;
    request.allowFileReading = false;
    request.allowComputer = false;
    QString reply;
    EngineStream stream = engine->stream(std::move(request), handle);
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
        if (handle->isCancelled())
            co_return std::nullopt;
        const EngineResult &item = *it;
        if (!item)
            co_return std::nullopt;
        if (const auto *text = item->as<EngineEvent::Text>())
            reply += text->text;
    }
    if (handle->isCancelled() || reply.isEmpty())
        co_return std::nullopt;
    co_return reply;
}

Ask defaultAsk(std::shared_ptr<RunHandle> stop)
{
    if (isTestRun())
        return [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    return [stop](QString prompt) { return lookUp(std::move(prompt), stop); };
}

} // namespace mivel::VisaCheck
