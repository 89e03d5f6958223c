// fuzz-sources: proactive/focusrequest.cpp agent/tools/toolarguments.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=2048
//
// libFuzzer target for the focus tool's arguments, as a model writes them: the input is the
// call's JSON. Reading must not crash and must keep its rules: the minutes within 5 to 480, a
// start or stop only for exactly those words, and every distraction a non-empty name without
// commas or white space, named once.
#include "agent/tools/toolarguments.h"
#include "proactive/focusrequest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cstdint>
#include <cstdlib>

using namespace mivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonObject arguments = QJsonDocument::fromJson(input).object();
    const FocusRequest request = readFocusRequest(arguments);
    if (request.minutes < FocusRequest::kFewestMinutes || request.minutes > FocusRequest::kMostMinutes)
        std::abort();
    const QString action = stringArg(QStringLiteral("action"), arguments).value_or(QString());
    const bool start = action == QLatin1String("start");
    const bool stop = action == QLatin1String("stop");
    if ((request.action == FocusRequest::Action::Start) != start || (request.action == FocusRequest::Action::Stop) != stop)
        std::abort();
    if (!arguments.contains(QStringLiteral("minutes")) && request.minutes != FocusRequest::kDefaultMinutes)
        std::abort();
    QSet<QString> seen;
    for (const QString &name : request.distractions) {
        if (name.isEmpty() || seen.contains(name) || name.contains(u','))
            std::abort();
        for (const QChar c : name)
            if (c.isSpace())
                std::abort();
        seen.insert(name);
    }
    return 0;
}
