#include "promises/promiseassembly.h"

#include "memory/textfold.h"

#include <algorithm>

namespace mivel::promises {

namespace {

constexpr qint64 kNearSeconds = 259200; // 3 days
constexpr int kTwinSteps = 8;

QString keyOf(const brief::Promise &promise)
{
    return brief::promiseKey(promise.text, promise.to);
}

QString personOf(const brief::Promise &promise)
{
    return brief::promiseKey(QString(), promise.to);
}

} // namespace

QSet<QString> words(const QString &text)
{
    QString folded = textfold::fold(text);
    folded.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ').replace(QChar(0x2019), u'\'');
    // Whitespace but not line breaks off the ends.
    qsizetype start = 0;
    qsizetype end = folded.size();
    const auto blank = [](QChar c) { return c.isSpace() && c != u'\n' && c != u'\r'; };
    while (start < end && blank(folded[start]))
        ++start;
    while (end > start && blank(folded[end - 1]))
        --end;
    folded = folded.mid(start, end - start).toLower();
    QSet<QString> set;
    QString word;
    const auto flush = [&] {
        if (word.toUcs4().size() > 1)
            set.insert(word);
        word.clear();
    };
    textfold::forEachCodePoint(folded, [&](char32_t c, qsizetype from, qsizetype to) {
        if (QChar::isLetterOrNumber(c))
            word += QStringView(folded).mid(from, to - from);
        else
            flush();
    });
    flush();
    return set;
}

bool isNearDuplicate(const Candidate &kept, const Candidate &other, const QSet<QString> &otherWords)
{
    if (personOf(kept.promise) != personOf(other.promise))
        return false;
    if (std::abs(kept.promise.at.secsTo(other.promise.at)) > kNearSeconds)
        return false;
    if (keyOf(kept.promise) == keyOf(other.promise))
        return true;
    const QSet<QString> keptWords = words(kept.promise.text);
    const qsizetype shared = std::count_if(otherWords.begin(), otherWords.end(),
                                           [&](const QString &w) { return keptWords.contains(w); });
    const qsizetype smaller = std::max<qsizetype>(1, std::min(keptWords.size(), otherWords.size()));
    return double(shared) / double(smaller) >= 0.8;
}

QList<Candidate> mergeNearDuplicates(QList<Candidate> candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.promise.at < b.promise.at; });
    QList<Candidate> kept;
    for (const Candidate &candidate : std::as_const(candidates)) {
        const QSet<QString> own = words(candidate.promise.text);
        const auto same = std::find_if(kept.begin(), kept.end(),
                                       [&](const Candidate &k) { return isNearDuplicate(k, candidate, own); });
        if (same == kept.end()) {
            kept << candidate;
            continue;
        }
        same->score = std::max(same->score, candidate.score);
        same->confirmed = same->confirmed || candidate.confirmed;
    }
    return kept;
}

std::optional<brief::Promise> applyReading(Candidate candidate, const std::map<QString, Reading> &readings, double bar)
{
    brief::Promise &promise = candidate.promise;
    if (candidate.confirmed || candidate.score >= bar)
        promise.confidence = FindingConfidence::High;
    else if (candidate.score >= 0.45)
        promise.confidence = FindingConfidence::Medium;
    else
        promise.confidence = FindingConfidence::Low;
    if (const auto found = readings.find(keyOf(promise)); found != readings.end()) {
        const Reading &reading = found->second;
        if (reading.done.value_or(false) && !candidate.confirmed)
            return std::nullopt;
        promise.clear = reading.clear;
        promise.area.reset();
        if (reading.area == QLatin1String("work"))
            promise.area = brief::PromiseArea::Work;
        else if (reading.area == QLatin1String("life"))
            promise.area = brief::PromiseArea::Life;
        else if (reading.area == QLatin1String("trip"))
            promise.area = brief::PromiseArea::Trip;
        promise.reply = reading.reply;
        promise.due = reading.due;
    }
    if (promise.confidence == FindingConfidence::Low)
        return std::nullopt;
    return promise;
}

QList<brief::Promise> mergeTwins(const QList<brief::Promise> &promises, const std::map<QString, QString> &twins)
{
    QSet<QString> present;
    for (const brief::Promise &p : promises)
        present.insert(keyOf(p));
    QList<brief::Promise> result;
    for (const brief::Promise &p : promises) {
        const QString own = keyOf(p);
        QString target = own;
        QString at = own;
        for (int step = 0; step < kTwinSteps; ++step) {
            const auto next = twins.find(at);
            if (next == twins.end())
                break;
            at = next->second;
            if (present.contains(at))
                target = at;
        }
        if (target == own) {
            result << p;
            continue;
        }
        const auto into = std::find_if(result.begin(), result.end(),
                                       [&](const brief::Promise &r) { return keyOf(r) == target; });
        if (into == result.end()) {
            result << p;
            continue;
        }
        if (!into->due)
            into->due = p.due;
        if (p.reply)
            into->reply = p.reply;
    }
    return result;
}

QList<brief::Promise> uniqueByTask(const QList<brief::Promise> &promises)
{
    QSet<QString> seen;
    QList<brief::Promise> kept;
    for (const brief::Promise &p : promises) {
        const QString key = brief::promiseKey(p.clear.value_or(p.text), p.to);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept << p;
    }
    return kept;
}

} // namespace mivel::promises
