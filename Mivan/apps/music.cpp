#include "apps/music.h"

#include "agent/tools/toolarguments.h"
#include "computer/scriptrunner.h"

#include <QCoro/QCoroFuture>
#include <QDBusArgument>
#include <QJsonArray>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mivel {
namespace {

using namespace std::chrono_literals;

const QString kPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr std::chrono::milliseconds kCallTime = 5s;
constexpr int kMostWalked = 50000;

const QSet<QString> &audioSuffixes()
{
    static const QSet<QString> suffixes{QStringLiteral("mp3"), QStringLiteral("flac"), QStringLiteral("ogg"), QStringLiteral("oga"),
                                        QStringLiteral("opus"), QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("wav"),
                                        QStringLiteral("wma"), QStringLiteral("aif"), QStringLiteral("aiff"), QStringLiteral("ape"),
                                        QStringLiteral("mka"), QStringLiteral("alac")};
    return suffixes;
}

const QSet<QString> &playlistSuffixes()
{
    static const QSet<QString> suffixes{QStringLiteral("m3u"), QStringLiteral("m3u8"), QStringLiteral("pls"), QStringLiteral("xspf")};
    return suffixes;
}

// A property value as it comes back from Properties.Get: a variant, maybe holding a
// D-Bus structure still to be read.
QVariant unwrapped(const QVariant &value)
{
    QVariant inner = value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
    return inner;
}

QVariantMap mapOf(const QVariant &value)
{
    const QVariant inner = unwrapped(value);
    if (inner.canConvert<QDBusArgument>()) {
        QVariantMap map;
        inner.value<QDBusArgument>() >> map;
        return map;
    }
    return inner.toMap();
}

QString textOf(const QVariant &value)
{
    const QVariant inner = unwrapped(value);
    if (inner.canConvert<QDBusArgument>()) {
        QStringList list;
        inner.value<QDBusArgument>() >> list;
        return list.join(QStringLiteral(", "));
    }
    if (inner.userType() == QMetaType::QStringList)
        return inner.toStringList().join(QStringLiteral(", "));
    return inner.toString();
}

DBusJob playerCall(const QDBusConnection &bus, const QString &service, const QString &method, QVariantList arguments = {})
{
    return DBusJob{bus, service, kPath, kPlayer, method, std::move(arguments)};
}

DBusJob propertyCall(const QDBusConnection &bus, const QString &service, const QString &name)
{
    return DBusJob{bus, service, kPath, kProperties, QStringLiteral("Get"), {kPlayer, name}};
}

} // namespace

const QString &MusicControl::noPlayerMessage()
{
    static const QString text =
        QStringLiteral("No music player is open. Open one (Rhythmbox, Elisa, VLC, mpv, Spotify...) and ask again.");
    return text;
}

MusicControl::MusicControl(ScriptRunner &runner, QDBusConnection bus, QString musicFolder)
    : MivanTool(ToolTraits{QStringLiteral("music"),
                           QStringLiteral("Control the music player: play, pause, next, previous, what's playing, or play a "
                                          "song/artist/album/playlist from the music folder."),
                           Risk::Safe, false})
    , m_runner(runner)
    , m_bus(std::move(bus))
    , m_folder(std::move(musicFolder))
{
}

QJsonObject MusicControl::schema() const
{
    return objectSchema(
        {{QStringLiteral("action"),
          QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                      {QStringLiteral("enum"), QJsonArray{QStringLiteral("play"), QStringLiteral("pause"), QStringLiteral("next"),
                                                          QStringLiteral("previous"), QStringLiteral("now_playing"),
                                                          QStringLiteral("play_search")}}}},
         {QStringLiteral("query"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}}},
        {QStringLiteral("action")});
}

