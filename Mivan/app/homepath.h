#pragma once
// A path as the user reads it: the home folder as "~".

#include <QString>

namespace mivel {

// "~" for `home` itself, "~/…" for what lies below it, else `path` as it is; an empty `home`
// changes nothing.
[[nodiscard]] inline QString tildePath(const QString &path, const QString &home)
{
    if (home.isEmpty())
        return path;
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

} // namespace mivel
