#include "signals/signalviews.h"

#include "app/colour.h"
#include "app/skeletondate.h"
#include "signals/signalmarks.h"

namespace mivel {

QString whySourceLine(const Evidence &evidence, const QLocale &locale, HourCycle hours)
{
    const QString dot = QStringLiteral(" \u00B7 ");
    QString line;
    if (!evidence.author.isEmpty())
        line = QStringLiteral("Written by ") + evidence.author + dot;
    line += evidence.source + dot;
    if (evidence.at.isValid()) {
        const QDateTime local = evidence.at.toLocalTime();
        line += mediumDayText(local.date(), locale) + QStringLiteral(", ")
            + clockText(local.time(), locale, hours);
    }
    return line;
}

std::optional<QuoteRange> quoteRange(const QString &excerpt, const QString &quote)
{
    // The first 60 characters, never half a surrogate pair.
    qsizetype cut = 0;
    for (int n = 0; n < 60 && cut < quote.size(); ++n)
        cut += (quote.at(cut).isHighSurrogate() && cut + 1 < quote.size() && quote.at(cut + 1).isLowSurrogate()) ? 2 : 1;
    const QString needle = quote.left(cut);
    if (needle.isEmpty())
        return std::nullopt;
    const qsizetype at = excerpt.indexOf(needle, 0, Qt::CaseSensitive);
    if (at < 0)
        return std::nullopt;
    return QuoteRange{at, at + needle.size()};
}

namespace {

// Qt's styled text of `text`: every character escaped, line breaks kept, runs of spaces and tabs
// keeping their width; the stretch `mark` wrapped in `open` and `close`.
QString styled(const QString &text, const std::optional<QuoteRange> &mark, const QString &open, const QString &close)
{
    QString out;
    out.reserve(text.size() + 64);
    QChar before = u'\n';
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (mark && i == mark->end)
            out += close;
        if (mark && i == mark->start)
            out += open;
        if (i == text.size())
            break;
        const QChar c = text.at(i);
        if (c == u'\n')
            out += QStringLiteral("<br/>");
        else if (c == u' ' && (before == u' ' || before == u'\n' || before == u'\t'))
            out += QStringLiteral("&nbsp;");
        else if (c == u'\t')
            out += QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
        else if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else if (c == u'"')
            out += QStringLiteral("&quot;");
        else
            out += c;
        before = c;
    }
    return out;
}

} // namespace

QString markedExcerpt(const QString &excerpt, const QString &quote)
{
    const QString open = QStringLiteral("<b><font color=\"") + Color::accentViolet().name(QColor::HexRgb)
        + QStringLiteral("\">");
    return styled(excerpt, quoteRange(excerpt, quote), open, QStringLiteral("</font></b>"));
}

QVariantMap evidenceMap(const Evidence &evidence)
{
    return {{QStringLiteral("source"), evidence.source},
            {QStringLiteral("quote"), evidence.quote},
            {QStringLiteral("excerpt"), evidence.excerpt},
            {QStringLiteral("author"), evidence.author},
            {QStringLiteral("at"), evidence.at}};
}

Evidence evidenceFromMap(const QVariantMap &map)
{
    return Evidence{map.value(QStringLiteral("source")).toString(), map.value(QStringLiteral("quote")).toString(),
                    map.value(QStringLiteral("excerpt")).toString(), map.value(QStringLiteral("author")).toString(),
                    map.value(QStringLiteral("at")).toDateTime()};
}

QVariantList notRightItems(SignalKind kind)
{
    QVariantList items;
    for (NotRight reason : kAllNotRight)
        items.append(QVariantMap{{QStringLiteral("reason"), rawValue(reason)},
                                 {QStringLiteral("title"), notRightTitle(reason, kind)}});
    return items;
}

MaybeRowModel::MaybeRowModel(Maybe maybe, SignalMarks &marks, std::function<void(const QString &)> answered,
                             QObject *parent)
    : QObject(parent)
    , m_maybe(std::move(maybe))
    , m_marks(marks)
    , m_answered(std::move(answered))
{
    m_later.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the row must stay at least the whole 1.2 s.
    m_later.setTimerType(Qt::PreciseTimer);
    m_later.setInterval(kAnsweredAfter);
    connect(&m_later, &QTimer::timeout, this, [this] {
        // The owner may take the row away in its callback: nothing of it is used after the call.
        const QString id = maybeId();
        const auto answered = m_answered;
        Q_EMIT answeredLater();
        if (answered)
            answered(id);
    });
}

QString MaybeRowModel::symbol() const
{
    return m_maybe.kind == SignalKind::Trip ? QStringLiteral("airplane") : QStringLiteral("quote.opening");
}

QString MaybeRowModel::question() const
{
    return m_maybe.question.toUpper();
}

QString MaybeRowModel::yesTitle() const
{
    return m_maybe.kind == SignalKind::Trip ? QStringLiteral("Yes, mine") : QStringLiteral("Yes, I did");
}

void MaybeRowModel::confirm()
{
    if (!m_answer.isEmpty())
        return;
    m_marks.markConfirmed(m_maybe.kind, m_maybe.key, m_maybe.place);
    finish(QStringLiteral("Thanks \u2014 Mivel will keep it."));
}

void MaybeRowModel::markNotRight(const QString &reason)
{
    if (!m_answer.isEmpty())
        return;
    const std::optional<NotRight> picked = fromRawValue<NotRight>(reason);
    if (!picked)
        return;
    m_marks.record(SignalMarks::Mark{m_maybe.kind, m_maybe.key, QDateTime::currentDateTimeUtc(), false, false,
                                     *picked, m_maybe.place});
    finish(QStringLiteral("Got it \u2014 it won't show again."));
}

void MaybeRowModel::finish(const QString &message)
{
    m_answer = message;
    Q_EMIT answerChanged();
    m_later.start();
}

} // namespace mivel
