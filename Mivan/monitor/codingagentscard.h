#pragma once

// What the computer page's coding-agents card shows: the agents running now (kind, folder,
// working or waiting and since when, CPU, what they started, ports) and the tokens of today, of
// the open five-hour windows and of the last seven days by folder and model, with their API-price
// equivalent. It follows the coding-agent monitor, which the page's watch keeps fresh. Main thread.

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace mivel {

class CodingAgentMonitor;
struct TokenTotals;

class CodingAgentsCard : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool scanned READ scanned NOTIFY changed)
    Q_PROPERTY(QVariantList agents READ agents NOTIFY changed)
    Q_PROPERTY(bool tokensRead READ tokensRead NOTIFY changed)
    Q_PROPERTY(QVariantMap tokens READ tokens NOTIFY changed)
public:
    // `clock`: seconds since 1970 (none: the system's).
    explicit CodingAgentsCard(CodingAgentMonitor &monitor, std::function<double()> clock = {}, QObject *parent = nullptr);

    [[nodiscard]] bool scanned() const;
    [[nodiscard]] QVariantList agents() const;
    [[nodiscard]] bool tokensRead() const;
    [[nodiscard]] QVariantMap tokens() const;

signals:
    void changed();

private:
    [[nodiscard]] double now() const;
    QPointer<CodingAgentMonitor> m_monitor;
    std::function<double()> m_clock;
};

// "1.2M", "35.4K", "812".
[[nodiscard]] QString tokenCountText(std::int64_t count);
// "$1.23", or "" when part of the tokens has no price.
[[nodiscard]] QString dollarsText(const TokenTotals &totals);

} // namespace mivel
