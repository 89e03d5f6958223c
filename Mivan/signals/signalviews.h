#pragma once

// What the views of findings show, worked out here (the views only draw): the why view's source
// line and its excerpt with the quoted words marked, the not-right menu's items, and the maybe
// row's model, which records the user's answer in the marks store and tells its owner 1.2 s later.

#include "app/desktopclock.h"
#include "signals/signaltypes.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

namespace mivel {

class SignalMarks;

// "Written by Anna · Messages · Jan 5, 2026, 9:41 AM": "Written by <author> · " only with an
// author, then the source and the time in the locale's medium date and the time on the clock of
// `hours` (clockText).
[[nodiscard]] QString whySourceLine(const Evidence &evidence, const QLocale &locale = QLocale(),
                                    HourCycle hours = desktopHourCycle());

// Where the quote's first 60 characters first stand in the excerpt, matched exactly (case
// included), in UTF-16 offsets; none for an empty quote or no match.
struct QuoteRange {
    qsizetype start = 0;
    qsizetype end = 0;
    bool operator==(const QuoteRange &) const = default;
};
[[nodiscard]] std::optional<QuoteRange> quoteRange(const QString &excerpt, const QString &quote);

// The excerpt as Qt's styled text, every character escaped, line breaks kept, the quote's range
// in bold and in the accent violet.
[[nodiscard]] QString markedExcerpt(const QString &excerpt, const QString &quote);

// An evidence as the views take it: {"source", "quote", "excerpt", "author", "at"} ("at" a date).
[[nodiscard]] QVariantMap evidenceMap(const Evidence &evidence);
[[nodiscard]] Evidence evidenceFromMap(const QVariantMap &map);

// The not-right menu's items for a kind, in their fixed order: [{"reason": raw value, "title"}].
[[nodiscard]] QVariantList notRightItems(SignalKind kind);

// One unsure finding put to the user (the maybe row's model). Answering records a mark at once
// (confirmed for "Yes", the reason for "Not right"), shows the thank-you line and, 1.2 s later,
// calls `answered` once. A second answer is ignored.
class MaybeRowModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString maybeId READ maybeId CONSTANT)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    // "airplane" for a trip, "quote.opening" for every other kind.
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
    // The question in upper case.
    Q_PROPERTY(QString question READ question CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString source READ source CONSTANT)
    // "Yes, mine" for a trip, "Yes, I did" for every other kind.
    Q_PROPERTY(QString yesTitle READ yesTitle CONSTANT)
    Q_PROPERTY(QVariantMap evidence READ evidence CONSTANT)
    // The thank-you line; empty until answered.
    Q_PROPERTY(QString answer READ answer NOTIFY answerChanged)

public:
    static constexpr std::chrono::milliseconds kAnsweredAfter{1200};

    // `marks` outlives the model. `answered` is called with the maybe's id once, 1.2 s after an answer.
    MaybeRowModel(Maybe maybe, SignalMarks &marks, std::function<void(const QString &maybeId)> answered,
                  QObject *parent = nullptr);

    [[nodiscard]] const Maybe &maybe() const { return m_maybe; }
    [[nodiscard]] QString maybeId() const { return m_maybe.id(); }
    [[nodiscard]] QString kind() const { return rawValue(m_maybe.kind); }
    [[nodiscard]] QString symbol() const;
    [[nodiscard]] QString question() const;
    [[nodiscard]] QString text() const { return m_maybe.text; }
    [[nodiscard]] QString source() const { return m_maybe.evidence.source; }
    [[nodiscard]] QString yesTitle() const;
    [[nodiscard]] QVariantMap evidence() const { return evidenceMap(m_maybe.evidence); }
    [[nodiscard]] QString answer() const { return m_answer; }

    // "Yes": a confirmed mark. "Thanks — Mivel will keep it."
    Q_INVOKABLE void confirm();
    // A reason from the not-right menu (its raw value): a mark with it. "Got it — it won't show
    // again." An unknown reason records nothing.
    Q_INVOKABLE void markNotRight(const QString &reason);

Q_SIGNALS:
    void answerChanged();
    // 1.2 s after the answer (after `answered` was called).
    void answeredLater();

private:
    void finish(const QString &message);

    Maybe m_maybe;
    SignalMarks &m_marks;
    std::function<void(const QString &)> m_answered;
    QString m_answer;
    QTimer m_later;
};

} // namespace mivel
