#pragma once

// The visa check's vocabulary: the entry question of one trip leg, the kind of need, the
// answer as "visas.json" keeps it, its one-line headline, and the reading of the AI's reply.
//
// The reply the AI is asked for: {"need": "none" | "authorisation" | "on_arrival" | "visa",
// "name", "max_stay_days", "passport_validity", "note", "source", "sure"}, possibly with text
// around it. A reply not marked sure, or without an official https page, is kept as unsure.

#include "app/jsoncodec.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace mivel::VisaCheck {

struct Question {
    QString passport; // "DE"
    QString country;  // the destination's country, "US"
    QDateTime arrives;
    int days = 1;     // at least 1 for a visit, 0 for a transit
    bool transit = false;
    bool operator==(const Question &) const = default;
    // passport ">" country ">" "transit", "visit" (under 31 days) or "long".
    [[nodiscard]] QString key() const;
};

enum class Need { None, Authorisation, OnArrival, Visa, Unsure };

struct Answer {
    Need need = Need::Unsure;
    std::optional<QString> name;
    std::optional<int> maxStay;
    std::optional<QString> passportRule;
    QString note;
    std::optional<QString> source; // an https address with a host
    QDateTime checked;
    bool operator==(const Answer &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("need", &Answer::need),       json::field("name", &Answer::name),
                          json::field("maxStay", &Answer::maxStay), json::field("passportRule", &Answer::passportRule),
                          json::field("note", &Answer::note),       json::field("source", &Answer::source),
                          json::field("checked", &Answer::checked)};
    }
    // The source when it is an https address with a host; none otherwise (also for a stored
    // address edited into something else).
    [[nodiscard]] std::optional<QUrl> officialSource() const;
};

// The URL when its scheme is https and it has a host.
[[nodiscard]] std::optional<QUrl> officialPage(const QUrl &url);
// The current locale's language ("en"); none without one.
[[nodiscard]] std::optional<QString> languageCode();
// The country's name as a headline writes it ("the United States" in English).
[[nodiscard]] QString countryName(const QString &code);
// The country's name alone ("United States"; the code without a name), as a sentence names a
// passport ("a France passport").
[[nodiscard]] QString plainCountryName(const QString &code);
// "No visa needed · up to 90 days", "ESTA needed for the United States", "Visa on arrival in
// Egypt", "Visa needed for India", "Check entry rules for Brazil".
[[nodiscard]] QString headline(const Answer &answer, const Question &question);
// The request sent to the AI for one question.
[[nodiscard]] QString prompt(const Question &question);
// The answer in a reply, checked `checked`; none without a readable JSON object.
[[nodiscard]] std::optional<Answer> parseAnswer(const QString &reply, const QDateTime &checked);

} // namespace mivel::VisaCheck

namespace mivel::json {
template<>
struct EnumNames<VisaCheck::Need> {
    using N = VisaCheck::Need;
    static constexpr std::pair<N, const char *> values[] = {{N::None, "none"},
                                                            {N::Authorisation, "authorisation"},
                                                            {N::OnArrival, "onArrival"},
                                                            {N::Visa, "visa"},
                                                            {N::Unsure, "unsure"}};
};
} // namespace mivel::json
