#pragma once

// The house-bills card's model for QML: the summary on show (built off the main thread from a
// copy of the kept bills), what the card and its months chart draw of it, and the user's two
// answers ("That's fine", "Not a house bill"). Every load carries a generation: a load that
// finishes after a newer one started, or after an answer, writes nothing, so a payee marked
// "Not a house bill" never comes back from an older load.

#include "life/page/housebills.h"

#include <QDateTime>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace mivel {

class SettingsStore;

class HouseBillsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the life area over the app's bills")
    // A summary has been built (the first load has ended).
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY changed)
    // {wide, title, big, sub, count, currency, flags: [{kind, text}], rows: [{kind, title, detail,
    // amount, tint, rent, tooltip}], legend: [{kind, title, tint}], columns: [{start, letter,
    // bright, fraction, parts: [{value, color, glows}], top}]}; empty without a summary.
    Q_PROPERTY(QVariantMap view READ view NOTIFY changed)
    // Loads started so far (tests).
    Q_PROPERTY(int loads READ loads NOTIFY changed)

public:
    // `bills` copies the kept bills (called on the main thread); `settings` outlives the model.
    HouseBillsModel(std::function<std::vector<Bill>()> bills, SettingsStore &settings,
                    std::function<QDateTime()> now = {}, QObject *parent = nullptr);
    ~HouseBillsModel() override;

    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] bool hasSummary() const { return m_summary.has_value(); }
    [[nodiscard]] QVariantMap view() const;
    [[nodiscard]] int loads() const { return m_loads; }
    [[nodiscard]] const std::optional<housebills::Summary> &summary() const { return m_summary; }

    // Builds the summary again in the background and swaps it in.
    Q_INVOKABLE void reload();
    // "That's fine" on the flagged line of a kind; "Not a house bill" on the row of a kind.
    Q_INVOKABLE void markFine(const QString &kind);
    Q_INVOKABLE void markNotHouse(const QString &kind);
    // The chart's hover label for the month starting at `start` ("" for none).
    Q_INVOKABLE QString hoverLabel(const QDateTime &start) const;

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] std::optional<housebills::Line> lineOf(const QString &kind) const;
    [[nodiscard]] QDateTime now() const;

    std::function<std::vector<Bill>()> m_bills;
    SettingsStore &m_settings;
    std::function<QDateTime()> m_now;
    std::optional<housebills::Summary> m_summary;
    bool m_loaded = false;
    quint64 m_generation = 0;
    int m_loads = 0;
};

} // namespace mivel
