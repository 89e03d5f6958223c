#include "home/views/modesrow.h"

#include <QSet>
#include <QVariantMap>

namespace mivel {

QList<ModePill> modePills(const QList<HomeMode> &modes, const QStringList &shortcuts, bool hasDevices,
                          const std::optional<QString> &active, bool canPutBack)
{
    const auto is = [&](const QString &text) { return active && *active == text; };
    QList<ModePill> pills;
    if (hasDevices) {
        ModePill off{ModePill::Kind::AllOff, QStringLiteral("Everything off"), QStringLiteral("power"),
                     QStringLiteral("Lights, air, screens and plugs. Not the fridge, the washing, or anything that locks."),
                     is(QStringLiteral("off")), {}, {}};
        pills << off;
    }
    for (const HomeMode &mode : modes) {
        ModePill pill{ModePill::Kind::Mode, mode.name, mode.symbol, {}, false, mode.id, {}};
        pill.lit = is(mode.id.toString(QUuid::WithoutBraces).toUpper());
        pills << pill;
    }
    QSet<QString> seen;
    for (const QString &name : shortcuts) {
        if (seen.contains(name))
            continue;
        seen.insert(name);
        pills << ModePill{ModePill::Kind::Shortcut, name, QStringLiteral("house"),
                          QStringLiteral("Your shortcut, run by this computer"), is(QStringLiteral("shortcut:") + name), {}, name};
    }
    if (canPutBack)
        pills << ModePill{ModePill::Kind::PutBack, QStringLiteral("Put back"), QStringLiteral("arrow.uturn.backward"), {}, false, {}, {}};
    return pills;
}

void HomeModesRow::show(const QList<HomeMode> &modes, const QStringList &shortcuts, bool hasDevices,
                        const std::optional<QString> &active, bool canPutBack)
{
    QList<ModePill> pills = modePills(modes, shortcuts, hasDevices, active, canPutBack);
    // The same pills draw nothing new.
    const bool same = pills.size() == m_pills.size()
        && std::equal(pills.begin(), pills.end(), m_pills.begin(), [](const ModePill &a, const ModePill &b) {
               return a.kind == b.kind && a.title == b.title && a.symbol == b.symbol && a.lit == b.lit && a.mode == b.mode
                   && a.shortcut == b.shortcut;
           });
    if (same)
        return;
    m_pills = std::move(pills);
    Q_EMIT changed();
}

QVariantList HomeModesRow::pills() const
{
    static const char *kinds[] = {"off", "mode", "shortcut", "putBack"};
    QVariantList list;
    for (const ModePill &pill : m_pills)
        list << QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kinds[int(pill.kind)])},
                            {QStringLiteral("title"), pill.title},
                            {QStringLiteral("symbol"), pill.symbol},
                            {QStringLiteral("tooltip"), pill.tooltip},
                            {QStringLiteral("lit"), pill.lit}};
    return list;
}

void HomeModesRow::press(int index)
{
    if (index < 0 || index >= m_pills.size())
        return;
    const ModePill pill = m_pills[index];
    switch (pill.kind) {
    case ModePill::Kind::AllOff: Q_EMIT allOff(); break;
    case ModePill::Kind::PutBack: Q_EMIT putBack(); break;
    case ModePill::Kind::Mode: Q_EMIT run(pill.mode); break;
    case ModePill::Kind::Shortcut: Q_EMIT runShortcut(pill.shortcut); break;
    }
}

} // namespace mivel
