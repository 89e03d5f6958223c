#include "support/layoutcheck.h"

#include <QColor>
#include <QHash>
#include <QLineF>
#include <QMutex>
#include <QPolygonF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace mivel::test {
namespace {

constexpr qreal kSlack = 1.0;

QString typeName(const QObject *object)
{
    static const QRegularExpression suffix(QStringLiteral("_QML(TYPE)?_[0-9]+$"));
    QString name = QString::fromLatin1(object->metaObject()->className());
    name.remove(suffix);
    if (name.startsWith(QLatin1String("QQuick")))
        name = name.mid(6);
    return name;
}

bool isDecorationName(const QString &name)
{
    static const QRegularExpression words(QStringLiteral("glow|halo|shadow|aura|sheen|scrim|curtain|bubble|tooltip|readout"),
                                          QRegularExpression::CaseInsensitiveOption);
    return !name.isEmpty() && words.match(name).hasMatch();
}

// Overlays that lie over other things on purpose, left out with everything they hold.
bool leftOut(const QQuickItem *item)
{
    if (item->z() < 0)
        return true;
    return item->inherits("QQuickPopupItem") || item->inherits("QQuickOverlay") || item->inherits("QQuickShaderEffect")
        || item->inherits("QQuickShaderEffectSource") || typeName(item).contains(QLatin1String("MultiEffect"));
}

bool shows(const QColor &colour) { return colour.isValid() && colour.alphaF() > 0.004; }

bool isRectangle(const QQuickItem *item) { return item->inherits("QQuickRectangle"); }
bool isText(const QQuickItem *item) { return item->inherits("QQuickText"); }

bool rectanglePaints(const QQuickItem *item)
{
    if (item->property("gradient").value<QObject *>())
        return true;
    if (shows(item->property("color").value<QColor>()))
        return true;
    if (const QObject *border = item->property("border").value<QObject *>())
        return border->property("width").toReal() > 0 && shows(border->property("color").value<QColor>());
    return false;
}

bool paints(const QQuickItem *item)
{
    if (item->width() <= 0 || item->height() <= 0)
        return false;
    if (isRectangle(item))
        return rectanglePaints(item);
    if (isText(item))
        return !item->property("text").toString().trimmed().isEmpty();
    if (item->inherits("QQuickImage"))
        return item->property("status").toInt() == 1;
    return item->flags().testFlag(QQuickItem::ItemHasContents);
}

// A rounded surface: the look of a card, a chip, a button's background.
bool isSurface(const QQuickItem *item)
{
    return isRectangle(item) && item->property("radius").toReal() >= 4 && item->width() >= 24 && item->height() >= 24
        && rectanglePaints(item);
}

QRectF sceneRect(const QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// The item's own rectangle on screen where it is turned (a needle, a hand): its four corners.
// Empty for an item drawn square to the window, whose rectangle is its shape.
QPolygonF turnedShape(const QQuickItem *item)
{
    const QPolygonF corners{item->mapToScene(QPointF(0, 0)), item->mapToScene(QPointF(item->width(), 0)),
                            item->mapToScene(QPointF(item->width(), item->height())), item->mapToScene(QPointF(0, item->height()))};
    const bool square = (qAbs(corners[0].y() - corners[1].y()) < 0.01 && qAbs(corners[1].x() - corners[2].x()) < 0.01)
        || (qAbs(corners[0].x() - corners[1].x()) < 0.01 && qAbs(corners[1].y() - corners[2].y()) < 0.01);
    return square ? QPolygonF() : corners;
}

bool near(const QRectF &a, const QRectF &b)
{
    return qAbs(a.left() - b.left()) <= kSlack && qAbs(a.top() - b.top()) <= kSlack && qAbs(a.right() - b.right()) <= kSlack
        && qAbs(a.bottom() - b.bottom()) <= kSlack;
}

bool inside(const QRectF &inner, const QRectF &outer)
{
    return inner.left() >= outer.left() - kSlack && inner.top() >= outer.top() - kSlack
        && inner.right() <= outer.right() + kSlack && inner.bottom() <= outer.bottom() + kSlack;
}

bool meet(const QRectF &a, const QRectF &b, qreal slack = kSlack)
{
    const QRectF common = a.intersected(b);
    return common.width() > slack && common.height() > slack;
}

// Letters reach a pixel or two past their box; that much touching is not a crossing.
constexpr qreal kTextSlack = 2.0;

QString where(const QRectF &r)
{
    return QStringLiteral("(%1,%2 %3×%4)")
        .arg(qRound(r.x()))
        .arg(qRound(r.y()))
        .arg(qRound(r.width()))
        .arg(qRound(r.height()));
}

// The layouts and positioners whose children lie side by side, not on one another.
bool arrangesApart(const QQuickItem *item)
{
    if (item->inherits("QQuickStackLayout"))
        return false;
    if (!item->inherits("QQuickLayout") && !item->inherits("QQuickBasePositioner"))
        return false;
    for (const char *spacing : {"spacing", "rowSpacing", "columnSpacing"}) {
        const QVariant value = item->property(spacing);
        if (value.isValid() && value.toReal() < 0)
            return false;
    }
    return true;
}

// A Flickable (a list, a scroll view's content) scrolls what doesn't fit along its axes.
struct Clipper {
    const QQuickItem *item;
    QRectF rect;
    bool scrollsX;
    bool scrollsY;
};

struct Card {
    const QQuickItem *item;
    QRectF rect;
    // The corners' radius as drawn.
    qreal radius;
    // The clipping inside the card: what lies beyond it is not drawn.
    QRectF clip;
};

QString normalised(QString text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.replace(space, QStringLiteral(" ")).trimmed();
}

bool tipHolds(const QObject *object, const QString &whole)
{
    if (!object->inherits("QQuickToolTip") && !object->inherits("QQuickToolTipAttached"))
        return false;
    return normalised(object->property("text").toString()).contains(whole);
}

bool hasWholeTextTip(const QQuickItem *text)
{
    const QString whole = normalised(text->property("text").toString());
    const QQuickItem *top = text;
    for (int up = 0; up < 4 && top->parentItem(); ++up)
        top = top->parentItem();
    std::vector<const QQuickItem *> pending{top};
    while (!pending.empty()) {
        const QQuickItem *item = pending.back();
        pending.pop_back();
        for (const QObject *child : item->children())
            if (tipHolds(child, whole))
                return true;
        for (const QQuickItem *child : item->childItems())
            pending.push_back(child);
    }
    return false;
}

class Walker
{
public:
    Walker(QRectF bounds, ShownWhole shownWhole)
        : m_bounds(bounds)
        , m_shownWhole(std::move(shownWhole))
    {
    }

    void run(QQuickItem *root)
    {
        markCards(root);
        (void)walk(root, QRectF(-1e9, -1e9, 2e9, 2e9), {}, {});
        checkTexts();
        // Pointing moves hover cards in and out: only once the walk is done.
        for (QQuickItem *text : std::exchange(m_cutTexts, {}))
            if (!m_shownWhole || !m_shownWhole(text))
                add(QStringLiteral("cut with no tooltip: %1").arg(describeItem(text)));
    }

    QStringList faults() const { return m_faults; }

private:
    void add(const QString &line)
    {
        if (!m_seen.contains(line)) {
            m_seen.insert(line);
            m_faults << line;
        }
    }

    static bool drawn(const QQuickItem *item) { return item->isVisible() && item->opacity() > 0.001; }

    // Every surface makes a card of the topmost of it and its ancestors that share its rectangle.
    void markCards(QQuickItem *root)
    {
        std::vector<QQuickItem *> pending{root};
        while (!pending.empty()) {
            QQuickItem *item = pending.back();
            pending.pop_back();
            if (!drawn(item) || leftOut(item))
                continue;
            if (isSurface(item)) {
                QQuickItem *card = item;
                const QRectF rect = sceneRect(item);
                while (card->parentItem() && card->parentItem() != root && near(sceneRect(card->parentItem()), rect))
                    card = card->parentItem();
                if (card != item)
                    m_framed.insert(card);
                for (QQuickItem *up = card->parentItem(); up && !m_holdsCard.contains(up); up = up->parentItem())
                    m_holdsCard.insert(up);
                const qreal radius = std::min({item->property("radius").toReal(), rect.width() / 2, rect.height() / 2});
                m_cards.insert(card, std::max(m_cards.value(card, 0.0), radius));
            }
            for (QQuickItem *child : item->childItems())
                pending.push_back(child);
        }
    }

    // The item's extent (empty: it draws nothing).
    // The band of a text's line that its letters fill: a fifth of the line's height off its top
    // and its bottom is leading.
    static QRectF letters(const QRectF &box) { return box.adjusted(0, box.height() / 5, 0, -box.height() / 5); }

    static bool holds(const QQuickItem *up, const QQuickItem *item)
    {
        for (const QQuickItem *at = item; at; at = at->parentItem())
            if (at == up)
                return true;
        return false;
    }

    // No text is drawn across another or across the edge of anything painted (a line, a tile, a
    // chip it doesn't sit inside), wherever the two sit. A text repeated a pixel off itself is an
    // embossing.
    void checkTexts()
    {
        for (const auto &[text, box] : m_texts) {
            const QRectF band = letters(box);
            const QString words = text->property("text").toString();
            for (const auto &[other, rect, whole, shape] : m_painted) {
                if (other == text || holds(other, text) || holds(text, other) || !meet(band, rect, kTextSlack))
                    continue;
                if (isText(other)) {
                    if (!meet(band, letters(rect), kTextSlack) || text >= other
                        || (other->property("text").toString() == words && near(box, rect)))
                        continue;
                    add(QStringLiteral("text over text: %1 %2 and %3 %4")
                            .arg(describeItem(text), where(box), describeItem(other), where(rect)));
                } else if (!shape.isEmpty()) {
                    // A turned item crosses the text only where its own shape does, not its box.
                    const QRectF common = shape.intersected(QPolygonF(band.intersected(rect))).boundingRect();
                    const bool within = std::ranges::all_of(QPolygonF(band), [&](QPointF p) { return shape.containsPoint(p, Qt::OddEvenFill); });
                    if (common.width() > kTextSlack && common.height() > kTextSlack && !within)
                        add(QStringLiteral("text across an edge: %1 %2 over %3 %4")
                                .arg(describeItem(text), where(box), describeItem(other), where(rect)));
                } else if (!inside(band, whole)) {
                    add(QStringLiteral("text across an edge: %1 %2 over %3 %4")
                            .arg(describeItem(text), where(box), describeItem(other), where(rect)));
                }
            }
        }
    }

    // A card drawn over a sibling card and wholly inside it, off its rounded corners, lies on it
    // (a meeting on a day's track), as a chip lies on its card.
    bool liesOn(const QQuickItem *upper, const QQuickItem *lower) const
    {
        if (upper->z() < lower->z())
            return false;
        const QRectF on = sceneRect(lower);
        const qreal r = m_cards.value(lower);
        const qreal in = r * (1 - M_SQRT1_2);
        return inside(sceneRect(upper), on.adjusted(0, in, 0, -in)) || inside(sceneRect(upper), on.adjusted(in, 0, -in, 0));
    }

    // A decoration by its name, unless it holds a card (a glow around a card is the card's frame).
    bool decoration(const QQuickItem *item) const
    {
        return isDecorationName(item->objectName()) && !m_holdsCard.contains(item) && !m_framed.contains(item);
    }

    QRectF walk(QQuickItem *item, QRectF clip, std::vector<Clipper> clippers, std::vector<Card> cards)
    {
        if (!drawn(item) || leftOut(item) || decoration(item))
            return {};
        const QRectF rect = sceneRect(item);
        QRectF extent;
        if (paints(item)) {
            const QRectF painted = item->mapRectToScene(item->boundingRect()).united(isText(item) ? QRectF() : rect);
            const QRectF shown = painted.intersected(clip);
            if (!shown.isEmpty()) {
                extent = shown;
                m_painted.push_back({item, shown, painted, isText(item) ? QPolygonF() : turnedShape(item)});
                if (isText(item))
                    m_texts.emplace_back(item, shown);
                checkDrawn(item, painted, shown, clippers, cards);
            }
        }
        if (m_cards.contains(item))
            cards.push_back({item, rect, m_cards.value(item), QRectF(-1e9, -1e9, 2e9, 2e9)});
        // What a Flickable holds scrolls past every clip around it, and past its own, along the
        // axes it scrolls.
        const bool flicks = item->inherits("QQuickFlickable");
        const bool scrollsX = flicks && item->property("contentWidth").toReal() > item->width() + kSlack;
        const bool scrollsY = flicks && item->property("contentHeight").toReal() > item->height() + kSlack;
        for (Clipper &clipper : clippers) {
            clipper.scrollsX = clipper.scrollsX || scrollsX;
            clipper.scrollsY = clipper.scrollsY || scrollsY;
        }
        if (item->clip()) {
            clip = clip.intersected(rect);
            clippers.push_back({item, rect, scrollsX, scrollsY});
            for (Card &card : cards)
                card.clip = card.clip.intersected(rect);
        }
        struct Child {
            QQuickItem *item;
            QRectF extent;
        };
        std::vector<Child> children;
        for (QQuickItem *child : item->childItems()) {
            const QRectF childExtent = walk(child, clip, clippers, cards);
            if (!childExtent.isEmpty()) {
                children.push_back({child, childExtent});
                extent = extent.isEmpty() ? childExtent : extent.united(childExtent);
            }
        }
        const bool apart = arrangesApart(item);
        for (size_t i = 0; i < children.size(); ++i)
            for (size_t j = i + 1; j < children.size(); ++j) {
                const Child &a = children[i];
                const Child &b = children[j];
                if (apart && meet(a.extent, b.extent))
                    add(QStringLiteral("overlap: %1 %2 and %3 %4 in %5")
                            .arg(describeItem(a.item), where(a.extent), describeItem(b.item), where(b.extent),
                                 describeItem(item)));
                else if (!apart && m_cards.contains(a.item) && m_cards.contains(b.item)
                         && meet(sceneRect(a.item).intersected(clip), sceneRect(b.item).intersected(clip))
                         && !liesOn(b.item, a.item))
                    add(QStringLiteral("overlap: cards %1 and %2 in %3")
                            .arg(describeItem(a.item), describeItem(b.item), describeItem(item)));
            }
        return extent;
    }

    void checkDrawn(const QQuickItem *item, const QRectF &painted, const QRectF &shown,
                    const std::vector<Clipper> &clippers, const std::vector<Card> &cards)
    {
        if (!inside(shown, m_bounds))
            add(QStringLiteral("outside the window: %1 %2").arg(describeItem(item), where(shown)));
        for (const Card &card : cards) {
            const QRectF inCard = painted.intersected(card.clip);
            if (!inCard.isEmpty() && !inside(inCard, card.rect)) {
                add(QStringLiteral("outside its card: %1 %2 in %3 %4")
                        .arg(describeItem(item), where(inCard), describeItem(card.item), where(card.rect)));
                break;
            }
        }
        if (!cards.empty() && !isText(item))
            checkCorners(item, painted, cards.back());
        const bool readable = isText(item) || item->inherits("QQuickControl");
        if (readable) {
            for (const Clipper &clipper : clippers) {
                if (!meet(painted, clipper.rect))
                    continue;
                const bool cutX = painted.left() < clipper.rect.left() - kSlack || painted.right() > clipper.rect.right() + kSlack;
                const bool cutY = painted.top() < clipper.rect.top() - kSlack || painted.bottom() > clipper.rect.bottom() + kSlack;
                if ((cutX && !clipper.scrollsX) || (cutY && !clipper.scrollsY)) {
                    add(QStringLiteral("cut: %1 %2 by %3 %4")
                            .arg(describeItem(item), where(painted), describeItem(clipper.item), where(clipper.rect)));
                    break;
                }
            }
        }
        if (isText(item) && item->property("truncated").toBool() && !hasWholeTextTip(item))
            m_cutTexts.push_back(const_cast<QQuickItem *>(item));
    }

    // A card's rounded corner is not painted over by what lies inside it: the point of the item
    // nearest each corner (on its own rounded corner, for a rounded Rectangle) lies within the
    // card's rounding. The card's own surfaces, which share its rectangle, are its corners.
    void checkCorners(const QQuickItem *item, const QRectF &painted, const Card &card)
    {
        const qreal r = card.radius;
        if (r < 6 || near(sceneRect(item), card.rect))
            return;
        const QRectF shown = painted.intersected(card.clip).intersected(card.rect);
        if (shown.isEmpty())
            return;
        const qreal own = isRectangle(item) ? std::min({item->property("radius").toReal(), shown.width() / 2, shown.height() / 2}) : 0;
        const qreal in = own * (1 - M_SQRT1_2);
        const QRectF &c = card.rect;
        struct Corner {
            bool reaches;
            QPointF nearest;
            QPointF centre;
        };
        const Corner corners[] = {
            {shown.left() < c.left() + r && shown.top() < c.top() + r, {shown.left() + in, shown.top() + in}, {c.left() + r, c.top() + r}},
            {shown.right() > c.right() - r && shown.top() < c.top() + r, {shown.right() - in, shown.top() + in}, {c.right() - r, c.top() + r}},
            {shown.left() < c.left() + r && shown.bottom() > c.bottom() - r, {shown.left() + in, shown.bottom() - in}, {c.left() + r, c.bottom() - r}},
            {shown.right() > c.right() - r && shown.bottom() > c.bottom() - r, {shown.right() - in, shown.bottom() - in}, {c.right() - r, c.bottom() - r}},
        };
        for (const Corner &corner : corners) {
            const QPointF p = corner.nearest;
            // Only a point in the corner's own square, beyond its circle, lies outside the card.
            const bool inSquare = qAbs(p.x() - corner.centre.x()) <= r && qAbs(p.y() - corner.centre.y()) <= r
                && (p.x() - corner.centre.x()) * (corner.centre.x() - c.center().x()) > 0
                && (p.y() - corner.centre.y()) * (corner.centre.y() - c.center().y()) > 0;
            if (corner.reaches && inSquare && QLineF(p, corner.centre).length() > r + kSlack) {
                add(QStringLiteral("over its card's rounded corner: %1 %2 in %3 %4")
                        .arg(describeItem(item), where(shown), describeItem(card.item), where(card.rect)));
                return;
            }
        }
    }

    QRectF m_bounds;
    ShownWhole m_shownWhole;
    // Cut texts with no tooltip that holds them, to point at once the walk is done.
    std::vector<QQuickItem *> m_cutTexts;
    QHash<const QQuickItem *, qreal> m_cards;
    QSet<const QQuickItem *> m_holdsCard;
    std::vector<std::pair<const QQuickItem *, QRectF>> m_texts;
    // What each painting item shows (cut by its clips) and its whole rectangle: a text inside
    // the whole of it doesn't cross its edge where a clip cut it.
    struct Painted {
        const QQuickItem *item;
        QRectF shown;
        QRectF whole;
        // Its own turned rectangle, where it is turned (see turnedShape).
        QPolygonF shape;
    };
    std::vector<Painted> m_painted;
    // Cards framing a surface below them (an item whose background is the surface).
    QSet<const QQuickItem *> m_framed;
    QStringList m_faults;
    QSet<QString> m_seen;
};

QStringList &loopLines()
{
    static QStringList lines;
    return lines;
}
QMutex &loopMutex()
{
    static QMutex mutex;
    return mutex;
}
QtMessageHandler &previousHandler()
{
    static QtMessageHandler previous = nullptr;
    return previous;
}

void watchLoops(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // An anchor QML refused leaves its item where nothing placed it.
    if (text.contains(QLatin1String("Polish loop detected")) || text.contains(QLatin1String("Binding loop detected"))
        || text.contains(QLatin1String("Cannot anchor to"))) {
        QMutexLocker lock(&loopMutex());
        loopLines() << text;
    }
    if (QtMessageHandler previous = previousHandler())
        previous(type, context, text);
}

} // namespace

QString describeItem(const QQuickItem *item)
{
    QString name = typeName(item);
    if (!item->objectName().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(item->objectName());
    if (isText(item)) {
        const QString text = normalised(item->property("text").toString());
        name += QStringLiteral(" «%1»").arg(text.size() > 48 ? text.left(47) + QChar(0x2026) : text);
    }
    // The nearest named ancestors, so that the line says where it is.
    QStringList above;
    for (const QQuickItem *up = item->parentItem(); up && above.size() < 3; up = up->parentItem())
        if (!up->objectName().isEmpty())
            above.prepend(up->objectName());
    return above.isEmpty() ? name : above.join(QLatin1Char('/')) + QLatin1Char('/') + name;
}

QStringList layoutFaults(QQuickItem *root, QRectF bounds, const ShownWhole &shownWhole)
{
    Walker walker(bounds, shownWhole);
    walker.run(root);
    return walker.faults();
}

QStringList layoutFaults(QQuickWindow *window, const ShownWhole &shownWhole)
{
    return layoutFaults(window->contentItem(), QRectF(0, 0, window->width(), window->height()), shownWhole);
}

bool shownWholeUnderPointer(QQuickItem *text)
{
    QQuickWindow *window = text->window();
    if (!window)
        return false;
    const QString whole = normalised(text->property("text").toString());
    // The middle of the part of the text in the window: a text half scrolled out is pointed at
    // where a person can reach it.
    const QRectF inWindow = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()))
                                .intersected(QRectF(0, 0, window->width(), window->height()).adjusted(1, 1, -1, -1));
    if (inWindow.isEmpty())
        return false;
    QTest::mouseMove(window, inWindow.center().toPoint());
    // Tooltips and hover cards come after a short delay.
    const auto shown = [&] {
        std::vector<QQuickItem *> pending{window->contentItem()};
        while (!pending.empty()) {
            QQuickItem *item = pending.back();
            pending.pop_back();
            if (!item->isVisible() || item->opacity() <= 0.001)
                continue;
            if (item != text && isText(item) && !item->property("truncated").toBool()
                && normalised(item->property("text").toString()).contains(whole))
                return true;
            for (QQuickItem *child : item->childItems())
                pending.push_back(child);
        }
        return false;
    };
    const bool found = QTest::qWaitFor(shown, 1500);
    QTest::mouseMove(window, QPoint(-20, -20));
    QTest::qWait(300);
    return found;
}

LoopWarnings::LoopWarnings()
{
    (void)take();
    m_previous = qInstallMessageHandler(&watchLoops);
    previousHandler() = m_previous;
}

LoopWarnings::~LoopWarnings()
{
    qInstallMessageHandler(m_previous);
    previousHandler() = nullptr;
}

QStringList LoopWarnings::take()
{
    QMutexLocker lock(&loopMutex());
    return std::exchange(loopLines(), {});
}

} // namespace mivel::test
