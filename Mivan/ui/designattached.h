#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

namespace mivel {

// The kit's environment values, set on any item (or window) for everything inside it:
//   Design.still: animated views draw their final state at once and show no live particles;
//   Design.flat:  bento scrollers draw their content without scrolling, clipped.
// An item that sets neither takes its nearest ancestor's values; with none set both are false.
class DesignAttached : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Design)
    QML_UNCREATABLE("Design is an attached property")
    QML_ATTACHED(DesignAttached)
    Q_PROPERTY(bool still READ still WRITE setStill RESET resetStill NOTIFY stillChanged)
    Q_PROPERTY(bool flat READ flat WRITE setFlat RESET resetFlat NOTIFY flatChanged)
public:
    explicit DesignAttached(QObject *owner);

    [[nodiscard]] static DesignAttached *qmlAttachedProperties(QObject *object);

    [[nodiscard]] bool still() const { return m_still; }
    [[nodiscard]] bool flat() const { return m_flat; }
    void setStill(bool still);
    void setFlat(bool flat);
    void resetStill();
    void resetFlat();

Q_SIGNALS:
    void stillChanged();
    void flatChanged();

private:
    // The nearest ancestor (item, then the window holding the top item) with these values.
    [[nodiscard]] DesignAttached *findInherited() const;
    void refresh();
    void refreshDescendants();

    QObject *m_owner;
    std::optional<bool> m_ownStill;
    std::optional<bool> m_ownFlat;
    bool m_still = false;
    bool m_flat = false;
};

} // namespace mivel
