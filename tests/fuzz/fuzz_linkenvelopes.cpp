// fuzz-sources: phone/linkchannel.cpp phone/linkconnection.cpp phone/linkjson.cpp phone/linkerror.cpp app/jsoncodec.cpp app/crypto.cpp
// fuzz-packages: Qt6Core Qt6Network libcrypto
// fuzz-moc: phone/linkconnection.h
// fuzz-libs: -lQCoro6Core
// fuzz-options: -max_len=65536
//
// libFuzzer target for the stream a paired phone sends once the handshake is done: frames of
// sealed, numbered envelopes. The input is a run of pieces, each a kind byte, a 16-bit length and
// that many bytes: kind 0 is an envelope's plaintext sealed under the phone's key and framed, so
// it opens (any JSON, numbered rightly or not); kind 1 goes on the stream as it is (lengths,
// cut frames, boxes that don't open). The computer reads requests as a session does, skipping
// the unreadable ones and stopping at any other failure. Nothing may crash, and the numbering
// holds: a request read or skipped takes exactly the next number, a failure takes none, and no
// number is taken twice.
#include "phone/linkchannel.h"
#include "phone/linkmessages.h"

#include <QCoreApplication>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace mivel::phone;

// The stream as it came: handed out in whole, then closed.
class StreamConnection final : public LinkConnection
{
public:
    explicit StreamConnection(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    QCoro::Task<LinkResult<Chunk>> receive(qint64 atMost) override
    {
        if (m_cancelled)
            co_return std::unexpected(NetworkFailure{NetworkFailure::kCancelled, QStringLiteral("cancelled")});
        if (m_at >= m_bytes.size())
            co_return std::unexpected(LinkError::closed);
        const qint64 n = std::min<qint64>(atMost, m_bytes.size() - m_at);
        Chunk chunk{m_bytes.mid(m_at, n)};
        m_at += n;
        co_return chunk;
    }
    void write(const QByteArray &) override {}
    QCoro::Task<LinkResult<void>> flushed() override { co_return LinkResult<void>{}; }
    void cancel() override { m_cancelled = true; }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
    bool m_cancelled = false;
};

QCoreApplication &app()
{
    static int argc = 1;
    static char name[] = "fuzz_linkenvelopes";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

const QByteArray kPhoneKey(32, '\x5a');
const QByteArray kComputerKey(32, '\xa5');

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)app();
    // The phone's side seals with the key the computer opens with.
    const LinkChannel phone(std::make_shared<StreamConnection>(QByteArray()), kPhoneKey, kComputerKey);
    QByteArray stream;
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t kind = data[at];
        const size_t length = std::min<size_t>((size_t(data[at + 1]) << 8) | data[at + 2], size - at - 3);
        const QByteArray piece(reinterpret_cast<const char *>(data) + at + 3, qsizetype(length));
        at += 3 + length;
        if (kind % 2 == 0) {
            const std::optional<QByteArray> sealed = phone.seal(piece);
            if (!sealed)
                std::abort();
            const LinkResult<QByteArray> frame = framed(*sealed);
            if (!frame)
                std::abort();
            stream.append(*frame);
        } else {
            stream.append(piece);
        }
    }

    LinkChannel computer(std::make_shared<StreamConnection>(stream), kComputerKey, kPhoneKey);
    for (int read = 0; read < 4096; ++read) {
        const quint64 before = computer.received();
        const LinkResult<LinkRequest> request = QCoro::waitFor(computer.receive<LinkRequest>());
        const quint64 after = computer.received();
        const bool counted = request || request.error().is(LinkError::unreadable);
        if (after != (counted ? before + 1 : before))
            std::abort();
        if (!counted)
            break;
    }
    return 0;
}
