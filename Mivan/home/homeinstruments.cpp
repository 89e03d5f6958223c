#include "home/homeinstruments.h"

#include "app/relativedate.h"
#include "home/homenow.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace mivel::HomeInstruments {

namespace {

const QColor kGrey(QStringLiteral("#3F3F46"));
const QColor kOrange(QStringLiteral("#FDBA74"));

// The reading a bar, the scale and the sort go by: none counts as 0 W.
double reported(const HomeDevice &d)
{
    return d.state && d.state->power ? *d.state->power : 0;
}

// What a bar draws: nothing while off or unreachable.
double drawn(const HomeDevice &d)
{
    if (d.unreachable == true || (d.state && d.state->on == false))
        return 0;
    return reported(d);
}

QString firstWord(const QString &name)
{
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? name : words.first();
}

bool isDoor(const HomeDevice &d)
{
    return homeKindFromRaw(d.kind) == HomeKind::Lock;
}

bool reportsUnlocked(const HomeDevice &d)
{
    return d.state && d.state->locked == false;
}

QVariantList barList(const QList<Bar> &bars)
{
    QVariantList list;
    for (const Bar &b : bars)
        list.append(QVariantMap{{QStringLiteral("id"), b.id},
                                {QStringLiteral("top"), b.top},
                                {QStringLiteral("label"), b.label},
                                {QStringLiteral("tooltip"), b.tooltip},
                                {QStringLiteral("height"), b.height},
                                {QStringLiteral("lit"), b.watts > 0},
                                {QStringLiteral("tint"), b.tint}});
    return list;
}

} // namespace

UsingNow usingNow(const QList<HomeDevice> &metered)
{
    UsingNow card;
    QList<HomeDevice> shown = metered;
    if (shown.size() >= 5) {
        std::stable_sort(shown.begin(), shown.end(),
                         [](const HomeDevice &a, const HomeDevice &b) { return reported(a) > reported(b); });
        shown = shown.mid(0, 4);
    }
    double scale = kBarScale;
    for (const HomeDevice &d : shown)
        scale = std::max(scale, reported(d));
    card.figure = HomeNow::watts(HomeNow::totalWatts(metered));
    const qsizetype n = metered.size();
    card.note = QStringLiteral("from the %1 thing%2 that report%3 power")
                    .arg(n)
                    .arg(n == 1 ? QString() : QStringLiteral("s"))
                    .arg(n == 1 ? QStringLiteral("s") : QString());
    for (const HomeDevice &d : shown) {
        Bar bar;
        bar.id = d.id;
        bar.watts = drawn(d);
        const bool lit = bar.watts > 0;
        bar.top = lit ? HomeNow::watts(bar.watts) : QStringLiteral("off");
        bar.label = firstWord(d.name);
        bar.tooltip = d.name + QStringLiteral(": ") + bar.top;
        bar.height = lit ? 106 * bar.watts / scale + 14 : 6;
        bar.tint = lit ? HomeNow::tint(d) : kGrey;
        card.bars.append(bar);
    }
    return card;
}

double tubeFill(double fraction)
{
    if (!(fraction >= 0.06)) // a reading below the range, or none that is a number, shows a sliver
        return 0.06 * kTubeHeight;
    return std::min(fraction, 1.0) * kTubeHeight;
}

AirView airView(const QString &room, std::optional<double> temperature, std::optional<double> humidity,
                std::optional<double> co2)
{
    AirView card;
    card.title = QStringLiteral("Air in the ") + room.toLower();
    card.figure = HomeNow::Air::headline(temperature, humidity, co2);
    card.note = HomeNow::Air{room, temperature, humidity, co2}.advice();
    card.stuffy = co2 && *co2 >= 1000;
    if (temperature)
        card.tubes.append({tubeFill((*temperature - 10) / 19), QColor(QStringLiteral("#FB923C")),
                           HomeNow::degrees(*temperature), QStringLiteral("temp")});
    if (humidity)
        card.tubes.append({tubeFill(*humidity / 100), QColor(QStringLiteral("#38BDF8")),
                           HomeNow::whole(*humidity) + QLatin1Char('%'), QStringLiteral("humid")});
    if (co2)
        card.tubes.append({tubeFill(*co2 / 1500), *co2 < 1000 ? QColor(QStringLiteral("#10B981")) : kOrange,
                           HomeNow::whole(*co2), QStringLiteral("CO\u2082")});
    return card;
}

