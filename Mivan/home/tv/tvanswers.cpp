#include "home/tv/androidpairing.h"
#include "home/tv/androidremote.h"
#include "home/tv/lgdriver.h"
#include "home/tv/protobuf.h"
#include "home/tv/rokudriver.h"
#include "home/tv/samsungdriver.h"
#include "home/tv/tvstream.h"
#include "home/tv/tvtransport.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

// The readers of what TVs send (XML text, JSON answers, protocol-buffers messages, frames,
// key parts) and the small value helpers they use, apart from the network code so that the
// fuzz target builds them alone.

namespace mivel::tv {

std::optional<QString> RokuDriver::element(const QString &text, const QString &name)
{
    const QString open = u'<' + name + u'>';
    const QString close = QStringLiteral("</") + name + u'>';
    const qsizetype a = text.indexOf(open);
    const qsizetype b = text.indexOf(close);
    if (a < 0 || b < 0 || b < a + open.size())
        return std::nullopt;
    return text.mid(a + open.size(), b - a - open.size());
}

bool RokuDriver::powerOn(const QString &deviceInfo)
{
    const auto mode = element(deviceInfo, QStringLiteral("power-mode"));
    return !mode || *mode == QLatin1String("PowerOn");
}

QList<RokuDriver::App> RokuDriver::apps(const QString &answer)
{
    QList<App> out;
    const QStringList pieces = answer.split(QStringLiteral("<app "));
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString &piece = pieces[i];
        const qsizetype idAt = piece.indexOf(QStringLiteral("id=\""));
        if (idAt < 0)
            continue;
        const qsizetype idEnd = piece.indexOf(u'"', idAt + 4);
        if (idEnd < 0)
            continue;
        const QString id = piece.mid(idAt + 4, idEnd - idAt - 4);
        const qsizetype gt = piece.indexOf(u'>');
        const qsizetype end = piece.indexOf(QStringLiteral("</app>"));
        if (gt < 0 || end < 0 || !id.startsWith(QLatin1String("tvinput.")))
            continue;
        if (end < gt + 1) // the first ">" is the end tag's own: no name
            continue;
        out.append({id, piece.mid(gt + 1, end - gt - 1)});
    }
    return out;
}

TVState LGDriver::stateFrom(const QList<Answer> &answers)
{
    TVState state;
    // An error answer says nothing about the TV: that part of the state stays unknown.
    const auto usable = [&](qsizetype i) { return i < answers.size() && !answers[i].error; };
    if (usable(0)) {
        const QJsonValue s = answers[0].payload.value(QLatin1String("state"));
        if (s.isString()) {
            const QString text = s.toString().toLower();
            state.on = text == QLatin1String("active") || text == QLatin1String("screen off")
                       || text == QLatin1String("screen saver");
        } else {
            state.on = true;
        }
    }
    if (usable(1)) {
        const QJsonObject a = answers[1].payload;
        const QJsonValue status = a.value(QLatin1String("volumeStatus"));
        const QJsonValue v = status.isObject() && status.toObject().contains(QLatin1String("volume"))
                                 ? status.toObject().value(QLatin1String("volume"))
                                 : a.value(QLatin1String("volume"));
        if (v.isDouble())
            state.volume = v.toDouble();
    }
    if (usable(2)) {
        const QJsonValue devices = answers[2].payload.value(QLatin1String("devices"));
        if (devices.isArray()) {
            QStringList labels;
            for (const QJsonValue &d : devices.toArray())
                if (d.toObject().value(QLatin1String("label")).isString())
                    labels << d.toObject().value(QLatin1String("label")).toString();
            state.inputs = labels;
        }
    }
    return state;
}

