#include "phone/linkjson.h"

#include <QRandomGenerator>

#include <array>
#include <cstring>
#include <limits>

namespace mivel::phone {

QDateTime Instant::toDateTime() const
{
    const double ms = seconds * 1000.0;
    if (!std::isfinite(ms) || std::fabs(ms) > 8.64e15)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)), Qt::UTC);
}

bool isIdentifierText(const QString &text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < 36; ++i) {
        const QChar c = text.at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

} // namespace mivel::phone

namespace mivel::phone {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr quint8 kNot = 0xff;

constexpr std::array<quint8, 256> decodingTable()
{
    std::array<quint8, 256> t{};
    for (auto &v : t)
        v = kNot;
    for (int i = 0; i < 64; ++i)
        t[quint8(kAlphabet[i])] = quint8(i);
    return t;
}
constexpr std::array<quint8, 256> kValue = decodingTable();

// A placeholder's first character: a control character, which the JSON writer escapes and no
// Base64 text holds.
constexpr char16_t kMark = 0x0001;

QByteArray freshToken()
{
    // Unpredictable to a peer, so none of its texts can name a placeholder; no secret.
    const quint64 draw = QRandomGenerator::system()->generate64();
    return QByteArray::number(draw, 16).rightJustified(16, '0');
}

thread_local bulk::Writing *t_writing = nullptr;
thread_local bulk::Reading *t_reading = nullptr;

} // namespace

QByteArray base64Text(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    QByteArray out(((n + 2) / 3) * 4, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const quint8 *>(bytes.data());
    char *o = out.data();
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    if (n - i == 1) {
        const quint32 v = quint32(in[i]) << 16;
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = '=';
        *o++ = '=';
    } else if (n - i == 2) {
        const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8);
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = '=';
    }
    return out;
}

std::optional<QByteArray> base64Bytes(QByteArrayView text)
{
    const qsizetype n = text.size();
    if (n % 4 != 0)
        return std::nullopt;
    if (n == 0)
        return QByteArray();
    const auto *in = reinterpret_cast<const quint8 *>(text.data());
    const qsizetype padding = in[n - 1] == '=' ? (in[n - 2] == '=' ? 2 : 1) : 0;
    QByteArray out(n / 4 * 3 - padding, Qt::Uninitialized);
    auto *o = reinterpret_cast<quint8 *>(out.data());
    const qsizetype whole = padding ? n - 4 : n;
    for (qsizetype i = 0; i < whole; i += 4) {
        const quint8 a = kValue[in[i]], b = kValue[in[i + 1]], c = kValue[in[i + 2]], d = kValue[in[i + 3]];
        if (((a | b | c | d) & 0xc0) != 0) // a value of 64 or more is no Base64 digit
            return std::nullopt;
        const quint32 v = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6) | d;
        *o++ = quint8(v >> 16);
        *o++ = quint8(v >> 8);
        *o++ = quint8(v);
    }
    if (padding) {
        const qsizetype i = n - 4;
        const quint8 a = kValue[in[i]], b = kValue[in[i + 1]];
        const quint8 c = padding == 1 ? kValue[in[i + 2]] : 0;
        if (a == kNot || b == kNot || c == kNot)
            return std::nullopt;
        // The bits after the last byte are zero in the one text that encodes these bytes.
        if (padding == 2 ? (b & 0xf) != 0 : (c & 0x3) != 0)
            return std::nullopt;
        const quint32 v = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6);
        *o++ = quint8(v >> 16);
        if (padding == 1)
            *o++ = quint8(v >> 8);
    }
    return out;
}

namespace bulk {

Writing::Writing()
    : m_outer(t_writing)
{
    t_writing = this;
}

Writing::~Writing()
{
    t_writing = m_outer;
}

Writing *Writing::current()
{
    return t_writing;
}

QString Writing::keep(const QByteArray &bytes)
{
    if (m_token.isEmpty())
        m_token = freshToken();
    m_kept.append(bytes);
    return QChar(kMark) + QString::fromLatin1(m_token) + QLatin1Char(':') + QString::number(m_kept.size() - 1)
           + QLatin1Char(';');
}

QByteArray Writing::finish(const QByteArray &json)
{
    if (m_kept.isEmpty())
        return json;
    // The writer escapes the mark as \u0001.
    const QByteArray head = QByteArrayLiteral("\"\\u0001") + m_token + ':';
    qsizetype total = json.size();
    for (const QByteArray &b : std::as_const(m_kept))
        total += (b.size() + 2) / 3 * 4;
    QByteArray out;
    out.reserve(total);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = json.indexOf(head, from);
        if (at < 0)
            break;
        const qsizetype end = json.indexOf(";\"", at + head.size());
        bool ok = false;
        const qsizetype index = end < 0 ? -1 : json.mid(at + head.size(), end - at - head.size()).toLongLong(&ok);
        if (!ok || index < 0 || index >= m_kept.size())
            break; // not ours: can't be, as only this scope knows the token
        out.append(QByteArrayView(json).sliced(from, at - from)).append('"');
        out.append(base64Text(m_kept.at(index))).append('"');
        from = end + 2;
    }
    out.append(QByteArrayView(json).sliced(from));
    return out;
}

