#pragma once

// The Connectors part's remote services: the services the app can sign in to, how many are
// connected, and the card of the one picked (its state, what is read there, the account and
// date of its sign-in, its last failure and the button that connects or disconnects it). GitHub
// goes through the user's own gh instead, and counts only once gh answered signed in. Pure; any
// thread.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QPointF>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace mivel::work {

// One remote service as the connections catalogue lists it.
struct ConnectorService {
    QString id;
    QString name;
    QString about;  // what is read there
    QString tint;   // "#RRGGBB"
    QString symbol;
    std::optional<QString> unavailable; // why it can't be connected yet
};

// A service's saved sign-in.
struct ConnectorSignIn {
    bool tokens = false;
    std::optional<QString> account;
    std::optional<QDateTime> connected;
    bool expired = false;
    // Tokens and not marked expired.
    [[nodiscard]] bool isConnected() const { return tokens && !expired; }
};

struct ConnectorsInput {
    QList<ConnectorService> services;
    std::function<std::optional<ConnectorSignIn>(const QString &id)> signIn;
    bool ghSignedIn = false;          // gh answered: GitHub goes through it
    QString picked;                   // the service shown in the card
    QString busy;                     // the service whose connect or disconnect runs, "" none
    QHash<QString, QString> problems; // the last failed connect's words, by service
};

// {count ("1 of 8 connected · click one"), services: [{id, name, tint, symbol, linked, picked}],
// card: {} without a picked service of the list, else {id, name, tint, symbol, state, tone
// ("green", "orange", "dim"), about, note, problem, hasButton, button, prominent, enabled, tip,
// connected}}.
[[nodiscard]] QVariantMap connectorsMap(const ConnectorsInput &input, const QLocale &locale);

// Whether a tint is too dark to draw a spoke or a glow in: six hex digits (with any "#" around
// them trimmed) whose luma 0.299 R + 0.587 G + 0.114 B is under 60; any other text is not.
[[nodiscard]] bool isVeryDarkHex(const QString &tint);
// Where node i of n sits on the ellipse around the middle of a w × h picture: the first at the
// top, the others clockwise at equal angles (radii w/2 − 70 and h/2 − 40).
[[nodiscard]] QPointF constellationPoint(int i, int n, double w, double h);

} // namespace mivel::work
