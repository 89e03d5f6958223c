#pragma once

// "Use my location" beside the brief's city field: offered while the desktop's location service
// may still ask the user about this app. The location service is asked on its own terms: a
// source that knows the user hasn't been asked says so; one that only learns the answer when a
// fix is asked for (GeoClue's agent decides when a client starts) counts as not asked until it
// got a fix or was refused.
#include "platform/locationsource.h"

#include <QObject>
#include <QPointer>

namespace mivel {

class LocationAsk : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool offered READ offered NOTIFY offeredChanged)
public:
    // `source` must outlive this object.
    explicit LocationAsk(LocationSource &source, QObject *parent = nullptr);

    [[nodiscard]] bool offered() const { return m_offered; }
    // Reads the service's answer again and, while the user may still be asked, lets the desktop
    // ask; it doesn't wait for the answer.
    Q_INVOKABLE void ask();

Q_SIGNALS:
    void offeredChanged();

private:
    QCoro::Task<void> read(QPointer<LocationAsk> self, bool thenAsk);
    [[nodiscard]] bool mayAsk(LocationSource::Authorization status) const;
    void setOffered(bool offered);

    LocationSource &m_source;
    bool m_offered = false;
    bool m_asked = false;
};

} // namespace mivel