std::optional<double> SamsungDriver::currentVolume(const QByteArray &answer)
{
    const QString text = QString::fromUtf8(answer);
    const QString open = QStringLiteral("<CurrentVolume>"), close = QStringLiteral("</CurrentVolume>");
    const qsizetype a = text.indexOf(open), b = text.indexOf(close);
    if (a < 0 || b < 0 || b < a + open.size())
        return std::nullopt;
    bool ok = false;
    const double v = text.mid(a + open.size(), b - a - open.size()).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool SamsungDriver::powerOn(const QByteArray &deviceInfo)
{
    const QJsonObject o = messageObject(deviceInfo);
    const QJsonValue s = o.value(QLatin1String("device")).toObject().value(QLatin1String("PowerState"));
    return !(s.isString() && s.toString().toLower() == QLatin1String("standby"));
}

QJsonObject messageObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object();
}

QByteArray AndroidTVDriver::keyPress(std::uint64_t key)
{
    return pb::field(10, pb::field(1, key) + pb::field(2, std::uint64_t(3)));
}

std::optional<QByteArray> AndroidTVDriver::reply(const QByteArray &message, Reading &reading)
{
    const pb::Message m = pb::decode(message);
    if (m.contains(1)) {
        const QByteArray device = pb::field(3, std::uint64_t(1)) + pb::field(4, QByteArrayLiteral("1"))
                                  + pb::field(5, QByteArrayLiteral("atvremote")) + pb::field(6, QByteArrayLiteral("1.0.0"));
        return pb::field(1, pb::field(1, std::uint64_t(99)) + pb::field(2, device));
    }
    if (m.contains(2))
        return pb::field(2, pb::field(1, std::uint64_t(99)));
    if (const auto ping = pb::bytes(m, 8))
        return pb::field(9, pb::field(1, pb::number(pb::decode(*ping), 1).value_or(0)));
    if (const auto power = pb::bytes(m, 40)) {
        const auto on = pb::number(pb::decode(*power), 1);
        reading.on = on.has_value() && *on != 0;
    }
    if (const auto volume = pb::bytes(m, 50)) {
        const pb::Message v = pb::decode(*volume);
        const auto maximum = pb::number(v, 6);
        if (maximum && *maximum != 0) {
            reading.maximum = *maximum;
            reading.level = pb::number(v, 7).value_or(0);
            reading.volumeKnown = true;
        }
    }
    return std::nullopt;
}

std::optional<double> AndroidTVDriver::volumePercent(const Reading &reading)
{
    if (!reading.volumeKnown || reading.maximum == 0)
        return std::nullopt;
    const auto whole = roundedWhole(double(reading.level) / double(reading.maximum) * 100.0);
    return whole ? std::optional<double>(double(*whole)) : std::nullopt;
}

TVResult<TVChunk> TVStream::takeFrame(QByteArray &buffer)
{
    qsizetype pos = 0;
    const auto length = pb::readVarint(buffer.constData(), buffer.size(), pos);
    if (!length) {
        // Ten bytes that still say "more" never make a length: refused rather than waited on.
        if (buffer.size() >= 10)
            return std::unexpected(TVError::notAnswering());
        return TVChunk{};
    }
    if (*length > std::uint64_t(kMaxMessage))
        return std::unexpected(TVError::notAnswering());
    if (std::uint64_t(buffer.size() - pos) < *length)
        return TVChunk{};
    const QByteArray message = buffer.mid(pos, qsizetype(*length));
    buffer = buffer.mid(pos + qsizetype(*length));
    return TVChunk{message};
}

std::optional<qint64> roundedWhole(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = std::round(value); // halves away from zero
    if (r < -9.2e18 || r > 9.2e18)
        return std::nullopt;
    return qint64(r);
}

std::optional<QString> normalizedMAC(const QString &text)
{
    const QStringList pieces = text.toLower().split(u':', Qt::SkipEmptyParts);
    if (pieces.size() != 6)
        return std::nullopt;
    QStringList out;
    for (const QString &p : pieces) {
        if (p.size() > 2)
            return std::nullopt;
        bool ok = false;
        const uint v = p.toUInt(&ok, 16);
        if (!ok || v > 255 || p.startsWith(u'+') || p.startsWith(u'-'))
            return std::nullopt;
        out << QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0'));
    }
    return out.join(u':');
}

