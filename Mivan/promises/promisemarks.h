#pragma once

// The user's marks on promises, read and written through the one signal marks store
// ("signal-marks.json"): the finder's checks (settled, muted place, confirmed, the bar) for the
// kind promise, and the card's "Done" and "Not right" marks. A mark is in the store's value
// before its save; a save that fails is reported, so the card says the mark wasn't kept.

#include "promises/promisefinder.h"
#include "signals/signaltypes.h"

#include <functional>

namespace mivel {

class SignalMarks;

namespace promises {

class SignalMarkBook final : public PromiseMarkBook
{
public:
    // `marks` must outlive the book.
    explicit SignalMarkBook(SignalMarks &marks,
                            std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); });

    [[nodiscard]] bool isPromiseSettled(const QString &key, const QString &legacyKey, const QDateTime &at) const override;
    [[nodiscard]] bool isPlaceMuted(const QString &place) const override;
    [[nodiscard]] bool isPromiseConfirmed(const QString &key, const QString &legacyKey,
                                          const QDateTime &at) const override;
    [[nodiscard]] double confidenceBar(const QDateTime &now) const override;

    [[nodiscard]] std::expected<void, QString> markDone(const QString &key, const QString &place) override;
    [[nodiscard]] std::expected<void, QString> markNotRight(const QString &key, const QString &place,
                                                            NotRight reason) override;

private:
    std::expected<void, QString> keep(bool done, std::optional<NotRight> reason, const QString &key,
                                      const QString &place);

    SignalMarks &m_marks;
    std::function<QDateTime()> m_now;
};

// An unsure promise put to the user as a question ("Did you promise this?"), known by the key and
// place the finder reads the marks with, so that "Yes, I did" makes it sure and "Don't care" about
// a place twice mutes that place.
[[nodiscard]] Maybe promiseMaybe(const brief::Promise &promise);

} // namespace promises
} // namespace mivel
