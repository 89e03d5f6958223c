#include "work/workplan.h"

#include <algorithm>
#include <cmath>

namespace mivel::work {
namespace {

constexpr qint64 kQuickSpan = 900;     // the shortest span that takes the quick replies
constexpr qint64 kDeepShortest = 2700; // deep work: 45 minutes at least
constexpr qint64 kDeepLongest = 5400;  // and 90 at most
constexpr qint64 kFreeShortest = 1800; // what is left is listed from 30 minutes on
constexpr int kMostPlanned = 5;

qint64 length(const FreeSpan &span)
{
    return span.start.secsTo(span.end);
}

// Takes `seconds` from the start of the span.
Slot take(FreeSpan &span, qint64 seconds)
{
    Slot slot;
    slot.start = span.start;
    slot.end = span.start.addSecs(seconds);
    span.start = slot.end;
    return slot;
}

} // namespace

int Slot::minutes() const
{
    const qint64 seconds = start.isValid() && end.isValid() ? start.secsTo(end) : 0;
    return seconds > 0 ? int(std::min<qint64>(seconds / 60, 1'000'000)) : 0;
}

QString Slot::tint(const QList<Project> &projects) const
{
    switch (use) {
    case Use::Quick: return QStringLiteral("#FDBA74");
    case Use::Item: return QStringLiteral("#A78BFA");
    case Use::Free: return QStringLiteral("#4ADE80");
    case Use::Deep:
        for (const Project &project : projects)
            if (!ids.isEmpty() && project.id() == ids.first())
                return project.tint();
        return QStringLiteral("#A78BFA");
    }
    return QStringLiteral("#A78BFA");
}

bool isQuick(const Item &item)
{
    return item.minutes <= 10 && item.kind != ItemKind::Agent && item.kind != ItemKind::Meeting;
}

bool isLong(const Item &item)
{
    return item.minutes >= 11 && item.kind != ItemKind::Meeting;
}

QList<Slot> plan(const QList<Item> &queue, const QList<FreeSpan> &given, const QList<Project> &projects)
{
    QList<FreeSpan> free;
    for (const FreeSpan &span : given)
        if (span.start.isValid() && span.end.isValid() && span.start < span.end)
            free << span;
    QList<Slot> made;
    if (free.isEmpty())
        return made;

    // The quick replies, together.
    QList<const Item *> quick;
    for (const Item &item : queue)
        if (isQuick(item))
            quick << &item;
    if (!quick.isEmpty()) {
        const auto span = std::find_if(free.begin(), free.end(), [](const FreeSpan &s) { return length(s) >= kQuickSpan; });
        if (span != free.end()) {
            const qint64 wanted = std::max<qint64>(15, 5 * qint64(quick.size())) * 60;
            Slot slot = take(*span, std::min(wanted, length(*span)));
            slot.use = Slot::Use::Quick;
            if (quick.size() == 1) {
                slot.title = quick.first()->title;
                slot.detail = quick.first()->why;
            } else {
                slot.title = QString::number(quick.size()) + QStringLiteral(" quick ones");
                QStringList titles;
                for (qsizetype i = 0; i < std::min<qsizetype>(quick.size(), 3); ++i)
                    titles << quick[i]->title;
                slot.detail = titles.join(QStringLiteral(" · "));
            }
            for (const Item *item : std::as_const(quick))
                slot.ids << item->id;
            made << slot;
        }
    }

    // Deep work on the project with the most hours (the first of equals).
    const Project *deep = nullptr;
    for (const Project &project : projects) {
        const bool candidate = project.agents > 0 || project.last || project.hours > 0 || project.tokens > 0;
        if (candidate && (!deep || project.hours > deep->hours))
            deep = &project;
    }
    if (deep) {
        auto longest = free.begin();
        for (auto it = free.begin(); it != free.end(); ++it)
            if (length(*it) > length(*longest))
                longest = it;
        if (length(*longest) >= kDeepShortest) {
            Slot slot = take(*longest, std::min(length(*longest), kDeepLongest));
            slot.use = Slot::Use::Deep;
            slot.title = QStringLiteral("Deep work · ") + deep->name;
            slot.detail = QStringLiteral("your longest free stretch today");
            slot.ids << deep->id();
            made << slot;
        }
    }

    // The longer items, in queue order, until one doesn't fit.
    for (const Item &item : queue) {
        if (made.size() >= kMostPlanned)
            break;
        if (!isLong(item))
            continue;
        const qint64 seconds = qint64(item.minutes) * 60;
        const auto span = std::find_if(free.begin(), free.end(), [&](const FreeSpan &s) { return length(s) >= seconds; });
        if (span == free.end())
            break;
        Slot slot = take(*span, seconds);
        slot.use = Slot::Use::Item;
        slot.title = item.title;
        slot.detail = item.why;
        slot.ids << item.id;
        made << slot;
    }

    // What is left.
    for (const FreeSpan &span : std::as_const(free))
        if (length(span) >= kFreeShortest) {
            Slot slot;
            slot.start = span.start;
            slot.end = span.end;
            slot.title = QStringLiteral("Free");
            slot.detail = QStringLiteral("nothing planned");
            slot.use = Slot::Use::Free;
            made << slot;
        }

    std::stable_sort(made.begin(), made.end(), [](const Slot &a, const Slot &b) { return a.start < b.start; });
    return made;
}

double freeLeft(const QList<FreeSpan> &free, const QDateTime &now)
{
    double seconds = 0;
    for (const FreeSpan &span : free) {
        if (!span.start.isValid() || !span.end.isValid())
            continue;
        const QDateTime from = std::max(span.start, now);
        seconds += std::max<qint64>(0, from.secsTo(span.end));
    }
    return seconds;
}

std::optional<std::pair<int, int>> bestStretch(const QList<DayHours> &days)
{
    std::array<double, 24> sums{};
    bool any = false;
    for (const DayHours &day : days) {
        if (!day.day.isValid() || day.day.dayOfWeek() > 5)
            continue;
        for (int hour = 0; hour < 24; ++hour) {
            const double seconds = day.hours[std::size_t(hour)];
            if (std::isfinite(seconds) && seconds > 0) {
                sums[std::size_t(hour)] += seconds;
                any = true;
            }
        }
    }
    if (!any)
        return std::nullopt;
    int best = 8;
    for (int start = 9; start <= 17; ++start)
        if (sums[std::size_t(start)] + sums[std::size_t(start + 1)] > sums[std::size_t(best)] + sums[std::size_t(best + 1)])
            best = start;
    return std::pair{best, best + 2};
}

} // namespace mivel::work
