#include "proactive/focusrequest.h"

#include "agent/tools/toolarguments.h"

#include <QRegularExpression>
#include <QSet>

namespace mivel {

FocusRequest readFocusRequest(const ToolArguments &arguments)
{
    FocusRequest request;
    const QString action = stringArg(QStringLiteral("action"), arguments).value_or(QString());
    if (action == QLatin1String("start"))
        request.action = FocusRequest::Action::Start;
    else if (action == QLatin1String("stop"))
        request.action = FocusRequest::Action::Stop;

    // Checked as a real number before any cast: a huge or odd value is held like any other.
    if (const std::optional<qint64> minutes = wholeNumberArg(QStringLiteral("minutes"), arguments,
                                                             FocusRequest::kFewestMinutes, FocusRequest::kMostMinutes))
        request.minutes = int(*minutes);

    // Neither a web domain nor an app id holds a comma or a space, so a text with them names several.
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QSet<QString> seen;
    for (const QString &text : stringListArg(QStringLiteral("distractions"), arguments))
        for (const QString &name : text.split(separators, Qt::SkipEmptyParts))
            if (!seen.contains(name)) {
                seen.insert(name);
                request.distractions << name;
            }
    return request;
}

} // namespace mivel
