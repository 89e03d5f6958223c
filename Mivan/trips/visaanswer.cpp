#include "trips/visaanswer.h"

#include "app/regions.h"
#include "app/skeletondate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>
#include <limits>

namespace mivel::VisaCheck {

QString Question::key() const
{
    const QString kind = transit ? QStringLiteral("transit") : days < 31 ? QStringLiteral("visit") : QStringLiteral("long");
    return passport + u'>' + country + u'>' + kind;
}

std::optional<QUrl> officialPage(const QUrl &url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> Answer::officialSource() const
{
    if (!source)
        return std::nullopt;
    return officialPage(QUrl(*source, QUrl::StrictMode));
}

std::optional<QString> languageCode()
{
    const QString name = QLocale().name();
    if (name.isEmpty() || name == QLatin1String("C"))
        return QStringLiteral("en");
    const QString language = name.section(u'_', 0, 0);
    if (language.isEmpty())
        return std::nullopt;
    return language;
}

QString countryName(const QString &code)
{
    return regionName(code, languageCode());
}

QString headline(const Answer &answer, const Question &question)
{
    const QString country = countryName(question.country);
    switch (answer.need) {
    case Need::None:
        return answer.maxStay ? QStringLiteral("No visa needed · up to %1 days").arg(*answer.maxStay)
                              : QStringLiteral("No visa needed");
    case Need::Authorisation:
        return answer.name.value_or(QStringLiteral("Travel authorisation")) + QStringLiteral(" needed for ") + country;
    case Need::OnArrival:
        return QStringLiteral("Visa on arrival in ") + country;
    case Need::Visa:
        return QStringLiteral("Visa needed for ") + country;
    case Need::Unsure:
        break;
    }
    return QStringLiteral("Check entry rules for ") + country;
}

QString plainCountryName(const QString &code)
{
    return regionName(code, std::nullopt);
}

QString prompt(const Question &question)
{
    QString text = QStringLiteral(
        "You check entry rules for a traveller. Look them up on the web, on the destination government's official "
        "pages (immigration, foreign ministry, embassy) — not on blogs, travel agents or airlines — and go by the "
        "rules for the date of travel.\n\nThe traveller holds a passport of ");
    text += plainCountryName(question.passport) + QStringLiteral(" (") + question.passport + u')';
    text += QStringLiteral(". They arrive in ") + plainCountryName(question.country) + QStringLiteral(" (") + question.country + u')';
    text += QStringLiteral(" on ") + formattedDay(question.arrives.toLocalTime().date(), DayForm::DayLongMonthYear);
    text += QStringLiteral(", ");
    if (question.transit)
        text += QStringLiteral("changing planes there only, staying airside, onward within 24 hours");
    else
        text += QStringLiteral("for about %1 day%2 as a visitor (tourism)")
                    .arg(question.days)
                    .arg(question.days == 1 ? QString() : QStringLiteral("s"));
    text += QStringLiteral(
        ".\n\nDo they need anything to enter: nothing, an electronic travel authorisation (like ESTA, eTA, ETIAS, "
        "K-ETA), a visa on arrival, or a visa before travelling?\n\nReply with only this JSON and nothing else:\n"
        "{\"need\": \"none\" | \"authorisation\" | \"on_arrival\" | \"visa\", \"name\": the document's name or null, "
        "\"max_stay_days\": a number or null, \"passport_validity\": the passport validity rule in a few words or "
        "null, \"note\": one plain sentence for the traveller, \"source\": the official page's URL, \"sure\": true "
        "or false}\nIf the official rules aren't clear, or depend on things you weren't told, set \"sure\" to false.");
    return text;
}

std::optional<Answer> parseAnswer(const QString &reply, const QDateTime &checked)
{
    const qsizetype open = reply.indexOf(u'{');
    const qsizetype close = reply.lastIndexOf(u'}');
    if (open < 0 || close < 0 || open >= close)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reply.mid(open, close - open + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    Answer answer;
    const QString need = object.value(QLatin1String("need")).toString().toLower().replace(u'-', u'_');
    if (need == QLatin1String("none"))
        answer.need = Need::None;
    else if (need == QLatin1String("authorisation") || need == QLatin1String("authorization") || need == QLatin1String("eta"))
        answer.need = Need::Authorisation;
    else if (need == QLatin1String("on_arrival") || need == QLatin1String("onarrival"))
        answer.need = Need::OnArrival;
    else if (need == QLatin1String("visa"))
        answer.need = Need::Visa;
    else
        answer.need = Need::Unsure;

    const QJsonValue source = object.value(QLatin1String("source"));
    if (source.isString())
        if (const auto page = officialPage(QUrl(source.toString(), QUrl::StrictMode)))
            answer.source = page->toString(QUrl::FullyEncoded);
    if (!(object.value(QLatin1String("sure")).isBool() && object.value(QLatin1String("sure")).toBool() && answer.source))
        answer.need = Need::Unsure;

    answer.note = object.value(QLatin1String("note")).toString().trimmed();
    const QJsonValue name = object.value(QLatin1String("name"));
    if (name.isString() && !name.toString().isEmpty())
        answer.name = name.toString();
    const QJsonValue stay = object.value(QLatin1String("max_stay_days"));
    if (stay.isDouble()) {
        const double days = stay.toDouble();
        // A whole number of days that an integer holds; anything else is no stay.
        if (std::isfinite(days) && days >= 0 && days <= double(std::numeric_limits<int>::max()))
            answer.maxStay = int(std::trunc(days));
    }
    const QJsonValue rule = object.value(QLatin1String("passport_validity"));
    if (rule.isString())
        answer.passportRule = rule.toString();
    answer.checked = checked;
    return answer;
}

} // namespace mivel::VisaCheck
