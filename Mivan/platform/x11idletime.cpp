#include "platform/x11idletime.h"

#include <xcb/screensaver.h>

#include <cstdlib>

namespace mivel {

std::unique_ptr<X11IdleTime> X11IdleTime::open(const QByteArray &display)
{
    auto connection = X11Connection::open(display);
    if (!connection)
        return nullptr;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection->get(), &xcb_screensaver_id);
    if (!extension || !extension->present)
        return nullptr;
    return std::unique_ptr<X11IdleTime>(new X11IdleTime(std::move(connection)));
}

X11IdleTime::X11IdleTime(std::unique_ptr<X11Connection> connection)
    : m_x(std::move(connection))
{
}

std::optional<double> X11IdleTime::secondsNow()
{
    if (m_x->hasError())
        return std::nullopt;
    const auto cookie = xcb_screensaver_query_info(m_x->get(), m_x->root());
    xcb_screensaver_query_info_reply_t *reply = xcb_screensaver_query_info_reply(m_x->get(), cookie, nullptr);
    if (!reply)
        return std::nullopt;
    const double seconds = double(reply->ms_since_user_input) / 1000.0;
    std::free(reply);
    return seconds;
}

QCoro::Task<std::optional<double>> X11IdleTime::secondsSinceInput()
{
    co_return secondsNow();
}

} // namespace mivel
