#pragma once

// The set-up guide of a wearable sign-in: how the user makes a developer app of their own at the
// service and which redirect address goes in it. The Settings › Health guide shows the steps;
// the redirect advice sentence ends the messages of a sign-in that never came back.

#include <QString>
#include <QStringList>

namespace mivel::signin {

struct WearableSetup {
    QString service;  // "WHOOP", "Fitbit": the name in every message about it
    QString site;     // the developer site where the user makes the app
    QString field;    // the name of the setting there that takes the redirect address
    QString callback; // that address, exactly
    QStringList before; // the steps before the redirect step
    QStringList after;  // the steps after it

    // "In your <service> app at <host of site>, set <field> to exactly <callback> (http, not
    // https, and no slash at the end), save, then connect again."
    [[nodiscard]] QString redirectHint() const;
    // Every step in order: `before`, the redirect step, `after`.
    [[nodiscard]] QStringList steps() const;
};

// The host of `site` when it is an address with a host, else `site` as it is.
[[nodiscard]] QString siteHost(const QString &site);

} // namespace mivel::signin
