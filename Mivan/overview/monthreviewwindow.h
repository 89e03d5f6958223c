#pragma once

// The month review on screen: `open` builds a fresh review through `build` and shows it in a
// titled window of its own, 820 × 720 (a new opening replaces the open one); Done and Esc close
// it. The view reads one map (`reviewMap`): the header's texts, the figures, the recovery bars
// placed by calendar day on a 0…100 scale, the best morning and the first three findings, or,
// when there is none of these, the line saying there is nothing to show yet (`empty`).
// Main thread.
//
//   overview::MonthReviewWindow window(prepare, [&] { return MonthReviewWindow::Input{review, findings, clock}; }, now);
//   window.open();

#include "healthstore/healthinsights.h"
#include "overview/monthreview.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQmlEngine;
#include <QQuickWindow>

namespace mivel::overview {

// What the view draws of `review` and `findings` (their first three), dates on `clock`.
[[nodiscard]] QVariantMap reviewMap(const MonthReview &review, const QList<health::LifeFinding> &findings,
                                    const TripClock &clock);

class MonthReviewWindow final : public QObject
{
    Q_OBJECT
    // The button's words: "Your " and the month of now ("Your March").
    Q_PROPERTY(QString label READ label CONSTANT)
public:
    struct Input {
        MonthReview review;
        QList<health::LifeFinding> findings;
        TripClock clock;
    };

    MonthReviewWindow(std::function<void(QQmlEngine &)> prepare, std::function<Input()> build,
                      std::function<QDateTime()> now, QObject *parent = nullptr);
    ~MonthReviewWindow() override;

    // A fresh review in the window (the open one closed first).
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    [[nodiscard]] QString label() const;

private:
    std::function<void(QQmlEngine &)> m_prepare;
    std::function<Input()> m_build;
    std::function<QDateTime()> m_now;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
};

} // namespace mivel::overview
