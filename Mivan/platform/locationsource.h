#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace mivel {

// One position fix, as the location service gave it.
struct GeoFix {
    double latitude = 0;
    double longitude = 0;
    double accuracy = 0; // metres
    QDateTime timestamp;
    QString description; // the service's words for the place, where it gives them ("Berlin")
    bool operator==(const GeoFix &) const = default;
};

// The system's location service, used one fix at a time: no background updates.
class LocationSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    enum class Authorization {
        NotDetermined, // the user hasn't been asked
        Restricted,    // there is no location service, or it may not be used
        Denied,        // the user or the desktop said no
        Authorized,
    };
    Q_ENUM(Authorization)

    // Whether the app may use the service now. Never asks the user.
    [[nodiscard]] virtual QCoro::Task<Authorization> authorization() = 0;
    // Asks the desktop to let the user decide (it may show a prompt).
    virtual void requestAuthorization() = 0;
    // The most recent fix this source got, if any.
    [[nodiscard]] virtual std::optional<GeoFix> lastKnown() const = 0;
    // Asks for one fix; answers with `updated` or `failed`, at most once per request.
    virtual void requestLocation() = 0;

Q_SIGNALS:
    void updated(const QList<GeoFix> &fixes); // oldest first
    void failed(const QString &reason);
};

} // namespace mivel
