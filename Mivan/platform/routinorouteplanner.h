#pragma once

// Road routes by car with Routino (libroutino) over the routing data in a folder the user makes
// from an OpenStreetMap extract:
//
//     planetsplitter --dir=<folder> extract.osm.pbf
//
// which writes nodes.mem, segments.mem, ways.mem and relations.mem there. The route is the
// quickest for Routino's "motorcar" profile: the profiles.xml of the folder when it has one, else
// the one Routino installs (/usr/share/routino); translations.xml the same way.
//
// libroutino reads its data files unchecked (a damaged or foreign file crashes it), so every
// route is planned in a helper program of its own, mivel-route (beside the app's modules,
// platform/modules.h), started on the planner's worker thread: a crash or a hang there costs
// that route, never the app. One route at a time; the helper has kRouteMilliseconds (then it is
// killed). The folder is read at each drive, so a new choice counts at once.

#include "platform/routeplanner.h"

#include <QByteArray>
#include <QDateTime>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {

inline constexpr qint64 kRouteMilliseconds = 60'000;

// What a routing folder holds, for the settings.
struct RoutingFolderState {
    enum class Kind {
        Unset,      // no folder chosen
        Missing,    // no folder at that path
        Unreadable, // a folder that can't be read
        Empty,      // a folder without routing data (one of the four files is missing or empty)
        Ready,      // the four files are there
    };
    Kind kind = Kind::Unset;
    QDateTime made; // Ready: when the newest file was written
    qint64 bytes = 0;
};
[[nodiscard]] RoutingFolderState routingFolderState(const QString &folder);

// The helper's answer, one line on its standard output: "drive <seconds> <kilometres>" or
// "fail <stage> <Routino's error number>", stage one of database, profiles, translations,
// profile, start, end, route. Decoding is strict: anything else gives none.
struct RoutingAnswer {
    std::optional<RouteDrive> drive;
    QByteArray stage;
    int error = 0;
};
[[nodiscard]] std::optional<RoutingAnswer> decodeRoutingAnswer(const QByteArray &line);
// The words for a failure at `stage` with Routino's error number, about the data in `folder`.
[[nodiscard]] QString routingFailure(const QByteArray &stage, int error, const QString &folder);

class RoutinoRoutePlanner final : public RoutePlanner
{
public:
    // `folder` gives the routing folder at each drive; `helper` is the program to run (none:
    // mivel-route from the module folders).
    explicit RoutinoRoutePlanner(std::function<QString()> folder, QString helper = QString());
    ~RoutinoRoutePlanner() override;

    [[nodiscard]] QCoro::Task<std::expected<RouteDrive, QString>> drive(GeoPoint from, GeoPoint to) override;
    void stop() override;

    // Where the helper is: the first module folder holding an executable mivel-route.
    [[nodiscard]] static std::optional<QString> helperProgram();
    // Plans one route in the helper, on the calling thread (the worker's), until it answers, is
    // stopped through `stop` or runs out of time.
    [[nodiscard]] static std::expected<RouteDrive, QString> runHelper(const QString &program, const QString &folder,
                                                                      GeoPoint from, GeoPoint to,
                                                                      const std::atomic_bool &stop);

private:
    std::function<QString()> m_folder;
    QString m_helper;
    QThreadPool m_pool;
    std::shared_ptr<std::atomic_bool> m_stop = std::make_shared<std::atomic_bool>(false);
};

} // namespace mivel
