#include "settings/settingstab.h"

#include <QUrl>
#include <QUrlQuery>

#include <array>

namespace mivel::settingstab {

namespace {

struct Entry {
    SettingsTab tab;
    const char *raw;
    const char *title;
    const char *symbol;
};

constexpr std::array kEntries{
    Entry{SettingsTab::General, "general", "General", "gearshape"},
    Entry{SettingsTab::AI, "ai", "AI", "brain"},
    Entry{SettingsTab::Voice, "voice", "Voice", "waveform"},
    Entry{SettingsTab::Suggestions, "suggestions", "Suggestions", "bell.badge"},
    Entry{SettingsTab::Memory, "memory", "Memory", "brain.head.profile"},
    Entry{SettingsTab::Mail, "mail", "Mail", "envelope"},
    Entry{SettingsTab::Connections, "connections", "Connections", "point.3.connected.trianglepath.dotted"},
    Entry{SettingsTab::Life, "life", "Life", "wallet.bifold"},
    Entry{SettingsTab::Home, "home", "Home", "house"},
    Entry{SettingsTab::Health, "health", "Health", "heart"},
    // The phone tab pairs a phone; the name says a phone, not one brand of it.
    Entry{SettingsTab::Phone, "iphone", "Phone", "iphone"},
    Entry{SettingsTab::Backup, "backup", "Backup", "externaldrive"},
};

const Entry &entry(SettingsTab tab)
{
    return kEntries[static_cast<std::size_t>(tab)];
}

} // namespace

QList<SettingsTab> all()
{
    QList<SettingsTab> tabs;
    for (const Entry &e : kEntries)
        tabs << e.tab;
    return tabs;
}

QString rawValue(SettingsTab tab)
{
    return QLatin1String(entry(tab).raw);
}

QString title(SettingsTab tab)
{
    return QLatin1String(entry(tab).title);
}

QString symbol(SettingsTab tab)
{
    return QLatin1String(entry(tab).symbol);
}

std::optional<SettingsTab> fromRaw(const QString &raw)
{
    for (const Entry &e : kEntries) {
        if (raw == QLatin1String(e.raw))
            return e.tab;
    }
    return std::nullopt;
}

std::optional<SettingsTab> fromLink(const QUrl &url)
{
    const QUrlQuery query(url);
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == QLatin1String("tab"))
            return fromRaw(value); // the first "tab" decides, also when it names nothing
    }
    return std::nullopt;
}

} // namespace mivel::settingstab
