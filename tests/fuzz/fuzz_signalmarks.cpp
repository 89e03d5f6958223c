// fuzz-sources: signals/signalmarks.cpp signals/signaltypes.cpp app/jsoncodec.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=8192
//
// libFuzzer target over "signal-marks.json" as the marks store reads it back from disk. Checked
// besides not crashing: what reads holds at most one mark per kind and key, at most 2000 marks
// and 1000 shown entries; every entry of the file is either read or kept unread, so nothing is
// lost (entries beyond the limits and older marks of a kind and key excepted); what was read
// writes and reads back the same, the unread entries included; the feedback counts never
// count more wrong than shown; a mark recorded on top keeps the one-per-key rule.

#include "app/jsoncodec.h"
#include "signals/signalmarks.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cstdint>
#include <cstdlib>

using mivel::SignalKind;
using mivel::SignalMarks;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void checkUnique(const SignalMarks::State &state)
{
    QSet<QString> seen;
    for (const SignalMarks::Mark &m : state.marks) {
        const QString id = mivel::rawValue(m.kind) + QLatin1Char('\n') + m.key;
        check(!seen.contains(id));
        seen.insert(id);
        check(state.latestMark(m.kind, m.key) == m);
    }
    check(state.marks.size() <= SignalMarks::kMostMarks);
    check(state.shown.size() <= SignalMarks::kMostShown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto decoded = mivel::json::decode<SignalMarks::State>(bytes);
    if (!decoded)
        return 0;
    const SignalMarks::State &state = *decoded;
    checkUnique(state);

    const QJsonObject file = QJsonDocument::fromJson(bytes).object();
    const qsizetype marksInFile = file.value(QStringLiteral("marks")).toArray().size();
    const qsizetype shownInFile = file.value(QStringLiteral("shown")).toArray().size();
    check(state.marks.size() + state.unreadMarks.size() <= marksInFile);
    if (marksInFile <= SignalMarks::kMostMarks && state.marks.isEmpty())
        check(state.unreadMarks.size() == marksInFile);
    check(state.unreadShown.size() <= shownInFile);
    if (shownInFile <= SignalMarks::kMostShown)
        check(state.shown.size() + state.unreadShown.size() == shownInFile);

    const auto encoded = mivel::json::encode(state);
    check(encoded.has_value());
    const auto again = mivel::json::decode<SignalMarks::State>(*encoded);
    check(again.has_value() && *again == state);

    for (SignalKind kind : mivel::kAllSignalKinds) {
        const SignalMarks::FeedbackCounts counts =
            state.feedbackCounts(kind, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
        check(counts.wrong <= counts.shown && counts.shown <= state.shown.size());
    }

    SignalMarks::State changed = state;
    const SignalMarks::Mark mark{state.marks.isEmpty() ? SignalKind::Trip : state.marks.first().kind,
                                 state.marks.isEmpty() ? QStringLiteral("k") : state.marks.first().key,
                                 QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC),
                                 true,
                                 false,
                                 mivel::NotRight::DontCare,
                                 QString()};
    changed.record(mark);
    checkUnique(changed);
    check(changed.marks.last() == mark);
    return 0;
}
