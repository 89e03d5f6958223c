#include "ui/symbols.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QMutex>
#include <QResource>

#include <algorithm>
#include <array>
#include <iterator>

namespace mivel {

namespace {

struct Entry {
    const char *symbol;   // the system symbol name the app's views use
    const char *material; // the Material Icons name standing for it
    char16_t codepoint;   // where that icon sits in the font
};

// Sorted by symbol name (checked by the tests), so lookups are a binary search.
constexpr Entry kEntries[] = {
    {"air.conditioner.horizontal.fill", "ac_unit", 0xeb3b},
    {"air.purifier.fill", "air", 0xefd8},
    {"airplane", "flight", 0xe539},
    {"airplane.arrival", "flight_land", 0xe904},
    {"airplane.departure", "flight_takeoff", 0xe905},
    {"alarm.fill", "alarm", 0xe855},
    {"app.badge.fill", "app_registration", 0xef40},
    {"app.dashed", "check_box_outline_blank", 0xe835},
    {"applewatch", "watch", 0xe334},
    {"archivebox", "archive", 0xe149},
    {"archivebox.circle.fill", "archive", 0xe149},
    {"archivebox.fill", "archive", 0xe149},
    {"arrow.clockwise", "refresh", 0xe5d5},
    {"arrow.counterclockwise", "replay", 0xe042},
    {"arrow.counterclockwise.circle.fill", "replay_circle_filled", 0xe9d8},
    {"arrow.down.circle.fill", "arrow_circle_down", 0xf181},
    {"arrow.down.doc.fill", "file_download", 0xe2c4},
    {"arrow.down.right", "south_east", 0xf1e4},
    {"arrow.down.right.and.arrow.up.left", "close_fullscreen", 0xf1cf},
    {"arrow.left.arrow.right", "swap_horiz", 0xe8d4},
    {"arrow.left.arrow.right.circle.fill", "swap_horizontal_circle", 0xe933},
    {"arrow.right", "arrow_forward", 0xe5c8},
    {"arrow.triangle.2.circlepath", "sync", 0xe627},
    {"arrow.triangle.branch", "call_split", 0xe0b6},
    {"arrow.triangle.pull", "call_merge", 0xe0b3},
    {"arrow.up", "arrow_upward", 0xe5d8},
    {"arrow.up.circle.fill", "arrow_circle_up", 0xf182},
    {"arrow.up.forward.app", "open_in_new", 0xe89e},
    {"arrow.up.left.and.arrow.down.right", "open_in_full", 0xf1ce},
    {"arrow.up.right", "north_east", 0xf1e1},
    {"arrow.up.right.circle.fill", "arrow_circle_up", 0xf182},
    {"arrow.uturn.backward", "undo", 0xe166},
    {"arrow.uturn.backward.circle.fill", "undo", 0xe166},
    {"arrowshape.turn.up.left", "reply", 0xe15e},
    {"arrowshape.turn.up.left.fill", "reply", 0xe15e},
    {"bag.fill", "shopping_bag", 0xf1cc},
    {"banknote", "payments", 0xef63},
    {"banknote.fill", "attach_money", 0xe227},
    {"battery.100", "battery_full", 0xe1a4},
    {"battery.100percent", "battery_full", 0xe1a4},
    {"battery.25percent", "battery_alert", 0xe19c},
    {"bed.double", "bed", 0xefdf},
    {"bed.double.fill", "bed", 0xefdf},
    {"bell", "notifications_none", 0xe7f5},
    {"bell.badge", "notifications_active", 0xe7f7},
    {"bolt", "bolt", 0xea0b},
    {"bolt.fill", "bolt", 0xea0b},
    {"bolt.heart.fill", "monitor_heart", 0xeaa2},
    {"bolt.horizontal.circle.fill", "offline_bolt", 0xe932},
    {"book.closed", "book", 0xe865},
    {"book.fill", "menu_book", 0xea19},
    {"bookmark.fill", "bookmark", 0xe866},
    {"books.vertical.fill", "library_books", 0xe02f},
    {"brain", "psychology", 0xea4a},
    {"brain.head.profile", "psychology", 0xea4a},
    {"briefcase.fill", "work", 0xe8f9},
    {"bubble.left", "chat_bubble_outline", 0xe0cb},
    {"bubble.left.and.text.bubble.right", "forum", 0xe0bf},
    {"bubble.left.and.text.bubble.right.fill", "forum", 0xe0bf},
    {"building.2", "apartment", 0xea40},
    {"calendar", "calendar_today", 0xe935},
    {"calendar.badge.checkmark", "event_available", 0xe614},
    {"calendar.badge.clock", "pending_actions", 0xf1bb},
    {"calendar.badge.plus", "edit_calendar", 0xe742},
    {"camera.fill", "photo_camera", 0xe412},
    {"camera.macro", "local_florist", 0xe545},
    {"capsule.fill", "eco", 0xea35},
    {"car", "directions_car", 0xe531},
    {"car.fill", "directions_car", 0xe531},
    {"carrot.fill", "eco", 0xea35},
    {"cart.fill", "shopping_cart", 0xe8cc},
    {"cellularbars", "signal_cellular_alt", 0xe202},
    {"chair.fill", "event_seat", 0xe903},
    {"chart.bar.fill", "bar_chart", 0xe26b},
    {"chart.bar.xaxis", "bar_chart", 0xe26b},
    {"chart.line.uptrend.xyaxis", "show_chart", 0xe6e1},
    {"chart.pie.fill", "pie_chart", 0xe6c4},
    {"checklist", "checklist", 0xe6b1},
    {"checkmark", "check", 0xe5ca},
    {"checkmark.circle", "check_circle_outline", 0xe92d},
    {"checkmark.circle.fill", "check_circle", 0xe86c},
    {"checkmark.seal", "verified", 0xef76},
    {"checkmark.seal.fill", "verified", 0xef76},
    {"checkmark.shield", "verified_user", 0xe8e8},
    {"chevron.down", "expand_more", 0xe5cf},
    {"chevron.left", "chevron_left", 0xe5cb},
    {"chevron.left.forwardslash.chevron.right", "code", 0xe86f},
    {"chevron.right", "chevron_right", 0xe5cc},
    {"chevron.up", "expand_less", 0xe5ce},
    {"circle", "radio_button_unchecked", 0xe836},
    {"circle.dashed", "data_usage", 0xe1af},
    {"circle.dotted.circle", "trip_origin", 0xe57b},
    {"circle.fill", "circle", 0xef4a},
    {"circle.hexagongrid.fill", "apps", 0xe5c3},
    {"clock", "schedule", 0xe8b5},
    {"clock.arrow.circlepath", "history", 0xe889},
    {"clock.fill", "schedule", 0xe8b5},
    {"cloud.bolt.rain.fill", "thunderstorm", 0xebdb},
    {"cloud.drizzle.fill", "umbrella", 0xf1ad},
    {"cloud.fill", "cloud", 0xe2bd},
    {"cloud.fog.fill", "foggy", 0xe818},
    {"cloud.heavyrain.fill", "umbrella", 0xf1ad},
    {"cloud.moon.fill", "nights_stay", 0xea46},
    {"cloud.rain.fill", "umbrella", 0xf1ad},
    {"cloud.sleet.fill", "grain", 0xe3ea},
    {"cloud.snow.fill", "cloudy_snowing", 0xe810},
    {"cloud.sun", "wb_cloudy", 0xe42d},
    {"cloud.sun.fill", "wb_cloudy", 0xe42d},
    {"command", "keyboard", 0xe312},
    {"cpu", "memory", 0xe322},
    {"creditcard", "credit_card", 0xe870},
    {"creditcard.fill", "credit_card", 0xe870},
    {"cross.case.fill", "local_hospital", 0xe548},
    {"cross.vial.fill", "science", 0xea4b},
    {"cup.and.saucer.fill", "local_cafe", 0xe541},
    {"cursorarrow", "mouse", 0xe323},
    {"cylinder.split.1x2", "storage", 0xe1db},
    {"desktopcomputer", "desktop_windows", 0xe30c},
    {"dishwasher.fill", "kitchen", 0xeb47},
    {"doc", "insert_drive_file", 0xe24d},
    {"doc.badge.clock", "update", 0xe923},
    {"doc.badge.clock.fill", "update", 0xe923},
    {"doc.badge.ellipsis", "pending", 0xef64},
    {"doc.on.clipboard", "content_paste", 0xe14f},
    {"doc.on.doc", "content_copy", 0xe14d},
    {"doc.on.doc.fill", "file_copy", 0xe173},
    {"doc.plaintext", "description", 0xe873},
    {"doc.richtext", "article", 0xef42},
    {"doc.text", "article", 0xef42},
    {"doc.text.fill", "description", 0xe873},
    {"doc.text.magnifyingglass", "find_in_page", 0xe880},
    {"dot.radiowaves.left.and.right", "sensors", 0xe51e},
    {"drop", "water_drop", 0xe798},
    {"drop.fill", "water_drop", 0xe798},
    {"dumbbell.fill", "fitness_center", 0xeb43},
    {"ellipsis", "more_horiz", 0xe5d3},
    {"ellipsis.circle", "more_horiz", 0xe5d3},
    {"envelope", "mail_outline", 0xe0e1},
    {"envelope.badge", "mark_email_unread", 0xf18a},
    {"envelope.fill", "email", 0xe0be},
    {"envelope.open", "drafts", 0xe151},
    {"envelope.open.fill", "drafts", 0xe151},
    {"exclamationmark.circle", "error_outline", 0xe001},
    {"exclamationmark.circle.fill", "error", 0xe000},
    {"exclamationmark.heart.fill", "monitor_heart", 0xeaa2},
    {"exclamationmark.magnifyingglass", "find_in_page", 0xe880},
    {"exclamationmark.triangle", "warning_amber", 0xf083},
    {"exclamationmark.triangle.fill", "warning", 0xe002},
    {"externaldrive", "save", 0xe161},
    {"externaldrive.fill.badge.timemachine", "backup", 0xe864},
    {"eye", "visibility", 0xe8f4},
    {"eye.slash", "visibility_off", 0xe8f5},
    {"face.smiling.inverse", "sentiment_satisfied", 0xe813},
    {"fan.fill", "toys", 0xe332},
    {"fan.oscillation.fill", "toys", 0xe332},
    {"figure.and.child.holdinghands", "family_restroom", 0xf1a2},
    {"figure.flexibility", "accessibility_new", 0xe92c},
    {"figure.hiking", "hiking", 0xe50a},
    {"figure.indoor.soccer", "sports_soccer", 0xea2f},
    {"figure.mind.and.body", "self_improvement", 0xea78},
    {"figure.mixed.cardio", "fitness_center", 0xeb43},
    {"figure.outdoor.cycle", "directions_bike", 0xe52f},
    {"figure.pool.swim", "pool", 0xeb48},
    {"figure.run", "directions_run", 0xe566},
    {"figure.stand", "accessibility", 0xe84e},
    {"figure.strengthtraining.traditional", "fitness_center", 0xeb43},
    {"figure.tennis", "sports_tennis", 0xea32},
    {"figure.walk", "directions_walk", 0xe536},
    {"figure.walk.departure", "hiking", 0xe50a},
    {"figure.walk.motion", "directions_walk", 0xe536},
    {"figure.yoga", "self_improvement", 0xea78},
    {"flag", "flag", 0xe153},
    {"flame.circle", "local_fire_department", 0xef55},
    {"flame.fill", "local_fire_department", 0xef55},
    {"folder", "folder_open", 0xe2c8},
    {"folder.badge.plus", "create_new_folder", 0xe2cc},
    {"folder.fill", "folder", 0xe2c7},
    {"fork.knife", "restaurant", 0xe56c},
    {"gauge.with.dots.needle.67percent", "speed", 0xe9e4},
    {"gauge.with.needle", "speed", 0xe9e4},
    {"gearshape", "settings", 0xe8b8},
    {"gearshape.fill", "settings", 0xe8b8},
    {"globe", "public", 0xe80b},
    {"globe.europe.africa", "public", 0xe80b},
    {"globe.europe.africa.fill", "public", 0xe80b},
    {"graduationcap.fill", "school", 0xe80c},
    {"hammer", "construction", 0xea3c},
    {"hammer.fill", "construction", 0xea3c},
    {"hand.raised.fill", "pan_tool", 0xe925},
    {"hand.tap.fill", "touch_app", 0xe913},
    {"hand.wave.fill", "waving_hand", 0xe766},
    {"heart", "favorite_border", 0xe87e},
    {"heart.circle.fill", "favorite", 0xe87d},
    {"heart.fill", "favorite", 0xe87d},
    {"heart.text.square.fill", "favorite", 0xe87d},
    {"hifispeaker.fill", "speaker", 0xe32d},
    {"homepod.fill", "speaker", 0xe32d},
    {"hourglass", "hourglass_empty", 0xe88b},
    {"house", "house", 0xea44},
    {"house.and.flag.fill", "cottage", 0xe587},
    {"house.fill", "home", 0xe88a},
    {"icloud", "cloud", 0xe2bd},
    {"info.circle", "info_outline", 0xe88f},
    {"info.circle.fill", "info", 0xe88e},
    {"internaldrive.fill", "storage", 0xe1db},
    {"iphone", "smartphone", 0xe32c},
    {"key.fill", "key", 0xe73c},
    {"keyboard", "keyboard", 0xe312},
    {"laptopcomputer", "laptop", 0xe31e},
    {"largecircle.fill.circle", "radio_button_checked", 0xe837},
    {"leaf.fill", "eco", 0xea35},
    {"light.beacon.max.fill", "light", 0xf02a},
    {"lightbulb", "lightbulb_outline", 0xe90f},
    {"lightbulb.fill", "lightbulb", 0xe0f0},
    {"link", "link", 0xe157},
    {"list.bullet", "format_list_bulleted", 0xe241},
    {"list.bullet.clipboard", "assignment", 0xe85d},
    {"list.bullet.rectangle.portrait.fill", "list_alt", 0xe0ee},
    {"location.fill", "near_me", 0xe569},
    {"lock.doc", "enhanced_encryption", 0xe63f},
    {"lock.fill", "lock", 0xe897},
    {"lock.open.fill", "lock_open", 0xe898},
    {"lock.shield.fill", "security", 0xe32a},
    {"lungs.fill", "air", 0xefd8},
    {"macbook", "laptop_mac", 0xe320},
    {"magnifyingglass", "search", 0xe8b6},
    {"megaphone.fill", "campaign", 0xef49},
    {"memorychip", "memory", 0xe322},
    {"menubar.rectangle", "web_asset", 0xe069},
    {"mic", "mic_none", 0xe02a},
    {"mic.fill", "mic", 0xe029},
    {"mic.slash", "mic_off", 0xe02b},
    {"mic.slash.fill", "mic_off", 0xe02b},
    {"minus", "remove", 0xe15b},
    {"minus.circle", "remove_circle_outline", 0xe15d},
    {"minus.circle.fill", "remove_circle", 0xe15c},
    {"moon.fill", "dark_mode", 0xe51c},
    {"moon.haze.fill", "nights_stay", 0xea46},
    {"moon.stars.fill", "nights_stay", 0xea46},
    {"moon.zzz", "bedtime", 0xef44},
    {"moon.zzz.fill", "nights_stay", 0xea46},
    {"mouth.fill", "mood", 0xe7f2},
    {"network", "lan", 0xeb2f},
    {"note.text", "sticky_note_2", 0xf1fc},
    {"oven.fill", "microwave", 0xf204},
    {"paintbrush.pointed.fill", "brush", 0xe3ae},
    {"paperclip", "attach_file", 0xe226},
    {"pause.circle.fill", "pause_circle_filled", 0xe035},
    {"pause.fill", "pause", 0xe034},
    {"pencil.and.outline", "edit", 0xe3c9},
    {"person", "person_outline", 0xe7ff},
    {"person.2", "group", 0xe7ef},
    {"person.badge.clock", "pending_actions", 0xf1bb},
    {"person.crop.circle.badge.questionmark", "person_search", 0xf106},
    {"person.fill", "person", 0xe7fd},
    {"person.text.rectangle", "badge", 0xea67},
    {"photo", "image", 0xe3f4},
    {"pills.fill", "medication", 0xf033},
    {"pin.fill", "push_pin", 0xf10d},
    {"play.fill", "play_arrow", 0xe037},
    {"plus", "add", 0xe145},
    {"plus.circle", "add_circle_outline", 0xe148},
    {"point.3.connected.trianglepath.dotted", "hub", 0xe9f4},
    {"power", "power_settings_new", 0xe8ac},
    {"powerplug.fill", "power", 0xe63c},
    {"questionmark.bubble", "contact_support", 0xe94c},
    {"questionmark.circle", "help_outline", 0xe8fd},
    {"quote.bubble.fill", "chat_bubble", 0xe0ca},
    {"quote.opening", "format_quote", 0xe244},
    {"receipt", "receipt", 0xe8b0},
    {"receipt.fill", "receipt", 0xe8b0},
    {"rectangle.3.group.fill", "dashboard", 0xe871},
    {"rectangle.split.3x1", "view_column", 0xe8ec},
    {"refrigerator.fill", "kitchen", 0xeb47},
    {"repeat", "repeat", 0xe040},
    {"repeat.circle.fill", "repeat_on", 0xe9d6},
    {"run", "directions_run", 0xe566},
    {"safari", "explore", 0xe87a},
    {"scalemass.fill", "monitor_weight", 0xf039},
    {"scope", "gps_fixed", 0xe1b3},
    {"sensor.fill", "sensors", 0xe51e},
    {"shield.fill", "shield", 0xe9e0},
    {"shield.lefthalf.filled", "shield", 0xe9e0},
    {"shippingbox", "inventory_2", 0xe1a1},
    {"shippingbox.circle.fill", "local_shipping", 0xe558},
    {"shippingbox.fill", "inventory_2", 0xe1a1},
    {"sidebar.left", "view_sidebar", 0xf114},
    {"sidebar.right", "view_sidebar", 0xf114},
    {"slider.horizontal.3", "tune", 0xe429},
    {"snowflake", "ac_unit", 0xeb3b},
    {"sparkle", "flare", 0xe3e4},
    {"sparkle.magnifyingglass", "manage_search", 0xf02f},
    {"sparkles", "auto_awesome", 0xe65f},
    {"speaker.wave.2", "volume_up", 0xe050},
    {"speaker.wave.2.fill", "volume_up", 0xe050},
    {"speedometer", "speed", 0xe9e4},
    {"sportscourt.fill", "sports_tennis", 0xea32},
    {"square.and.arrow.up", "ios_share", 0xe6b8},
    {"square.and.pencil", "edit_note", 0xe745},
    {"square.grid.2x2", "grid_view", 0xe9b0},
    {"square.grid.2x2.fill", "grid_view", 0xe9b0},
    {"square.on.square.dashed", "filter_none", 0xe3e0},
    {"square.stack", "layers", 0xe53b},
    {"square.stack.3d.up", "layers", 0xe53b},
    {"square.stack.3d.up.fill", "layers", 0xe53b},
    {"stethoscope", "medical_services", 0xf109},
    {"stop.circle.fill", "stop_circle", 0xef71},
    {"stop.fill", "stop", 0xe047},
    {"suitcase", "luggage", 0xf235},
    {"sun.horizon.fill", "wb_sunny", 0xe430},
    {"sun.max", "light_mode", 0xe518},
    {"sun.max.fill", "wb_sunny", 0xe430},
    {"sunrise.fill", "wb_twilight", 0xe1c6},
    {"sunset.fill", "brightness_4", 0xe3a9},
    {"tablecells.fill", "table_chart", 0xe265},
    {"tag.fill", "local_offer", 0xe54e},
    {"takeoutbag.and.cup.and.straw.fill", "takeout_dining", 0xea74},
    {"terminal", "terminal", 0xeb8e},
    {"text.alignleft", "format_align_left", 0xe236},
    {"text.book.closed.fill", "chrome_reader_mode", 0xe86d},
    {"text.bubble", "chat", 0xe0b7},
    {"thermometer", "thermostat", 0xf076},
    {"ticket.fill", "confirmation_number", 0xe638},
    {"timer", "timer", 0xe425},
    {"train.side.front.car", "train", 0xe570},
    {"tram", "tram", 0xe571},
    {"tram.fill", "tram", 0xe571},
    {"trash", "delete_outline", 0xe92e},
    {"trash.fill", "delete", 0xe872},
    {"tray.and.arrow.down.fill", "move_to_inbox", 0xe168},
    {"tray.full", "inbox", 0xe156},
    {"tray.full.fill", "inbox", 0xe156},
    {"triangle", "change_history", 0xe86b},
    {"trophy.fill", "emoji_events", 0xea23},
    {"tv", "tv", 0xe333},
    {"umbrella.fill", "umbrella", 0xf1ad},
    {"video.fill", "videocam", 0xe04b},
    {"wallet.bifold", "account_balance_wallet", 0xe850},
    {"washer.fill", "local_laundry_service", 0xe54a},
    {"wave.3.right", "sensors", 0xe51e},
    {"waveform", "graphic_eq", 0xe1b8},
    {"waveform.path.ecg", "monitor_heart", 0xeaa2},
    {"web.camera.fill", "videocam", 0xe04b},
    {"wifi", "wifi", 0xe63e},
    {"wifi.router.fill", "router", 0xe328},
    {"wifi.slash", "wifi_off", 0xe648},
    {"wind", "air", 0xefd8},
    {"wrench.and.screwdriver.fill", "build", 0xe869},
    {"wrench.fill", "build", 0xe869},
    {"xmark", "close", 0xe5cd},
    {"xmark.circle", "highlight_off", 0xe888},
    {"xmark.circle.fill", "cancel", 0xe5c9},
};

// An unknown name shows this neutral mark rather than nothing.
constexpr Entry kFallback = {"", "category", 0xe574};

const Entry *find(QLatin1StringView name)
{
    const auto less = [](const Entry &e, QLatin1StringView n) { return QLatin1StringView(e.symbol) < n; };
    const auto *it = std::lower_bound(std::begin(kEntries), std::end(kEntries), name, less);
    return it != std::end(kEntries) && QLatin1StringView(it->symbol) == name ? it : nullptr;
}

// The entry for a name, trying shorter forms: "shippingbox.circle.fill" falls back to
// "shippingbox.circle" and then "shippingbox" when the longer names have no icon.
const Entry &resolve(const QString &name)
{
    QByteArray key = name.trimmed().toLatin1();
    while (!key.isEmpty()) {
        if (const Entry *e = find(QLatin1StringView(key)))
            return *e;
        const qsizetype dot = key.lastIndexOf('.');
        if (dot < 0)
            break;
        key.truncate(dot);
    }
    return kFallback;
}

} // namespace

QString Symbols::glyph(const QString &symbolName)
{
    return QString(QChar(resolve(symbolName).codepoint));
}

QString Symbols::materialName(const QString &symbolName)
{
    return QString::fromLatin1(resolve(symbolName).material);
}

bool Symbols::isKnown(const QString &symbolName)
{
    return find(QLatin1StringView(symbolName.toLatin1())) != nullptr;
}

QList<Symbols::Mapping> Symbols::table()
{
    QList<Mapping> list;
    list.reserve(qsizetype(std::size(kEntries)));
    for (const Entry &e : kEntries)
        list.append({QString::fromLatin1(e.symbol), QString::fromLatin1(e.material), e.codepoint});
    return list;
}

QString Symbols::fontResource()
{
    return QStringLiteral(":/mivel/ui/fonts/MaterialIcons-Regular.ttf");
}

QString Symbols::fontFamily()
{
    // Registered once per process; the resource is part of this library, so no installed
    // font is needed at run time.
    static QMutex lock;
    static QString family;
    QMutexLocker locker(&lock);
    if (family.isEmpty() && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Registered from the resource's own bytes, which stay in the executable: a font added
        // by its resource name is copied to the heap twice (once here, once more when the
        // first glyph is drawn), about a megabyte for the life of the process.
        const QResource resource(fontResource());
        const int id = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
            ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                  reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())))
            : QFontDatabase::addApplicationFont(fontResource());
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        family = families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }
    return family.isEmpty() ? QStringLiteral("Material Icons") : family;
}

} // namespace mivel
