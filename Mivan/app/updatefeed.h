#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>
#include <vector>

// The update feed: an RSS "appcast" whose items describe released versions, each with its
// download (the enclosure), its Ed25519 signature and a page for people.
namespace mivel {

// This copy's version: the short version people see and the build number feeds compare with.
// A part is none when the build doesn't say.
struct AppVersion {
    std::optional<QString> shortVersion;
    std::optional<QString> build;
};

// The version as every screen and notice shows it: "1.4", "1.4 (build 57)", "Build 57" (only
// the parts this copy was made with), "Not known for this copy" when it says neither.
[[nodiscard]] QString shownVersion(const AppVersion &version);

// One released version in the feed.
struct UpdateItem {
    QString title;
    QString version;      // the build number compared with this copy's (sparkle:version)
    QString shortVersion; // the version people see (sparkle:shortVersionString)
    QUrl download;        // the enclosure; empty for an item that only points to a page
    qint64 length = -1;   // the enclosure's length in bytes, -1 when not given
    QByteArray signature; // the enclosure's Ed25519 signature (sparkle:edSignature), decoded
    QUrl link;            // a page for people: the release notes or the item's link
    QString os;           // the enclosure's sparkle:os, empty when given for every system
    QString channel;      // sparkle:channel, empty for the default channel

    // The version shown to the user: the short version, else the build number.
    [[nodiscard]] QString displayVersion() const;
};

// Reads a feed. Error: why it isn't one, in words for the user.
[[nodiscard]] std::expected<std::vector<UpdateItem>, QString> parseUpdateFeed(const QByteArray &xml);

// Compares two version texts the way update feeds do: runs of digits as numbers, "." apart,
// other letters as text ("1.10" > "1.9", "1.0" > "1.0b2", "1.0.1" > "1.0"). Negative, zero or
// positive as `a` is older than, the same as, or newer than `b`.
[[nodiscard]] int compareVersions(const QString &a, const QString &b);

// The newest item of the default channel for this system that is newer than `current`; none
// when there is none, or when this copy's version is unknown.
[[nodiscard]] std::optional<UpdateItem> newestUpdate(const std::vector<UpdateItem> &items, const AppVersion &current);

} // namespace mivel
