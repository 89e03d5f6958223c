#pragma once

#include <QVariant>

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace mivel {

// One element of another application's accessibility tree.
struct AccessibleRef {
    QString service; // the application's name on the accessibility bus
    QString path;
    bool operator==(const AccessibleRef &) const = default;
};

// The element references of an AT-SPI answer of type a(so) (children, relations); empty for
// anything else.
[[nodiscard]] QList<AccessibleRef> accessibleRefs(const QVariant &answer);

// The active top-level window of an application, as its accessibility tree shows it.
struct ActiveFrame {
    qint32 pid = 0;
    QString appName;
    QString title;
    AccessibleRef frame;
};

// Other applications' accessibility trees. Every answer may be none or empty: when the session
// offers no accessibility bus, when an application doesn't take part, or when it is too slow.
class Accessibility
{
public:
    virtual ~Accessibility() = default;

    // The active window of the application with this process id; of any application when
    // `pid` is 0.
    [[nodiscard]] virtual QCoro::Task<std::optional<ActiveFrame>> activeFrame(qint32 pid) = 0;
    // The address of the document shown in the window (a file:// URL for a file), as the
    // application reports it.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> documentUrl(AccessibleRef frame) = 0;
    // The element's children, in order.
    [[nodiscard]] virtual QCoro::Task<QList<AccessibleRef>> children(AccessibleRef element) = 0;
};

// Where no accessibility is to be had.
class NoAccessibility final : public Accessibility
{
public:
    QCoro::Task<std::optional<ActiveFrame>> activeFrame(qint32) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> documentUrl(AccessibleRef) override { co_return std::nullopt; }
    QCoro::Task<QList<AccessibleRef>> children(AccessibleRef) override { co_return {}; }
};

} // namespace mivel
