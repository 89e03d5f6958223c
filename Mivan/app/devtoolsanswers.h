#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// What a Chromium-family browser answers on its remote-debugging port, read without a network:
// every function here takes the browser's bytes as they came and never trusts them. The screen
// memory and the browser tools both read the browser through these.
namespace mivel::devtools {

// The ids of the two calls made on the browser's own endpoint.
inline constexpr int kContextsCall = 1; // Target.getBrowserContexts
inline constexpr int kTargetsCall = 2;  // Target.getTargets

// One page target (a tab) of the "/json/list" answer.
struct Page {
    QString id;                 // its target id; empty when the browser names none
    QString title;              // empty when the browser names none
    std::optional<QString> url; // as the browser gives it; none when it gives no address
    bool operator==(const Page &) const = default;
};

// The page targets of the "/json/list" answer, in the browser's order (most recently used
// first); other targets (workers, extensions' background pages) and entries that aren't
// objects are left out.
[[nodiscard]] QList<Page> pages(const QJsonArray &targets);
// The same from the answer's body; none when it isn't a JSON array.
[[nodiscard]] std::optional<QList<Page>> pagesFromList(const QByteArray &body);

// The browser's own endpoint on loopback `port`, from the "/json/version" answer's
// "webSocketDebuggerUrl": only its path is taken (it must lie under "/devtools/browser/"), the
// host stays 127.0.0.1. Empty when the answer names none.
[[nodiscard]] QUrl browserEndpoint(int port, const QByteArray &versionBody);

// One text message of the browser's endpoint: the call it answers (kContextsCall or
// kTargetsCall) and its result, none for events and for answers to other calls.
[[nodiscard]] std::optional<std::pair<int, QJsonObject>> callReply(const QString &message);

// Whether the target `id` is in a private context: `contexts` is the result of
// Target.getBrowserContexts, `targets` that of Target.getTargets. False when the browser
// names no default context or the target isn't listed.
[[nodiscard]] bool inPrivateContext(const QJsonObject &contexts, const QJsonObject &targets, const QString &id);

// A page endpoint's answer to a Runtime.evaluate call made with returnByValue.
struct Evaluated {
    bool failed = false; // the call failed or the expression threw
    QString value;       // the value, when it is a string; empty otherwise
    bool operator==(const Evaluated &) const = default;
};
// One text message of a page's endpoint read as the answer to the call `id`; none for events
// and for answers to other calls.
[[nodiscard]] std::optional<Evaluated> evaluateReply(const QString &message, int id);

// The most of a "DevToolsActivePort" file read: its first line is a port.
inline constexpr qint64 kActivePortBytes = 64;
// The port of a profile's "DevToolsActivePort" file (its first line; the second is the browser's
// own target path); none when it names no port between 1 and 65535.
[[nodiscard]] std::optional<int> activePort(const QByteArray &file);

} // namespace mivel::devtools
