#include "overview/monthreviewwindow.h"

#include "ui/charttrend.h"
#include "ui/qmlnetworkguard.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cmath>

namespace mivel::overview {
namespace {

Q_LOGGING_CATEGORY(lcReview, "mivel.monthreview")

const QUrl kWindow(QStringLiteral("qrc:/qt/qml/Mivel/Overview/MonthReviewWindow.qml"));

QString wholePercent(double value)
{
    return QString::number(std::round(value) + 0.0, 'f', 0) + u'%';
}

} // namespace

QVariantMap reviewMap(const MonthReview &review, const QList<health::LifeFinding> &findings, const TripClock &clock)
{
    const QTimeZone zone = clock.userZone();
    QVariantList figures;
    for (const MonthReview::Figure &f : review.figures)
        figures << QVariantMap{{QStringLiteral("title"), f.title},
                               {QStringLiteral("value"), f.value},
                               {QStringLiteral("change"), f.change.value_or(QString())},
                               // "good", "bad" or "" (not judged): the change's colour.
                               {QStringLiteral("judged"), f.good ? (*f.good ? QStringLiteral("good") : QStringLiteral("bad")) : QString()},
                               {QStringLiteral("symbol"), f.symbol},
                               {QStringLiteral("tint"), f.tint}};
    // The bars over the month's days so far: x and width as shares of the chart, height of 100.
    QVariantList bars;
    const int span = std::max(1, review.days);
    const QDate first = review.recovery.isEmpty() ? QDate() : QDate(review.recovery.first().day.year(),
                                                                    review.recovery.first().day.month(), 1);
    for (const MonthReview::Day &d : review.recovery) {
        const double index = double(first.daysTo(d.day));
        const double value = std::clamp(d.value, 0.0, 100.0);
        bars << QVariantMap{{QStringLiteral("x"), index / span},
                            {QStringLiteral("width"), 1.0 / span},
                            {QStringLiteral("height"), value / 100.0},
                            {QStringLiteral("tint"), recoveryBand(d.value)},
                            {QStringLiteral("label"), dayMonthLabel(QDateTime(d.day, QTime(12, 0), zone), zone, clock.locale)},
                            {QStringLiteral("value"), wholePercent(d.value)}};
    }
    QVariantList noticed;
    for (const health::LifeFinding &f : findings.mid(0, 3))
        noticed << QVariantMap{{QStringLiteral("id"), f.id},
                               {QStringLiteral("title"), f.title},
                               {QStringLiteral("symbol"), f.symbol},
                               {QStringLiteral("good"), f.good.value_or(true)}};
    QVariantMap map{{QStringLiteral("eyebrow"), QStringLiteral("THE MONTH SO FAR \u00B7 ") + QString::number(review.days)
                                                    + QStringLiteral(" DAYS")},
                    {QStringLiteral("title"), QStringLiteral("Your ") + review.month},
                    {QStringLiteral("subtitle"), QStringLiteral("Against the same days of ") + review.previous
                                                     + QStringLiteral(". Worked out on this computer.")},
                    {QStringLiteral("figures"), figures},
                    // The chart shows from three days of scores on.
                    {QStringLiteral("bars"), review.recovery.size() >= 3 ? bars : QVariantList{}},
                    {QStringLiteral("findings"), noticed},
                    {QStringLiteral("palette"), QVariantMap{{QStringLiteral("green"), QStringLiteral("#30D158")},
                                                            {QStringLiteral("orange"), QStringLiteral("#FF9F0A")},
                                                            {QStringLiteral("red"), QStringLiteral("#FF453A")},
                                                            {QStringLiteral("violet"), QStringLiteral("#8B5CF6")},
                                                            {QStringLiteral("yellow"), QStringLiteral("#FACC15")}}}};
    if (review.best) {
        map.insert(QStringLiteral("bestTitle"), bestMorningTitle(*review.best, clock.locale));
        map.insert(QStringLiteral("bestDetail"), bestMorningDetail(*review.best));
    }
    // With nothing to draw under the header, a line that says so and what brings the figures.
    if (figures.isEmpty() && map.value(QStringLiteral("bars")).toList().isEmpty() && !review.best && noticed.isEmpty())
        map.insert(QStringLiteral("empty"),
                   QStringLiteral("Nothing to show yet. Once %1 has a few days of readings, workouts or meals, "
                                  "they show here, compared with the same days of %2 where it has them.")
                       .arg(review.month, review.previous));
    return map;
}

MonthReviewWindow::MonthReviewWindow(std::function<void(QQmlEngine &)> prepare, std::function<Input()> build,
                                     std::function<QDateTime()> now, QObject *parent)
    : QObject(parent)
    , m_prepare(std::move(prepare))
    , m_build(std::move(build))
    , m_now(std::move(now))
{
}

QString MonthReviewWindow::label() const
{
    const QDate today = m_now ? m_now().date() : QDate();
    return QStringLiteral("Your ") + (today.isValid() ? QLocale().standaloneMonthName(today.month(), QLocale::LongFormat)
                                                      : QStringLiteral("month"));
}

MonthReviewWindow::~MonthReviewWindow()
{
    delete m_window.data();
}

void MonthReviewWindow::open()
{
    close();
    if (!m_build)
        return;
    if (!m_engine) {
        m_engine = makeQmlEngine();
        if (m_prepare)
            m_prepare(*m_engine);
    }
    const Input input = m_build();
    QQmlComponent component(m_engine.get(), kWindow);
    if (!component.isReady()) {
        qCWarning(lcReview) << "The month review couldn't be shown:" << component.errorString();
        return;
    }
    QObject *made = component.createWithInitialProperties(
        {{QStringLiteral("review"), reviewMap(input.review, input.findings, input.clock)}});
    auto *window = qobject_cast<QQuickWindow *>(made);
    if (!window) {
        qCWarning(lcReview) << "The month review couldn't be shown:" << component.errorString();
        delete made;
        return;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    m_window = window;
    connect(window, &QQuickWindow::visibleChanged, this, [this, window](bool visible) {
        if (!visible && m_window == window) {
            m_window = nullptr;
            window->deleteLater();
        }
    });
    window->show();
    window->requestActivate();
}

void MonthReviewWindow::close()
{
    if (QQuickWindow *window = m_window) {
        m_window = nullptr;
        window->hide();
        window->deleteLater();
    }
}

} // namespace mivel::overview
