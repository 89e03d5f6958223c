#pragma once

// The promise card's model: one promise (the value of a "promise" card) as the texts the card
// shows, and its four actions. "Done" and "Not right" write the user's mark and ask the holder,
// 0.9 s later, to take the card away (`settled`); "Remind me" writes a task to the user's task
// list off the main thread; "Open in …" opens the conversation's link or app. Each action's
// outcome replaces the action row with a note; a failure reads as one (`noteIsProblem`) and
// leaves the promise unsettled.

#include "memory/insights/insightformat.h"
#include "promises/briefpromise.h"
#include "promises/promisefinder.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

namespace mivel {

struct PromiseCardServices {
    promises::PromiseMarkBook *marks = nullptr; // none: Done and Not right say the marks can't be kept
    // Writes the reminder and gives its due time; runs off the main thread.
    std::function<std::expected<QDateTime, QString>(const brief::Promise &promise, const QDateTime &now)> remind;
    // Opens the conversation's link or app; the error says why it couldn't be opened.
    std::function<std::expected<void, QString>(const QString &target)> open;
    LocalClock clock;
    std::chrono::milliseconds settleDelay{900};
};

class PromiseCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The promise: a card value (`promisePayload` as a map) or a `brief::Promise` itself.
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY valueChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY valueChanged)
    Q_PROPERTY(QString title READ title NOTIFY valueChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY valueChanged)
    Q_PROPERTY(QString said READ said NOTIFY valueChanged)
    Q_PROPERTY(QString where READ where NOTIFY valueChanged)
    Q_PROPERTY(QString dueFact READ dueFact NOTIFY valueChanged)
    Q_PROPERTY(QString taskLine READ taskLine NOTIFY valueChanged)
    Q_PROPERTY(QString ownWords READ ownWords NOTIFY valueChanged)
    Q_PROPERTY(QString replyLine READ replyLine NOTIFY valueChanged)
    Q_PROPERTY(QString dueLine READ dueLine NOTIFY valueChanged)
    Q_PROPERTY(QString excerpt READ excerpt NOTIFY valueChanged)
    // The why view's evidence: the source, the line as the quote, the excerpt, its author, when.
    Q_PROPERTY(QVariantMap evidence READ evidence NOTIFY valueChanged)
    Q_PROPERTY(QString text READ text NOTIFY valueChanged)
    Q_PROPERTY(QString openLabel READ openLabel NOTIFY valueChanged)
    Q_PROPERTY(bool canOpen READ canOpen NOTIFY valueChanged)
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    Q_PROPERTY(bool noteIsProblem READ noteIsProblem NOTIFY noteChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY noteChanged)

public:
    explicit PromiseCardModel(QObject *parent = nullptr);

    // Set by the composition root before the first card loads (tests set their own).
    static void setServices(PromiseCardServices services);
    [[nodiscard]] static const PromiseCardServices &services();

    [[nodiscard]] QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    [[nodiscard]] bool valid() const { return m_promise.has_value(); }
    [[nodiscard]] std::optional<brief::Promise> promise() const { return m_promise; }

    [[nodiscard]] QString initial() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString said() const;
    [[nodiscard]] QString where() const;
    [[nodiscard]] QString dueFact() const;
    [[nodiscard]] QString taskLine() const;
    [[nodiscard]] QString ownWords() const;
    [[nodiscard]] QString replyLine() const;
    [[nodiscard]] QString dueLine() const;
    [[nodiscard]] QString excerpt() const;
    [[nodiscard]] QVariantMap evidence() const;
    [[nodiscard]] QString text() const;
    [[nodiscard]] QString openLabel() const;
    [[nodiscard]] bool canOpen() const;
    [[nodiscard]] QString note() const { return m_note; }
    [[nodiscard]] bool noteIsProblem() const { return m_problem; }
    [[nodiscard]] bool busy() const { return m_busy; }

    // The promise's mark key and place.
    [[nodiscard]] QString markKey() const;
    [[nodiscard]] QString place() const;

    Q_INVOKABLE void open();
    Q_INVOKABLE void remind();
    Q_INVOKABLE void markDone();
    Q_INVOKABLE void markNotRight(const QString &reason);

Q_SIGNALS:
    void valueChanged();
    void noteChanged();
    // 0.9 s after the promise was marked done or not right: the holder may take the card away.
    void settled();

private:
    void finish(const QString &message, bool settles);
    void fail(const QString &message);
    [[nodiscard]] bool acting() const { return m_busy || (!m_note.isEmpty() && !m_problem); }

    QVariant m_value;
    std::optional<brief::Promise> m_promise;
    QString m_note;
    bool m_problem = false;
    bool m_busy = false;
};

} // namespace mivel