Reading::Reading(const QByteArray &json)
    : m_outer(t_reading)
{
    t_reading = this;
    // Copies the text with each long string that holds no escape swapped for a placeholder;
    // without one, the text is shared, not copied.
    const char *data = json.constData();
    const qsizetype n = json.size();
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < n) {
        const char *quote = static_cast<const char *>(std::memchr(data + i, '"', size_t(n - i)));
        if (!quote)
            break;
        const qsizetype open = quote - data;
        // The string's end: the next quote that no backslash escapes.
        qsizetype j = open + 1;
        bool escaped = false;
        qsizetype close = -1;
        while (j < n) {
            const char *q = static_cast<const char *>(std::memchr(data + j, '"', size_t(n - j)));
            if (!q)
                break;
            const qsizetype at = q - data;
            if (std::memchr(data + j, '\\', size_t(at - j))) {
                // An escape inside: walk this stretch by hand.
                escaped = true;
                qsizetype k = j;
                while (k < at) {
                    if (data[k] == '\\')
                        k += 2;
                    else
                        ++k;
                }
                if (k > at) { // the quote is escaped
                    j = at + 1;
                    continue;
                }
            }
            close = at;
            break;
        }
        if (close < 0)
            break;
        const qsizetype length = close - open - 1;
        if (!escaped && length >= (kSmallest + 2) / 3 * 4) {
            if (m_token.isEmpty()) {
                m_token = freshToken();
                m_text.reserve(n / 8 + 64);
            }
            m_text.append(QByteArrayView(data + copied, open - copied));
            m_text.append("\"\\u0001").append(m_token).append(':').append(QByteArray::number(m_strings.size())).append(";\"");
            m_strings.append(QByteArrayView(data + open + 1, length));
            m_taken.append(false);
            copied = close + 1;
        }
        i = close + 1;
    }
    if (m_strings.isEmpty())
        m_text = json;
    else
        m_text.append(QByteArrayView(data + copied, n - copied));
}

Reading::~Reading()
{
    end();
}

void Reading::end()
{
    if (!m_active)
        return;
    m_active = false;
    t_reading = m_outer;
}

Reading *Reading::current()
{
    return t_reading;
}

std::optional<QByteArrayView> Reading::take(const QString &placeholder)
{
    if (!m_active || m_strings.isEmpty() || placeholder.size() < m_token.size() + 3 || placeholder.at(0) != QChar(kMark))
        return std::nullopt;
    if (QStringView(placeholder).sliced(1, m_token.size()) != QLatin1String(m_token) || placeholder.at(m_token.size() + 1) != u':'
        || !placeholder.endsWith(u';'))
        return std::nullopt;
    bool ok = false;
    const qsizetype index = QStringView(placeholder).sliced(m_token.size() + 2, placeholder.size() - m_token.size() - 3).toLongLong(&ok);
    if (!ok || index < 0 || index >= m_strings.size())
        return std::nullopt;
    if (!m_taken.at(index)) {
        m_taken[index] = true;
        ++m_used;
    }
    return m_strings.at(index);
}

} // namespace bulk

} // namespace mivel::phone

namespace mivel::json {

Result<phone::Bytes> Codec<phone::Bytes>::decode(const QJsonValue &v, const Options &)
{
    if (!v.isString())
        return std::unexpected(QStringLiteral("expected base64 text"));
    const QString text = v.toString();
    if (phone::bulk::Reading *reading = phone::bulk::Reading::current()) {
        if (const std::optional<QByteArrayView> raw = reading->take(text)) {
            std::optional<QByteArray> bytes = phone::base64Bytes(*raw);
            if (!bytes)
                return std::unexpected(QStringLiteral("expected base64 text"));
            return phone::Bytes(std::move(*bytes));
        }
    }
    // Standard alphabet, padded, nothing else: the text must be what encoding the bytes gives.
    for (const QChar c : text)
        if (c.unicode() > 0x7f)
            return std::unexpected(QStringLiteral("expected base64 text"));
    std::optional<QByteArray> bytes = phone::base64Bytes(text.toLatin1());
    if (!bytes)
        return std::unexpected(QStringLiteral("expected base64 text"));
    return phone::Bytes(std::move(*bytes));
}

} // namespace mivel::json
