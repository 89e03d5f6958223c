// GIO first: its headers name struct members "signals", which Qt's headers make a keyword.
#include <gio/gio.h>

#include "app/desktopclock.h"

#include <cstring>

namespace mivel {
namespace {

constexpr const char *kSchema = "org.gnome.desktop.interface";
constexpr const char *kKey = "clock-format";

// The desktop interface settings, made once when their schema (with the key) is installed; none
// otherwise (g_settings_new aborts on a schema it doesn't know).
GSettings *interfaceSettings()
{
    static GSettings *settings = [] () -> GSettings * {
        GSettingsSchemaSource *source = g_settings_schema_source_get_default();
        if (!source)
            return nullptr;
        GSettingsSchema *schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
        if (!schema)
            return nullptr;
        const bool hasKey = g_settings_schema_has_key(schema, kKey);
        g_settings_schema_unref(schema);
        return hasKey ? g_settings_new(kSchema) : nullptr;
    }();
    return settings;
}

} // namespace

HourCycle hourCycleOf(const char *clockFormat)
{
    if (!clockFormat)
        return HourCycle::Locale;
    if (std::strcmp(clockFormat, "24h") == 0)
        return HourCycle::TwentyFour;
    if (std::strcmp(clockFormat, "12h") == 0)
        return HourCycle::Twelve;
    return HourCycle::Locale;
}

HourCycle desktopHourCycle()
{
    GSettings *settings = interfaceSettings();
    if (!settings)
        return HourCycle::Locale;
    gchar *value = g_settings_get_string(settings, kKey);
    const HourCycle cycle = hourCycleOf(value);
    g_free(value);
    return cycle;
}

} // namespace mivel
