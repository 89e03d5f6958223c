// mivel-route: plans one road route by car for the app (platform/routinorouteplanner.h) with
// libroutino. Arguments: the routing folder, then the start's and the destination's latitude
// and longitude in degrees. Writes one line on standard output: "drive <seconds> <kilometres>"
// or "fail <stage> <Routino's error number>"; exits 0 either way, 2 on wrong arguments.
#include <routino.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

int fail(const char *stage, int error)
{
    std::printf("fail %s %d\n", stage, error);
    return std::fflush(stdout) == 0 ? 0 : 2;
}

bool number(const char *text, double low, double high, double *out)
{
    errno = 0;
    char *end = nullptr;
    const double value = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !(value >= low && value <= high))
        return false;
    *out = value;
    return true;
}

// The folder's own file when it has one, else Routino's installed one.
std::string dataFile(const std::string &folder, const char *name)
{
    const std::string own = folder + "/" + name;
    struct stat info{};
    if (stat(own.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return own;
    return std::string("/usr/share/routino/") + name;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 6)
        return 2;
    const std::string folder = argv[1];
    double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
    if (!number(argv[2], -90, 90, &lat1) || !number(argv[3], -180, 180, &lon1) || !number(argv[4], -90, 90, &lat2)
        || !number(argv[5], -180, 180, &lon2))
        return 2;

    if (Routino_CheckAPIVersion() != ROUTINO_ERROR_NONE)
        return fail("library", Routino_errno);
    Routino_Database *database = Routino_LoadDatabase(folder.c_str(), nullptr);
    if (!database)
        return fail("database", Routino_errno);
    if (Routino_ParseXMLProfiles(dataFile(folder, "profiles.xml").c_str()) != 0)
        return fail("profiles", Routino_errno);
    // Routino writes the route's text through a translation, even when only its points are read.
    if (Routino_ParseXMLTranslations(dataFile(folder, "translations.xml").c_str()) != 0)
        return fail("translations", Routino_errno);
    Routino_Translation *translation = Routino_GetTranslation("en");
    if (!translation)
        return fail("translations", Routino_errno);
    Routino_Profile *profile = Routino_GetProfile("motorcar");
    if (!profile)
        return fail("profile", Routino_errno);
    if (Routino_ValidateProfile(database, profile) != ROUTINO_ERROR_NONE)
        return fail("profile", Routino_errno);

    Routino_Waypoint *points[2] = {Routino_FindWaypoint(database, profile, lat1, lon1), nullptr};
    if (!points[0])
        return fail("start", Routino_errno);
    points[1] = Routino_FindWaypoint(database, profile, lat2, lon2);
    if (!points[1])
        return fail("end", Routino_errno);
    // The list of every point: the list of junctions only (ROUTINO_ROUTE_LIST_TEXT) crashes in
    // Routino 3.3.3.
    Routino_Output *route = Routino_CalculateRoute(database, profile, translation, points, 2,
                                                   ROUTINO_ROUTE_QUICKEST | ROUTINO_ROUTE_LIST_TEXT_ALL, nullptr);
    if (!route)
        return fail("route", Routino_errno);
    const Routino_Output *last = route;
    while (last->next)
        last = last->next;
    // The points' times are minutes from the start (the header says seconds; the router's
    // own text output, in minutes, agrees with the numbers).
    std::printf("drive %.3f %.4f\n", double(last->time) * 60.0, double(last->dist));
    Routino_DeleteRoute(route);
    std::free(points[0]);
    std::free(points[1]);
    Routino_UnloadDatabase(database);
    Routino_FreeXMLProfiles();
    Routino_FreeXMLTranslations();
    return std::fflush(stdout) == 0 ? 0 : 2;
}
