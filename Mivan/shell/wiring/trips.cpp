#include "shell/wiring/rootwiring.h"

namespace mivel {

using namespace rootwiring;

// The trips page's To check.
void RootAreas::wireTripChecks(const RootParts &p, Building &b)
{
    // The trips page's To check asks, after the unsure trips, about the promises the finder isn't
    // sure of (the last two weeks', as the day's list reads them) and the health insights' links
    // not sure yet; an answer is the same mark the promise card and the health page record.
    if (TripsArea *tripsArea = areaPart<TripsArea>(list())) {
        std::shared_ptr<promises::FoundPromises> found;
        if (PromisesArea *promisesArea = areaPart<PromisesArea>(list()))
            found = std::dynamic_pointer_cast<promises::FoundPromises>(promisesArea->promiseSource());
        tripsArea->useOtherUnsure([this, found, marks = m_signalMarks.get()](QDateTime now) {
            QList<Maybe> health;
            const HealthArea *healthArea = areaPart<HealthArea>(list());
            const health::HealthInsights *insights = healthArea ? healthArea->insights() : nullptr;
            if (insights)
                for (const health::LifeFinding &finding : insights->mediumConfidenceFindings()) {
                    Maybe maybe;
                    maybe.kind = SignalKind::Health;
                    maybe.key = finding.id;
                    maybe.question = QStringLiteral("Is this right?");
                    maybe.text = finding.title;
                    maybe.evidence.source = QStringLiteral("Your health data");
                    maybe.evidence.quote = finding.advice;
                    maybe.evidence.excerpt = finding.basis;
                    health << maybe;
                }
            return unsureFindings(found, marks, now.addSecs(-day::TodaySources::kPromiseLookBack.count()), now,
                                  std::move(health));
        });
    }
}

} // namespace mivel
