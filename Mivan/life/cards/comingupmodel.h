#pragma once

// The coming-up card's model: the rows ComingUp::rows works out from the life model's expected
// payments, bills and subscriptions (at most three, one per payment id), the header's note, and
// the rows' "Mark paid", which marks the row's own bill paid off the main thread and then asks
// the life model to reload. The owner hands it the life model's lists after every reload
// (setFeed); between reloads it reads again at midnight and when a payment comes within 30 days
// or a bill within three, so an open card never says "due tomorrow" on the day itself.

#include "life/cards/comingup.h"
#include "life/cards/lifecardviews.h"

#include <QAbstractListModel>
#include <QFuture>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <expected>
#include <functional>
#include <optional>

namespace mivel {

class Bills;

class ComingUpModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window that shows the coming-up card, over the life model's lists")

    // "next 30 days", with " · " and the total when something is due.
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    // Nothing is due in the window.
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)
    // A "Mark paid" is being saved; every button waits meanwhile.
    Q_PROPERTY(bool marking READ marking NOTIFY markingChanged)
    // Why the last "Mark paid" didn't take; empty when it did.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        DateRole,       // "5 Mar"
        NameRole,
        DetailRole,
        WarningRole,    // the detail is drawn as a warning
        AmountRole,     // "" without an amount
        FirstRole,      // the soonest row
        CanMarkPaidRole // the row shows "Mark paid"
    };
    Q_ENUM(Role)

    explicit ComingUpModel(QObject *parent = nullptr);
    ~ComingUpModel() override;

    // Where "Mark paid" marks the bill, and what reloads the life model afterwards. Without the
    // bills no row offers the button.
    void setBills(Bills *bills, std::function<void()> reload);
    // The life model's lists, after each of its reloads.
    void setFeed(const ComingUp::Feed &feed);
    [[nodiscard]] const ComingUp::Feed &feed() const { return m_feed; }

    // Tests: the clock and the locale; the region settles ambiguous currency signs.
    void setClock(std::function<QDateTime()> now);
    void setLocale(const QLocale &locale);
    void setRegion(const QString &region);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] QString note() const { return m_note; }
    [[nodiscard]] bool empty() const { return m_rows.isEmpty(); }
    [[nodiscard]] bool marking() const { return m_marking.has_value(); }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] const QList<ComingUp::Row> &rows() const { return m_rows; }
    // When the rows are read again with nothing fed (for tests).
    [[nodiscard]] QDateTime nextRead() const { return m_nextRead; }

    // Marks the bill of the row with `id` paid today; does nothing for a row without the button
    // or while another mark is being saved.
    Q_INVOKABLE void markPaid(const QString &id);
    // Reads the rows again against the clock.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void noteChanged();
    void emptyChanged();
    void markingChanged();
    void errorChanged();
    // A "Mark paid" ended (saved or not) and the reload was asked for.
    void marked();

private:
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] LifeCardViews::Context context() const;
    void setError(const QString &error);
    void markEnded(const std::expected<void, QString> &result);

    ComingUp::Feed m_feed;
    QList<ComingUp::Row> m_rows;
    QString m_note;
    QString m_error;
    Bills *m_bills = nullptr;
    std::function<void()> m_reload;
    std::function<QDateTime()> m_clock;
    QLocale m_locale;
    QString m_region;
    std::optional<QUuid> m_marking;
    QFuture<std::expected<void, QString>> m_mark;
    QDateTime m_nextRead;
    QTimer m_tick;
};

} // namespace mivel
