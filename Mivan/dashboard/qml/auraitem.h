#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// The dashboard's backdrop item: the aura's field for the pages `pages` at the pager's
// `position`, drawn from one small picture scaled up, with the grain tiled over it. It drifts,
// redrawing at most four times a second, only while `running`: lively, in an active window,
// without reduced motion and outside flat renders; stopped, it keeps its last frame. A change of
// position redraws it at once (the colours follow the slide).
class AuraItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Aura)
    Q_PROPERTY(QStringList pages READ pages WRITE setPages NOTIFY pagesChanged)
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(int hour READ hour WRITE setHour NOTIFY hourChanged)
    Q_PROPERTY(bool lively READ lively WRITE setLively NOTIFY runningChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY runningChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY runningChanged)
    Q_PROPERTY(bool flat READ flat WRITE setFlat NOTIFY runningChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // Redraws made by the drift (for tests and the benchmark).
    Q_PROPERTY(int ticks READ ticks NOTIFY ticked)
public:
    // The field's picture: small, smoothly scaled up.
    static constexpr int kFieldWidth = 72;
    static constexpr int kFieldHeight = 48;
    static constexpr int kTickMs = 250;

    explicit AuraItem(QQuickItem *parent = nullptr);

    [[nodiscard]] QStringList pages() const { return m_pages; }
    void setPages(const QStringList &pages);
    [[nodiscard]] double position() const { return m_position; }
    void setPosition(double position);
    [[nodiscard]] int hour() const { return m_hour; }
    void setHour(int hour);
    [[nodiscard]] bool lively() const { return m_lively; }
    void setLively(bool lively);
    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    [[nodiscard]] bool flat() const { return m_flat; }
    void setFlat(bool flat);
    [[nodiscard]] bool running() const;
    [[nodiscard]] int ticks() const { return m_ticks; }

    // One drift step: the field at the current time (what the timer runs).
    Q_INVOKABLE void tick();
    [[nodiscard]] const QImage &fieldImage() const { return m_field; }

    void paint(QPainter *painter) override;
    // The grain over what `painter` drew in `area`, blended as an overlay at `kGrainOpacity`.
    static void drawGrain(QPainter *painter, const QRectF &area);
    static constexpr double kGrainOpacity = 0.03;

Q_SIGNALS:
    void pagesChanged();
    void positionChanged();
    void hourChanged();
    void runningChanged();
    void ticked();

private:
    void rebuild();
    void updateTimer();

    QStringList m_pages;
    double m_position = 0;
    int m_hour = 12;
    bool m_lively = true;
    bool m_active = true;
    bool m_reduceMotion = false;
    bool m_flat = false;
    double m_time = 0; // the drift's clock, seconds; kept while stopped
    int m_ticks = 0;
    QImage m_field;
    QTimer m_timer;
};

} // namespace mivel
