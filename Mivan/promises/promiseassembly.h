#pragma once

// The list steps the promise finder runs on what it found: repeats within three days folded into
// their first sighting, each promise given its confidence and the reader's reading (a kept one
// left out unless the user confirmed it), twins the reader recognised folded into the earliest,
// and one promise kept per task. Plain functions of their arguments.

#include "promises/briefpromise.h"
#include "promises/promisereading.h"

#include <QList>
#include <QSet>
#include <QString>

#include <map>
#include <optional>

namespace mivel::promises {

// A found promise before assembly.
struct Candidate {
    brief::Promise promise;
    double score = 0.8;
    bool confirmed = false; // the user confirmed it earlier
};

// The words of a text (folded, split at everything but letters and digits, longer than one
// character).
[[nodiscard]] QSet<QString> words(const QString &text);
// The same person, at most three days apart, and the same key or 80 % of the smaller word set shared.
[[nodiscard]] bool isNearDuplicate(const Candidate &kept, const Candidate &other, const QSet<QString> &otherWords);
// Oldest first, each repeat folded into the first kept one it repeats.
[[nodiscard]] QList<Candidate> mergeNearDuplicates(QList<Candidate> candidates);
// The promise with its confidence (against `bar`) and reading; none when it is low or the
// reading says it was kept and the user didn't confirm it.
[[nodiscard]] std::optional<brief::Promise> applyReading(Candidate candidate,
                                                         const std::map<QString, Reading> &readings, double bar);
// Each promise that repeats an earlier one in the list (following `twins` up to 8 steps) is
// folded into it, giving it its due (when it has none) and its reply.
[[nodiscard]] QList<brief::Promise> mergeTwins(const QList<brief::Promise> &promises,
                                               const std::map<QString, QString> &twins);
// One promise per task wording and person, the first.
[[nodiscard]] QList<brief::Promise> uniqueByTask(const QList<brief::Promise> &promises);

} // namespace mivel::promises
