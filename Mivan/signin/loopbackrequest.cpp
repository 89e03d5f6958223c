#include "signin/loopbackrequest.h"

namespace mivel::signin {

namespace {

bool isTokenChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

LoopbackRequest bad()
{
    LoopbackRequest request;
    request.state = LoopbackRequest::State::Bad;
    return request;
}

} // namespace

LoopbackRequest readLoopbackRequest(QByteArrayView bytes)
{
    LoopbackRequest request;
    const qsizetype headEnd = bytes.indexOf(QByteArrayView("\r\n\r\n"));
    if (headEnd < 0) {
        if (bytes.size() >= kLargestRequest)
            return bad();
        // A request line that can't start a request needs no more bytes to be refused.
        const qsizetype lineEnd = bytes.indexOf('\n');
        const QByteArrayView first = lineEnd < 0 ? bytes : bytes.first(lineEnd);
        for (qsizetype i = 0; i < first.size() && first[i] != ' '; ++i)
            if (!isTokenChar(first[i]))
                return bad();
        return request;
    }
    const QByteArrayView head = bytes.first(headEnd);
    const qsizetype lineEnd = head.indexOf(QByteArrayView("\r\n"));
    const QByteArrayView line = lineEnd < 0 ? head : head.first(lineEnd);
    const QList<QByteArray> parts = line.toByteArray().split(' ');
    if (parts.size() != 3 || parts[0].isEmpty() || !parts[1].startsWith('/') || !parts[2].startsWith("HTTP/1."))
        return bad();
    for (char c : parts[0])
        if (!isTokenChar(c))
            return bad();
    for (char c : parts[1])
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return bad();

    // The head's fields: only the body's length matters here.
    qsizetype bodyLength = 0;
    const QList<QByteArray> fields = lineEnd < 0 ? QList<QByteArray>() : head.sliced(lineEnd + 2).toByteArray().split('\n');
    for (QByteArray field : fields) {
        field = field.trimmed();
        const qsizetype colon = field.indexOf(':');
        if (colon <= 0)
            return bad();
        const QByteArray name = field.first(colon).trimmed().toLower();
        const QByteArray value = field.sliced(colon + 1).trimmed();
        if (name == "transfer-encoding")
            return bad();
        if (name == "content-length") {
            bool ok = false;
            const qlonglong length = value.toLongLong(&ok);
            if (!ok || length < 0 || length > kLargestRequest)
                return bad();
            bodyLength = qsizetype(length);
        }
    }
    const qsizetype whole = headEnd + 4 + bodyLength;
    if (whole > kLargestRequest)
        return bad();
    if (bytes.size() < whole)
        return request; // the body is still coming
    if (bytes.size() > whole)
        return bad(); // a second request on the same connection: this listener answers one

    request.state = LoopbackRequest::State::Complete;
    request.method = parts[0];
    request.target = parts[1];
    qsizetype pathEnd = request.target.size();
    for (const char stop : {'?', '#'}) {
        const qsizetype at = request.target.indexOf(stop);
        if (at >= 0 && at < pathEnd)
            pathEnd = at;
    }
    request.path = request.target.first(pathEnd);
    request.query = targetQuery(request.target);
    return request;
}

} // namespace mivel::signin
