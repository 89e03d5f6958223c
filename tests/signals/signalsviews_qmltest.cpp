// Runs the signal views' Qt Quick tests (qml/tst_signalviews.qml) in a real window: the why
// view, the not-right menu and maybe rows over a real marks store; `setDark` switches the
// desktop between light and dark, and screenshots are left in the test's output folder.
#include "signals/qml/signalsviews.h"
#include "app/clocktext.h"
#include "signals/signalmarks.h"
#include "signals/signalviews.h"
#include "support/quicklook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTimeZone>
#include <QtQuickTest>

namespace mivel::test {

class Fixture : public Look
{
    Q_OBJECT
    Q_PROPERTY(QStringList answered READ answered NOTIFY changed)
public:
    Q_INVOKABLE QObject *row(const QString &kind, const QString &key, const QString &text)
    {
        Maybe maybe;
        maybe.kind = fromRawValue<SignalKind>(kind).value_or(SignalKind::Promise);
        maybe.key = key;
        maybe.question = maybe.kind == SignalKind::Trip ? QStringLiteral("Is this your trip?")
                                                        : QStringLiteral("Did you promise this?");
        maybe.text = text;
        maybe.evidence = Evidence{QStringLiteral("Mail · Lufthansa"), QStringLiteral("LH 1234"),
                                  QStringLiteral("Booking confirmed\nFlight LH 1234 Rome → Lisbon\nSeat 14C"),
                                  QStringLiteral("Lufthansa"), QDateTime(QDate(2026, 4, 2), QTime(9, 41))};
        maybe.place = QStringLiteral("lufthansa.com");
        return new MaybeRowModel(maybe, m_marks, [this](const QString &id) {
            m_answered << id;
            m_answeredAfter.insert(id, m_clock.elapsed());
            Q_EMIT changed();
        }, this);
    }
    // The latest mark of a kind and key: {"done", "confirmed", "reason"}; empty without one.
    Q_INVOKABLE QVariantMap mark(const QString &kind, const QString &key) const
    {
        const auto m = m_marks.latestMark(fromRawValue<SignalKind>(kind).value_or(SignalKind::Promise), key);
        if (!m)
            return {};
        return {{"done", m->done}, {"confirmed", m->confirmed}, {"reason", m->reason ? rawValue(*m->reason) : QString()}};
    }
    Q_INVOKABLE int markCount() const { return int(m_marks.state().marks.size()); }
    // The clock the answers are timed on starts now.
    Q_INVOKABLE void startClock() { m_clock.start(); }
    // Milliseconds from startClock to the owner's call for the maybe; -1 before it came.
    Q_INVOKABLE int answeredAfter(const QString &id) const { return int(m_answeredAfter.value(id, -1)); }
    Q_INVOKABLE QVariantMap evidence(const QString &author, const QString &excerpt, const QString &quote) const
    {
        return evidenceMap(Evidence{QStringLiteral("Messages"), quote, excerpt, author,
                                    QDateTime(QDate(2026, 1, 5), QTime(9, 41))});
    }
    // A time of day as this desktop's clock shows it ("9:41 AM", "09:41"), spaces plain.
    Q_INVOKABLE QString desktopTime(int hour, int minute) const
    {
        return clockText(QTime(hour, minute)).replace(QChar(0x202F), u' ');
    }
    [[nodiscard]] QStringList answered() const { return m_answered; }

Q_SIGNALS:
    void changed();

private:
    SignalMarks m_marks{std::nullopt};
    QStringList m_answered;
    QElapsedTimer m_clock;
    QHash<QString, qint64> m_answeredAfter;
};

class Setup : public QuickLookSetup
{
public:
    Setup() : QuickLookSetup(m_fixture, QStringLiteral("fixture"), prepareSignalViews) {}

private:
    Fixture m_fixture;
};

} // namespace mivel::test

QUICK_TEST_MAIN_WITH_SETUP(signalviews, mivel::test::Setup)

#include "signalsviews_qmltest.moc"