QString lastCheck(const QDateTime &date, const QDateTime &now)
{
    if (date.secsTo(now) < 90)
        return QStringLiteral("checked just now");
    return QStringLiteral("checked ") + relativeDateText(date, now).value_or(QString());
}

Doors doors(const QList<HomeDevice> &locks, const std::optional<QDateTime> &updated, const QDateTime &now)
{
    Doors card;
    const HomeDevice *subject = nullptr;
    for (const HomeDevice &d : locks)
        if (reportsUnlocked(d)) {
            subject = &d;
            break;
        }
    card.unlocked = subject != nullptr;
    if (!subject && !locks.isEmpty())
        subject = &locks.first();
    card.figure = card.unlocked ? QStringLiteral("Unlocked") : QStringLiteral("Locked");
    QStringList parts;
    if (card.unlocked || locks.size() < 2) {
        if (subject)
            parts << subject->name.toLower();
    } else {
        parts << QStringLiteral("%1 doors").arg(locks.size());
    }
    std::optional<QDateTime> checked = updated && updated->isValid() ? updated : std::nullopt;
    if (!checked && subject && subject->lastSeen && subject->lastSeen->isValid())
        checked = subject->lastSeen;
    if (checked)
        parts << lastCheck(*checked, now);
    card.detail = parts.join(QStringLiteral(" \u00B7 "));
    if (card.unlocked) {
        card.button = QStringLiteral("Lock ") + subject->name.toLower();
        card.lockId = subject->id;
    }
    return card;
}

View view(const QList<HomeDevice> &devices, const std::optional<QDateTime> &updated, const QDateTime &now)
{
    View v;
    const QList<HomeDevice> metered = HomeNow::metered(devices);
    if (!metered.isEmpty())
        v.usingNow = usingNow(metered);
    if (const auto air = HomeNow::air(devices))
        v.air = airView(air->room, air->temperature, air->humidity, air->co2);
    QList<HomeDevice> locks;
    for (const HomeDevice &d : devices)
        if (isDoor(d))
            locks.append(d);
    if (!locks.isEmpty())
        v.doors = doors(locks, updated, now);
    return v;
}

QVariantMap toVariant(const View &v)
{
    QVariantMap map;
    if (v.usingNow)
        map.insert(QStringLiteral("usingNow"), QVariantMap{{QStringLiteral("figure"), v.usingNow->figure},
                                                           {QStringLiteral("note"), v.usingNow->note},
                                                           {QStringLiteral("bars"), barList(v.usingNow->bars)}});
    if (v.air) {
        QVariantList tubes;
        for (const Tube &t : v.air->tubes)
            tubes.append(QVariantMap{{QStringLiteral("fill"), t.fill},
                                     {QStringLiteral("color"), t.color},
                                     {QStringLiteral("value"), t.value},
                                     {QStringLiteral("name"), t.name}});
        map.insert(QStringLiteral("air"), QVariantMap{{QStringLiteral("title"), v.air->title},
                                                      {QStringLiteral("figure"), v.air->figure},
                                                      {QStringLiteral("note"), v.air->note},
                                                      {QStringLiteral("stuffy"), v.air->stuffy},
                                                      {QStringLiteral("tubes"), tubes}});
    }
    if (v.doors)
        map.insert(QStringLiteral("doors"), QVariantMap{{QStringLiteral("unlocked"), v.doors->unlocked},
                                                        {QStringLiteral("figure"), v.doors->figure},
                                                        {QStringLiteral("detail"), v.doors->detail},
                                                        {QStringLiteral("button"), v.doors->button},
                                                        {QStringLiteral("lockId"), v.doors->lockId}});
    return map;
}

} // namespace mivel::HomeInstruments
