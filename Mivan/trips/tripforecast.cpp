#include "trips/tripforecast.h"

#include "app/httpexchange.h"

#include <QNetworkAccessManager>
#include <QPointer>

namespace mivel {

TripAutopilot::ForecastFetch networkForecastFetch(QNetworkAccessManager *network)
{
    QPointer<QNetworkAccessManager> guarded(network);
    return [guarded](QUrl url) -> QCoro::Task<std::optional<QByteArray>> {
        if (!guarded || url.scheme() != QLatin1String("https") || url.host().isEmpty())
            co_return std::nullopt;
        HttpRequest request;
        request.url = url;
        request.deadline = std::chrono::seconds(15);
        request.inactivity = std::chrono::seconds(10);
        request.maxBody = 256 * 1024;
        request.redirects = HttpRequest::Redirects::HttpsOnly;
        request.headers = {{"Accept", "application/json"}};
        const auto answer = co_await httpFetch(guarded.data(), std::move(request));
        if (!answer || answer->status != 200)
            co_return std::nullopt;
        co_return answer->body;
    };
}

} // namespace mivel
