#pragma once

// What the local drivers read out of the devices' answers: Philips Hue bridges (REST), Shelly
// (generation 1 and the generation 2 RPC), WLED (JSON API), Nanoleaf (OpenAPI) and Elgato
// lights. Pure functions over the decoded JSON, so any answer a device (or something posing
// as one) sends is read without surprises.
//
// The answers to changes are read too: a change is done only when the device's answer says so
// (a 200 carrying an error list is a failure).

#include "home/homedevice.h"
#include "home/localerror.h"

#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace mivel::localanswers {

// The answer's bytes as JSON: a bare value at the top level is taken; bytes that aren't JSON
// (an empty body too) give an empty object.
[[nodiscard]] QJsonValue decode(const QByteArray &body);

// Hue ---------------------------------------------------------------------------------------
// The user name of a pairing answer ([{"success": {"username": ...}}]), or none.
[[nodiscard]] std::optional<QString> hueUserName(const QJsonValue &answer);
// Light id -> room name, from the "Room" groups (the room visited last wins).
[[nodiscard]] QHash<QString, QString> hueRooms(const QJsonValue &groups);
// One device per light that has a "state" object, in the lights object's order.
[[nodiscard]] QList<HomeDevice> hueLights(const QString &connection, const QJsonValue &lights,
                                          const QJsonValue &groups, const QDateTime &now);
// The answer to a change: an array whose elements are all {"success": ...}; an {"error": ...}
// element fails it (type 1, unauthorised user: connect again).
[[nodiscard]] std::expected<void, LocalError> hueChangeAnswer(const QJsonValue &answer);

// Shelly ------------------------------------------------------------------------------------
struct ShellyInfo {
    int generation = 1;
    QString name;
};
// The "shelly" identity answer; a password-protected Shelly is refused.
[[nodiscard]] std::expected<ShellyInfo, LocalError> shellyInfo(const QJsonValue &answer);
// The status of relay or switch 0: on, and (generation 2) the power drawn.
[[nodiscard]] HomeState shellyState(int generation, const QJsonValue &status);
// The answer to switching: generation 1 reports "ison", which must be what was asked;
// generation 2 answers {"was_on": ...} and an error as {"code", "message"}.
[[nodiscard]] std::expected<void, LocalError> shellyChangeAnswer(int generation, bool wanted, const QJsonValue &answer);

// WLED --------------------------------------------------------------------------------------
[[nodiscard]] HomeDevice wledDevice(const QString &connection, const QJsonValue &answer, const QDateTime &now);
// {"success": true}; {"success": false} or {"error": ...} fail.
[[nodiscard]] std::expected<void, LocalError> wledChangeAnswer(const QJsonValue &answer);

// Nanoleaf ----------------------------------------------------------------------------------
[[nodiscard]] std::optional<QString> nanoleafToken(const QJsonValue &answer);
[[nodiscard]] HomeDevice nanoleafDevice(const QString &connection, const QJsonValue &answer, const QDateTime &now);
// No content, or an object without "error".
[[nodiscard]] std::expected<void, LocalError> nanoleafChangeAnswer(const QJsonValue &answer);

// Elgato ------------------------------------------------------------------------------------
// `info` is the accessory information answer, none when that request failed.
[[nodiscard]] HomeDevice elgatoDevice(const QString &connection, const QJsonValue &lights,
                                      const std::optional<QJsonValue> &info, const QDateTime &now);
// The light as the answer reports it after the change must be on (or off) as asked, and at
// the brightness asked when one was.
[[nodiscard]] std::expected<void, LocalError> elgatoChangeAnswer(const QJsonValue &answer, int on,
                                                                 std::optional<int> brightness);

// The integer nearest to `value`, halves away from zero, held to [0, most].
[[nodiscard]] int scaled(double fraction, int most);

} // namespace mivel::localanswers
