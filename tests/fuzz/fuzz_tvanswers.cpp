// fuzz-sources: home/tv/tvanswers.cpp home/tv/protobuf.cpp
// fuzz-packages: Qt6Core Qt6Network
// fuzz-options: -max_len=16384
//
// libFuzzer target for what TVs send, the first byte choosing the reader: 0 protocol-buffers
// messages and stream frames of an Android TV (and an RSA key's DER), 1 a Roku's XML answers,
// 2 a webOS answer, 3 a Samsung device-information or SOAP answer, 4 a hardware address.
// Nothing read may crash or hang; every result keeps its promises (frames no longer than the
// buffer, inputs with "tvinput." ids, finite volumes, addresses in their one form).
#include "home/tv/androidpairing.h"
#include "home/tv/androidremote.h"
#include "home/tv/lgdriver.h"
#include "home/tv/protobuf.h"
#include "home/tv/rokudriver.h"
#include "home/tv/samsungdriver.h"
#include "home/tv/tvstream.h"
#include "home/tv/tvtransport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace mivel::tv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 5) {
    case 0: {
        const pb::Message m = pb::decode(rest);
        for (const auto &[number, value] : m) {
            if (number < 0)
                std::abort();
            if (const auto *bytes = std::get_if<QByteArray>(&value); bytes && bytes->size() > rest.size())
                std::abort();
        }
        AndroidTVDriver::Reading reading;
        (void)AndroidTVDriver::reply(rest, reading);
        if (reading.volumeKnown && reading.maximum == 0)
            std::abort();
        if (const auto percent = AndroidTVDriver::volumePercent(reading); percent && !std::isfinite(*percent))
            std::abort();
        QByteArray buffer = rest;
        for (int i = 0; i < 1000; ++i) {
            const qsizetype before = buffer.size();
            const auto frame = TVStream::takeFrame(buffer);
            if (!frame || !frame->bytes)
                break;
            if (frame->bytes->size() > TVStream::kMaxMessage || buffer.size() >= before)
                std::abort();
        }
        if (const auto parts = AndroidTVPairing::rsaPublicKeyParts(rest); parts && (parts->modulus.isEmpty() || parts->exponent.isEmpty()))
            std::abort();
        break;
    }
    case 1: {
        const QString text = QString::fromUtf8(rest);
        for (const RokuDriver::App &app : RokuDriver::apps(text))
            if (!app.id.startsWith(QLatin1String("tvinput.")))
                std::abort();
        (void)RokuDriver::powerOn(text);
        (void)RokuDriver::element(text, QStringLiteral("user-device-name"));
        break;
    }
    case 2: {
        const QJsonObject answer = messageObject(rest);
        const TVState state = LGDriver::stateFrom({{answer, false}, {answer, false}, {answer, false}});
        if (!state.on || (state.volume && !std::isfinite(*state.volume)))
            std::abort();
        break;
    }
    case 3: {
        (void)SamsungDriver::powerOn(rest);
        if (const auto v = SamsungDriver::currentVolume(rest); v && !std::isfinite(*v))
            std::abort();
        break;
    }
    default: {
        const QString text = QString::fromUtf8(rest);
        if (const auto mac = normalizedMAC(text)) {
            if (mac->size() != 17 || normalizedMAC(*mac) != mac || !magicPacket(*mac))
                std::abort();
        }
        if (const auto packet = magicPacket(text); packet && packet->size() != 102)
            std::abort();
        break;
    }
    }
    return 0;
}