std::optional<QByteArray> magicPacket(const QString &mac)
{
    static const QRegularExpression separators(QStringLiteral("[:-]"));
    QByteArray bytes;
    for (const QString &p : mac.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint v = p.toUInt(&ok, 16);
        if (ok && v <= 255 && p.size() <= 2)
            bytes.append(char(v));
    }
    if (bytes.size() != 6)
        return std::nullopt;
    QByteArray packet(6, char(0xff));
    for (int i = 0; i < 16; ++i)
        packet.append(bytes);
    return packet;
}

namespace {

// A DER length at `pos`.
std::optional<qsizetype> derLength(const QByteArray &der, qsizetype &pos)
{
    if (pos >= der.size())
        return std::nullopt;
    const auto first = std::uint8_t(der[pos++]);
    if (first < 0x80)
        return qsizetype(first);
    const int n = first & 0x7f;
    if (n > 4 || der.size() - pos < n)
        return std::nullopt;
    quint64 length = 0;
    for (int i = 0; i < n; ++i)
        length = length << 8 | std::uint8_t(der[pos++]);
    return qsizetype(length);
}

std::optional<QByteArray> derInteger(const QByteArray &der, qsizetype &pos)
{
    if (pos >= der.size() || std::uint8_t(der[pos++]) != 0x02)
        return std::nullopt;
    const auto length = derLength(der, pos);
    if (!length || *length == 0 || der.size() - pos < *length) // an INTEGER has at least one byte
        return std::nullopt;
    QByteArray content = der.mid(pos, *length);
    pos += *length;
    while (content.size() > 1 && content[0] == '\0')
        content.remove(0, 1);
    return content;
}

} // namespace

std::optional<AndroidTVPairing::KeyParts> AndroidTVPairing::rsaPublicKeyParts(const QByteArray &der)
{
    qsizetype pos = 0;
    if (der.isEmpty() || std::uint8_t(der[pos++]) != 0x30 || !derLength(der, pos))
        return std::nullopt;
    const auto modulus = derInteger(der, pos);
    if (!modulus)
        return std::nullopt;
    const auto exponent = derInteger(der, pos);
    if (!exponent)
        return std::nullopt;
    return KeyParts{*modulus, *exponent};
}

std::optional<QByteArray> AndroidTVPairing::hexBytes(const QString &text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); i += 2) {
        bool ok = false;
        const QString pair = text.mid(i, 2);
        const uint v = pair.toUInt(&ok, 16);
        if (!ok || pair.startsWith(u'+') || pair.startsWith(u'-') || pair.contains(u' '))
            return std::nullopt;
        out.append(char(v));
    }
    return out;
}

QByteArray AndroidTVPairing::pairingMessage(const QByteArray &payload)
{
    return pb::field(1, std::uint64_t(2)) + pb::field(2, std::uint64_t(200)) + payload;
}

TVResult<QByteArray> AndroidTVPairing::secret(const KeyParts &client, const KeyParts &server, const QString &typed)
{
    QString code = typed;
    while (!code.isEmpty() && (code.front() == u' ' || code.front() == u'\t'))
        code.remove(0, 1);
    while (!code.isEmpty() && (code.back() == u' ' || code.back() == u'\t'))
        code.chop(1);
    code = code.toUpper();
    const auto bytes = code.size() == 6 ? hexBytes(code) : std::nullopt;
    if (!bytes || bytes->size() != 3)
        return std::unexpected(TVError::badCode());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(client.modulus);
    hash.addData(client.exponent);
    hash.addData(server.modulus);
    hash.addData(server.exponent);
    hash.addData(bytes->mid(1, 2));
    const QByteArray digest = hash.result();
    if (digest[0] != (*bytes)[0])
        return std::unexpected(TVError::badCode());
    return digest;
}


} // namespace mivel::tv
