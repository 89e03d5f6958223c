#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

namespace mivel {

// The kit's environment values, set on any item (or window) for everything inside it:
//   Design.still: animated views draw their final state at once and show no live particles;
//   Design.flat:  bento scrollers draw their content without scrolling, clipped; page
//                 scrollers lay the page out at once with no scroll view and no drop targets;
//   Design.now:   a fixed moment that views showing the time of day use instead of the clock
//                 (undefined: the clock); setting it to undefined or null clears it;
//   Design.pageOnScreen: whether the page holding the item is the one being shown (the
//                 dashboard sets it on each page; a page scroller reveals its page when it
//                 turns true).
// An item that sets none takes its nearest ancestor's values; with none set still and flat are
// false, now is undefined and pageOnScreen is true.
class DesignAttached : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Design)
    QML_UNCREATABLE("Design is an attached property")
    QML_ATTACHED(DesignAttached)
    Q_PROPERTY(bool still READ still WRITE setStill RESET resetStill NOTIFY stillChanged)
    Q_PROPERTY(bool flat READ flat WRITE setFlat RESET resetFlat NOTIFY flatChanged)
    Q_PROPERTY(QVariant now READ now WRITE setNow RESET resetNow NOTIFY nowChanged)
    Q_PROPERTY(bool pageOnScreen READ pageOnScreen WRITE setPageOnScreen RESET resetPageOnScreen NOTIFY pageOnScreenChanged)
public:
    explicit DesignAttached(QObject *owner);

    [[nodiscard]] static DesignAttached *qmlAttachedProperties(QObject *object);

    [[nodiscard]] bool still() const { return m_still; }
    [[nodiscard]] bool flat() const { return m_flat; }
    void setStill(bool still);
    void setFlat(bool flat);
    void resetStill();
    void resetFlat();
    // The fixed moment as a date, or an invalid QVariant for none.
    [[nodiscard]] QVariant now() const;
    // A date (or date-time) sets the moment; anything else (undefined, null) clears it.
    void setNow(const QVariant &now);
    void resetNow();
    [[nodiscard]] bool pageOnScreen() const { return m_pageOnScreen; }
    void setPageOnScreen(bool onScreen);
    void resetPageOnScreen();

Q_SIGNALS:
    void stillChanged();
    void flatChanged();
    void nowChanged();
    void pageOnScreenChanged();

private:
    // The nearest ancestor (item, then the window holding the top item) with these values.
    [[nodiscard]] DesignAttached *findInherited() const;
    void refresh();
    void refreshDescendants();

    QObject *m_owner;
    std::optional<bool> m_ownStill;
    std::optional<bool> m_ownFlat;
    std::optional<QDateTime> m_ownNow; // an invalid date stands for "set to none"
    std::optional<bool> m_ownPageOnScreen;
    bool m_still = false;
    bool m_flat = false;
    QDateTime m_now;
    bool m_pageOnScreen = true;
};

} // namespace mivel
