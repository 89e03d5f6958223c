// fuzz-sources: codingagents/sessionlog.cpp codingagents/tokenprices.cpp codingagents/agentwatch.cpp platform/procfs.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core icu-uc
// fuzz-options: -max_len=65536
//
// libFuzzer target: the coding agents' session logs as the token reader reads them (Claude Code
// and Codex JSON lines through the chunked line reader), their timestamps, and the kernel's
// listening-socket tables and argument lists the agent scan reads. The first byte picks the
// reader. Nothing may crash; a log read with short reads gives exactly the records of one read
// whole; every record is counted, dated and carries its file's number; ports are real ports.
#include "codingagents/agentwatch.h"
#include "codingagents/tokenusage.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace mivel;

namespace {

QList<TokenUsage::Entry> readAll(const QByteArray &file, TokenUsage::Tool tool, qsizetype step, TokenUsage::FileState &state,
                                 TokenUsage::ScanEnd &end)
{
    state = {};
    state.tool = tool;
    state.id = 3;
    QList<TokenUsage::Entry> out;
    const TokenUsage::ReadAt read = [&](std::int64_t at, std::span<char> into) -> qint64 {
        const qint64 n = std::min<qint64>({qint64(into.size()), file.size() - at, step});
        if (n <= 0)
            return 0;
        std::memcpy(into.data(), file.constData() + at, std::size_t(n));
        return n;
    };
    end = TokenUsage::scanLines(read, 0, state, out, 4096);
    return out;
}

bool same(const QList<TokenUsage::Entry> &a, const QList<TokenUsage::Entry> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].time != b[i].time || a[i].model != b[i].model || a[i].project != b[i].project || a[i].key != b[i].key ||
            !(a[i].tokens == b[i].tokens))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    switch (data[0] % 5) {
    case 0:
    case 1: {
        const auto tool = data[0] % 5 == 0 ? TokenUsage::Tool::ClaudeCode : TokenUsage::Tool::Codex;
        TokenUsage::FileState whole, pieces;
        TokenUsage::ScanEnd wholeEnd, piecesEnd;
        const auto a = readAll(text, tool, text.size() + 1, whole, wholeEnd);
        const auto b = readAll(text, tool, 1 + data[1] % 97, pieces, piecesEnd);
        if (!same(a, b) || wholeEnd.resume != piecesEnd.resume || wholeEnd.end != text.size())
            std::abort();
        if (wholeEnd.resume < 0 || wholeEnd.resume > text.size())
            std::abort();
        for (const auto &e : a) {
            if (!std::isfinite(e.time) || e.files.size() != 1 || e.files[0] != 3 || e.tokens.total() < 1 || e.tokens.messages != 1)
                std::abort();
            if (e.tokens.cacheWriteHour > e.tokens.cacheWrite || !std::isfinite(e.tokens.cost))
                std::abort();
            if (e.tool == TokenUsage::Tool::Codex && (e.tokens.input < 0 || e.tokens.output < 0 || e.tokens.cacheRead < 0 || e.key != 0))
                std::abort();
        }
        break;
    }
    case 2:
        if (const auto t = TokenUsage::parseTimestamp(text); t && !std::isfinite(*t))
            std::abort();
        break;
    case 3:
        for (const int port : AgentWatch::parseListeningSockets(text)) {
            if (port < 1 || port > 65535)
                std::abort();
        }
        break;
    case 4: {
        const QStringList args = AgentWatch::parseCmdline(text);
        // Zeroes alone are no arguments (the rest of a renamed program's argument area); any
        // other byte makes one, and the list never ends on such padding.
        if (text.count('\0') != text.size() && args.isEmpty())
            std::abort();
        if (!args.isEmpty() && args.last().isEmpty())
            std::abort();
        const QString line = AgentWatch::commandText(args.isEmpty() ? QStringList{QStringLiteral("x")} : args, 1 + data[1] % 90);
        if (line.contains(QLatin1Char('\n')))
            std::abort();
        (void)AgentWatch::agentKind(args.value(0), args);
        break;
    }
    }
    return 0;
}
