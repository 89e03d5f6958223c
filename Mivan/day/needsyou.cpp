#include "day/needsyou.h"

#include "app/daytime.h"
#include "app/skeletondate.h"

#include "day/todaymodel.h"

#include "life/cards/comingup.h"
#include "money/billsettle.h"
#include "money/moneywatch.h"
#include "paperwork/ordersettle.h"

#include <QVariantList>

#include <algorithm>

namespace mivel::day {
namespace {

QString uuidKey(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

QVariantMap NeedRow::toMap() const
{
    QVariantList shown;
    for (const NeedButton &b : buttons)
        shown << QVariantMap{{QStringLiteral("id"), b.id}, {QStringLiteral("label"), b.label}, {QStringLiteral("help"), b.help}};
    return {{QStringLiteral("key"), key},
            {QStringLiteral("symbol"), symbol},
            {QStringLiteral("tint"), tint},
            {QStringLiteral("art"), art},
            {QStringLiteral("title"), title},
            {QStringLiteral("detail"), detail},
            {QStringLiteral("detailTint"), detailTint},
            {QStringLiteral("buttons"), shown},
            {QStringLiteral("help"), help},
            {QStringLiteral("tap"), tap}};
}

QString returnByLabel(const QDateTime &deadline, const QLocale &locale)
{
    return QStringLiteral("by ") + formattedDay(deadline.toLocalTime().date(), DayForm::WeekdayDayMonth, locale);
}

QList<NeedRow> entryRows(const NeedInputs &in, const QSet<QString> &gone)
{
    QList<Trip> trips;
    for (const Trip &t : in.trips)
        if (tripEnd(t) > in.now)
            trips << t;
    std::ranges::stable_sort(trips, [](const Trip &a, const Trip &b) { return a.departs < b.departs; });
    QList<NeedRow> rows;
    for (const Trip &t : std::as_const(trips)) {
        if (rows.size() >= kEntriesShown)
            break;
        const auto flag = in.entry.constFind(t.id());
        if (flag == in.entry.cend() || gone.contains(QStringLiteral("v") + t.id()))
            continue;
        const QString place = t.to.city.isEmpty() ? t.to.code : t.to.city;
        const QString word = flag->visa ? QStringLiteral("Visa") : flag->name.value_or(QStringLiteral("Authorisation"));
        NeedRow row;
        row.kind = NeedRow::Kind::Entry;
        row.key = QStringLiteral("v") + t.id();
        row.symbol = flag->visa ? QStringLiteral("exclamationmark.triangle") : QStringLiteral("doc.text");
        row.tint = flag->visa ? QStringLiteral("#F87171") : QStringLiteral("#FB923C");
        row.art = QStringLiteral("GlassPassport");
        row.title = place.isEmpty() ? word + QStringLiteral(" needed") : word + QStringLiteral(" for ") + place;
        row.detail = (flag->visa ? QStringLiteral("needed") : QStringLiteral("apply")) + QStringLiteral(" before ")
                     + formattedDay(t.departs.toTimeZone(in.clock.userZone()).date(), DayForm::WeekdayDayMonth, in.clock.locale);
        row.detailTint = flag->visa ? QStringLiteral("#FCA5A5") : QStringLiteral("#FDBA74");
        row.buttons = {{QStringLiteral("notNeeded"), QStringLiteral("Not needed"),
                        QStringLiteral("You don't need it for this trip: it won't be asked again")},
                       {QStringLiteral("done"), QStringLiteral("Done"), QStringLiteral("You have it for this trip")}};
        row.help = sentences({flag->headline, flag->note, QStringLiteral("Click to see the trip")});
        row.tap = QStringLiteral("trips");
        row.name = row.title;
        row.flag = *flag;
        rows << row;
    }
    return rows;
}

QString sentences(const QStringList &parts)
{
    QStringList out;
    for (QString part : parts) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        const QChar last = part.back();
        if (last != u'.' && last != u'!' && last != u'?' && last != u'\u2026')
            part += u'.';
        out << part;
    }
    return out.join(u' ');
}

QList<NeedRow> needRows(const NeedInputs &in, const QSet<QString> &gone)
{
    QList<NeedRow> rows;
    if (in.passportQuestion) {
        NeedRow row;
        row.kind = NeedRow::Kind::Passport;
        row.key = QStringLiteral("passport");
        row.symbol = QStringLiteral("person.text.rectangle");
        row.art = QStringLiteral("GlassPassport");
        row.title = QStringLiteral("Which passport do you travel with?");
        row.detail = QStringLiteral("so Mivel can check visas for your trips");
        row.detailTint = QStringLiteral("#FDBA74");
        row.buttons = {{QStringLiteral("choose"), QStringLiteral("Choose"), QString()}};
        rows << row;
    }
    rows << entryRows(in, gone);

    const QTimeZone zone = in.clock.userZone();
    // The day's first moment, which isn't midnight on a day whose midnight the clocks skip.
    const QDateTime dayTop = dayStart(in.now.toTimeZone(zone).date(), zone);
    QList<brief::Reminder> reminders;
    for (const brief::Reminder &r : in.reminders)
        if (!gone.contains(QStringLiteral("r") + r.id))
            reminders << r;
    std::ranges::stable_sort(reminders, [](const brief::Reminder &a, const brief::Reminder &b) {
        if (!a.due || !b.due)
            return a.due.has_value() && !b.due.has_value();
        return *a.due < *b.due;
    });
    for (const brief::Reminder &r : std::as_const(reminders)) {
        const bool overdue = r.due && r.due->isValid() && *r.due < dayTop;
        NeedRow row;
        row.kind = NeedRow::Kind::Reminder;
        row.key = QStringLiteral("r") + r.id;
        row.symbol = overdue ? QStringLiteral("exclamationmark.circle") : QStringLiteral("checklist");
        row.tint = overdue ? QStringLiteral("#F87171") : QString();
        row.title = r.title.trimmed().isEmpty() ? QStringLiteral("A reminder") : r.title.trimmed();
        row.detail = dueLabel(r.due, in.now, in.clock);
        row.detailTint = overdue ? QStringLiteral("#FCA5A5") : QStringLiteral("#8E8E96");
        row.buttons = {{QStringLiteral("done"), QStringLiteral("Done"), QString()}};
        row.name = row.title;
        row.reminder = r;
        rows << row;
    }

    for (const Bill &b : in.bills) {
        const QString key = QStringLiteral("b") + uuidKey(b.id);
        if (gone.contains(key))
            continue;
        NeedRow row;
        row.kind = NeedRow::Kind::Bill;
        row.key = key;
        row.symbol = QStringLiteral("creditcard");
        row.title = QStringLiteral("Pay ") + b.payee;
        if (b.amount) {
            const QString amount = moneyString(*b.amount, b.currency.value_or(in.homeCurrency), QString(), in.clock.locale);
            if (!amount.isEmpty())
                row.title += QStringLiteral(" · ") + amount;
        }
        row.detail = b.due ? QStringLiteral("due ") + relativeDayLabel(*b.due, in.now, in.clock.locale) : QStringLiteral("due soon");
        row.detailTint = QStringLiteral("#8E8E96");
        row.buttons = {{QStringLiteral("paid"), QStringLiteral("Mark paid"), QString()}};
        row.name = b.payee;
        row.id = b.id;
        rows << row;
    }

    // The cut to three comes before the hiding: a hidden one isn't replaced until the list changes.
    for (qsizetype i = 0; i < std::min<qsizetype>(kLooseEndsShown, in.looseEnds.size()); ++i) {
        const LooseEnd &end = in.looseEnds[i];
        const QString key = QStringLiteral("w") + end.id;
        if (gone.contains(key))
            continue;
        NeedRow row;
        row.kind = NeedRow::Kind::LooseEnd;
        row.key = key;
        row.symbol = QStringLiteral("person");
        row.title = end.person + QStringLiteral(" is waiting");
        QStringList detail;
        if (!end.subject.isEmpty())
            detail << end.subject;
        if (end.received.isValid())
            detail << QStringLiteral("since ")
                          + in.clock.locale.dayName(end.received.toTimeZone(zone).date().dayOfWeek(), QLocale::LongFormat);
        row.detail = detail.join(QStringLiteral(" · "));
        row.detailTint = QStringLiteral("#8E8E96");
        row.buttons = {{QStringLiteral("done"), QStringLiteral("Done"), QStringLiteral("Answered, or no answer needed")},
                       {QStringLiteral("reply"), QStringLiteral("Reply"), QString()}};
        row.name = end.person;
        row.looseEnd = end;
        rows << row;
    }

    const QDateTime returnsBefore = in.now.addSecs(kReturnWithinSeconds);
    for (const Order &o : in.returns) {
        const std::optional<QDateTime> deadline = o.returnDeadline();
        if (!o.mightReturn.value_or(false) || !deadline || !(*deadline < returnsBefore))
            continue;
        const QString key = QStringLiteral("o") + uuidKey(o.id);
        if (gone.contains(key))
            continue;
        NeedRow row;
        row.kind = NeedRow::Kind::Return;
        row.key = key;
        row.symbol = QStringLiteral("arrow.uturn.backward");
        row.tint = QStringLiteral("#F87171");
        row.title = QStringLiteral("Return ") + o.merchant;
        row.detail = returnByLabel(*deadline, in.clock.locale);
        row.detailTint = QStringLiteral("#FCA5A5");
        row.buttons = {{QStringLiteral("keep"), QStringLiteral("Keeping it"), QString()},
                       {QStringLiteral("sentBack"), QStringLiteral("Sent back"), QString()}};
        row.tap = QStringLiteral("orders");
        row.name = o.merchant;
        row.id = o.id;
        rows << row;
    }
    return rows;
}

std::expected<Undoable, QString> markEntryHandled(VisaCheck::HandledStore &handled, const VisaCheck::EntryFlag &flag)
{
    const QString key = flag.handledKey;
    if (key.isEmpty())
        return std::unexpected(QStringLiteral("This warning can't be put aside."));
    const bool had = handled.read([&](const QStringList &keys) { return keys.contains(key); });
    if (!had) {
        handled.modify([&](QStringList &keys) { VisaCheck::addHandledKey(keys, key); });
        if (auto saved = handled.save(); !saved) {
            handled.modify([&](QStringList &keys) { keys.removeAll(key); });
            return std::unexpected(QStringLiteral("Mivel couldn't save that: ") + saved.error());
        }
    }
    Undoable undo;
    VisaCheck::HandledStore *store = &handled;
    // Undoing brings the warning back: every equal key goes.
    undo.run = [store, key]() -> std::expected<void, QString> {
        store->modify([&](QStringList &keys) { keys.removeAll(key); });
        if (auto saved = store->save(); !saved)
            return std::unexpected(QStringLiteral("Mivel couldn't save that: ") + saved.error());
        return {};
    };
    return undo;
}

NeedSettled settleNeed(const NeedRow &row, const QString &button, const NeedReach &reach, const QDateTime &now)
{
    auto titled = [&](NeedSettled settled, const QString &outcome) -> NeedSettled {
        if (settled && *settled)
            (*settled)->title = row.name + QStringLiteral(" — ") + outcome;
        return settled;
    };
    const QString missing = QStringLiteral("Mivel can't reach where that is kept yet.");
    switch (row.kind) {
    case NeedRow::Kind::Entry: {
        if (!reach.handled || !row.flag || (button != QLatin1String("done") && button != QLatin1String("notNeeded")))
            return std::unexpected(missing);
        auto marked = markEntryHandled(*reach.handled, *row.flag);
        if (!marked)
            return std::unexpected(marked.error());
        return titled(std::optional<Undoable>(*marked), button == QLatin1String("done") ? QStringLiteral("done") : QStringLiteral("not needed"));
    }
    case NeedRow::Kind::Reminder: {
        if (!reach.completeReminder || !row.reminder || button != QLatin1String("done"))
            return std::unexpected(missing);
        auto done = reach.completeReminder(*row.reminder);
        if (!done)
            return std::unexpected(done.error());
        return titled(std::optional<Undoable>(*done), QStringLiteral("done"));
    }
    case NeedRow::Kind::Bill:
        if (!reach.bills || !row.id || button != QLatin1String("paid"))
            return std::unexpected(missing);
        return titled(settleBillPaid(*reach.bills, *row.id, now), QStringLiteral("paid"));
    case NeedRow::Kind::LooseEnd:
        if (!reach.looseEnds || !row.looseEnd || button != QLatin1String("done"))
            return std::unexpected(missing);
        return titled(settleLooseEnd(*reach.looseEnds, row.looseEnd->id), QStringLiteral("done"));
    case NeedRow::Kind::Return:
        if (!reach.orders || !row.id || (button != QLatin1String("keep") && button != QLatin1String("sentBack")))
            return std::unexpected(missing);
        if (button == QLatin1String("keep"))
            return titled(settleParcel(*reach.orders, *row.id, ParcelMark::Kept, now), QStringLiteral("keeping it"));
        return titled(settleParcel(*reach.orders, *row.id, ParcelMark::Returned, now), QStringLiteral("sent back"));
    case NeedRow::Kind::Passport:
        break;
    }
    return std::unexpected(missing);
}

} // namespace mivel::day
