// fuzz-sources: home/localanswers.cpp home/localerror.cpp home/homedevice.cpp agent/tools/toolarguments.cpp app/jsoncodec.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=16384
//
// libFuzzer target for what the home's devices answer, read by the local drivers: the first
// byte picks the reader (0 Hue bridge, 1 Shelly, 2 WLED, 3 Nanoleaf, 4 Elgato, 5 a tool call's
// change, 6 "home-devices.json"), the rest is the answer's body. Nothing read may crash; every device read has its
// connection's id, a finite level from 0 to 1 when it has one, and writes to JSON and reads
// back the same; a change the readers accept is one the device's answer confirmed.
#include "home/homestore.h"
#include "home/localanswers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace mivel;
namespace la = mivel::localanswers;

namespace {

void check(const HomeDevice &device)
{
    if (!device.id.startsWith(QLatin1String("local:c:")) || device.backend != QLatin1String("local"))
        std::abort();
    if (device.state && device.state->level && !std::isfinite(*device.state->level))
        std::abort();
    auto encoded = json::encode(device);
    if (!encoded)
        std::abort();
    auto back = json::decode<HomeDevice>(*encoded);
    if (!back || !(*back == device))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QJsonValue answer = la::decode(body);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1766000000, Qt::UTC);
    const QString c = QStringLiteral("c");
    switch (data[0] % 7) {
    case 0: {
        if (const std::optional<QString> user = la::hueUserName(answer); user && (user->contains(u'/') || user->isEmpty()))
            std::abort();
        // The same body as the lights and as the groups.
        for (const HomeDevice &device : la::hueLights(c, answer, answer, now))
            check(device);
        if (la::hueChangeAnswer(answer)) {
            if (!answer.isArray() || answer.toArray().isEmpty())
                std::abort();
            for (const QJsonValue &item : answer.toArray())
                if (item.toObject().contains(QStringLiteral("error")))
                    std::abort();
        }
        break;
    }
    case 1: {
        const auto info = la::shellyInfo(answer);
        const int generation = info ? info->generation : 1;
        (void)la::shellyState(generation, answer);
        for (bool wanted : {true, false})
            if (la::shellyChangeAnswer(generation, wanted, answer) && generation < 2
                && answer.toObject().value(QStringLiteral("ison")) != QJsonValue(wanted))
                std::abort();
        break;
    }
    case 2:
        check(la::wledDevice(c, answer, now));
        if (la::wledChangeAnswer(answer) && answer.toObject().value(QStringLiteral("success")) != QJsonValue(true))
            std::abort();
        break;
    case 3:
        check(la::nanoleafDevice(c, answer, now));
        if (const std::optional<QString> token = la::nanoleafToken(answer); token && token->contains(u'/'))
            std::abort();
        (void)la::nanoleafChangeAnswer(answer);
        break;
    case 4:
        check(la::elgatoDevice(c, answer, answer, now));
        check(la::elgatoDevice(c, answer, std::nullopt, now));
        (void)la::elgatoChangeAnswer(answer, 1, 70);
        (void)la::elgatoChangeAnswer(answer, 0, std::nullopt);
        break;
    case 5: {
        const auto change = HomeChange::fromArguments(answer.toObject());
        if (change) {
            if (change->kind == HomeChange::Kind::Level && !(change->number >= 0 && change->number <= 1))
                std::abort();
            if (change->kind == HomeChange::Kind::TargetTemp && !(change->number >= 10 && change->number <= 32))
                std::abort();
            if (change->kind == HomeChange::Kind::Volume && !(change->number >= 0 && change->number <= 100))
                std::abort();
            (void)change->summary();
        } else if (change.error().message.isEmpty()) {
            std::abort();
        }
        break;
    }
    case 6: {
        // The device file: every record is kept, read or not, and what is written reads the same.
        const auto saved = json::decode<HomeSaved>(body);
        if (!saved)
            break;
        if (answer.toObject().value(QStringLiteral("devices")).toArray().size() != saved->devices.size() + saved->unknown.size())
            std::abort();
        auto written = json::encode(*saved);
        if (!written)
            std::abort();
        auto again = json::decode<HomeSaved>(*written);
        if (!again || again->devices != saved->devices || again->unknown.size() != saved->unknown.size())
            std::abort();
        break;
    }
    }
    return 0;
}
