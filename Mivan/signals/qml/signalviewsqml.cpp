#include "signals/qml/signalviewsqml.h"

#include "signals/signalviews.h"

namespace mivel {

QString SignalViewsQml::sourceLine(const QVariantMap &evidence) const
{
    return whySourceLine(evidenceFromMap(evidence));
}

QString SignalViewsQml::markedExcerpt(const QVariantMap &evidence) const
{
    const Evidence e = evidenceFromMap(evidence);
    return mivel::markedExcerpt(e.excerpt, e.quote);
}

QVariantList SignalViewsQml::reasons(const QString &kind) const
{
    return notRightItems(fromRawValue<SignalKind>(kind).value_or(SignalKind::Promise));
}

} // namespace mivel
