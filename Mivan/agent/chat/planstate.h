#pragma once

#include "agent/chat/card.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

namespace mivel {

// The live state of a plan card; later plan cards of the same turn are written into it.
class PlanState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // [{"title": ..., "status": "pending" | "running" | "done" | "failed" | "skipped"}]
    Q_PROPERTY(QVariantList steps READ stepRows NOTIFY stepsChanged)

public:
    explicit PlanState(const Card::Plan &plan);

    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] const QList<Card::Plan::Step> &steps() const { return m_steps; }
    void setTitle(const QString &title);
    // Notifies on every assignment.
    void setSteps(const QList<Card::Plan::Step> &steps);
    [[nodiscard]] QVariantList stepRows() const;

Q_SIGNALS:
    void titleChanged();
    void stepsChanged();

private:
    QString m_title;
    QList<Card::Plan::Step> m_steps;
};

} // namespace mivel