std::optional<QString> MusicControl::findInFolder(const QString &folder, const QString &query)
{
    if (folder.isEmpty())
        return std::nullopt;
    const QDir base(folder);
    QStringList tracks;
    QStringList playlists;
    QDirIterator walk(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    int walked = 0;
    while (walk.hasNext() && walked++ < kMostWalked) {
        const QString path = walk.next();
        const QString suffix = walk.fileInfo().suffix().toLower();
        const bool track = audioSuffixes().contains(suffix);
        if (!track && !playlistSuffixes().contains(suffix))
            continue;
        const QString relative = base.relativeFilePath(path);
        if (!relative.contains(query, Qt::CaseInsensitive))
            continue;
        (track ? tracks : playlists) << path;
    }
    std::sort(tracks.begin(), tracks.end());
    std::sort(playlists.begin(), playlists.end());
    if (!tracks.isEmpty())
        return tracks.constFirst();
    if (!playlists.isEmpty())
        return playlists.constFirst();
    return std::nullopt;
}

QCoro::Task<std::expected<ToolReply, ToolError>> MusicControl::run(ToolArguments arguments, ToolContext &) const
{
    const QString action = stringArg(QStringLiteral("action"), arguments).value_or(QStringLiteral("play"));
    const QString query = stringArg(QStringLiteral("query"), arguments).value_or(QString());

    // The players on the bus; the one playing is asked first.
    const DBusJob listing{m_bus, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"), {}};
    const std::expected<ScriptResult, ToolError> names = co_await m_runner.run(listing, kCallTime);
    if (!names)
        co_return std::unexpected(names.error());
    QStringList players;
    for (const QString &name : names->values.value(0).toStringList())
        if (name.startsWith(kPrefix))
            players << name;
    std::sort(players.begin(), players.end());
    QString player = players.value(0);
    for (const QString &candidate : std::as_const(players)) {
        const DBusJob status = propertyCall(m_bus, candidate, QStringLiteral("PlaybackStatus"));
        const std::expected<ScriptResult, ToolError> state = co_await m_runner.run(status, kCallTime);
        if (state && textOf(state->values.value(0)) == QLatin1String("Playing")) {
            player = candidate;
            break;
        }
    }

    QString result = QStringLiteral("ok");
    if (action == QLatin1String("pause")) {
        if (!player.isEmpty()) {
            const DBusJob pause = playerCall(m_bus, player, QStringLiteral("Pause"));
            const std::expected<ScriptResult, ToolError> paused = co_await m_runner.run(pause, kCallTime);
            if (!paused)
                co_return std::unexpected(paused.error());
        }
        co_return jsonReply(QJsonObject{{QStringLiteral("result"), result}, {QStringLiteral("now_playing"), QString()}});
    }
    if (action == QLatin1String("play_search")) {
        QFuture<std::optional<QString>> searching = QtConcurrent::run([folder = m_folder, query] { return findInFolder(folder, query); });
        const std::optional<QString> found = co_await searching;
        if (!found)
            co_return jsonReply(QJsonObject{{QStringLiteral("result"), QStringLiteral("nothing found")},
                                            {QStringLiteral("now_playing"), QString()}});
        if (player.isEmpty())
            co_return std::unexpected(ToolError{noPlayerMessage()});
        const DBusJob open = playerCall(m_bus, player, QStringLiteral("OpenUri"), {QUrl::fromLocalFile(*found).toString(QUrl::FullyEncoded)});
        const std::expected<ScriptResult, ToolError> opened = co_await m_runner.run(open, kCallTime);
        if (!opened)
            co_return std::unexpected(opened.error());
        result = QStringLiteral("playing ") + QDir(m_folder).relativeFilePath(*found);
    } else if (action != QLatin1String("now_playing")) {
        if (player.isEmpty())
            co_return std::unexpected(ToolError{noPlayerMessage()});
        const QString method = action == QLatin1String("next")       ? QStringLiteral("Next")
                               : action == QLatin1String("previous") ? QStringLiteral("Previous")
                                                                     : QStringLiteral("Play");
        const DBusJob call = playerCall(m_bus, player, method);
        const std::expected<ScriptResult, ToolError> done = co_await m_runner.run(call, kCallTime);
        if (!done)
            co_return std::unexpected(done.error());
    }

    // What plays now; a player that doesn't answer leaves it empty.
    QString nowPlaying;
    if (!player.isEmpty()) {
        const DBusJob status = propertyCall(m_bus, player, QStringLiteral("PlaybackStatus"));
        const std::expected<ScriptResult, ToolError> state = co_await m_runner.run(status, kCallTime);
        if (state && textOf(state->values.value(0)) == QLatin1String("Playing")) {
            const DBusJob metadata = propertyCall(m_bus, player, QStringLiteral("Metadata"));
            const std::expected<ScriptResult, ToolError> data = co_await m_runner.run(metadata, kCallTime);
            if (data) {
                const QVariantMap map = mapOf(data->values.value(0));
                const QString title = textOf(map.value(QStringLiteral("xesam:title")));
                const QString artist = textOf(map.value(QStringLiteral("xesam:artist")));
                nowPlaying = artist.isEmpty() ? title : title + QStringLiteral(" — ") + artist;
            }
        }
    }
    if (action == QLatin1String("now_playing") && !nowPlaying.isEmpty())
        result = nowPlaying;
    co_return jsonReply(QJsonObject{{QStringLiteral("result"), result}, {QStringLiteral("now_playing"), nowPlaying}});
}

} // namespace mivel
