// Runs the promise card's Qt Quick tests (qml/tst_promisecard.qml) in a real window over the
// real card model, with marks kept in memory; `setDark` switches the desktop between light and
// dark, and screenshots are left in the test's output folder.
#include "promises/promisepayload.h"
#include "promises/qml/promisecardmodel.h"
#include "promises/qml/promiseviews.h"
#include "support/quicklook.h"

#include <QQmlEngine>
#include <QtQuickTest>

namespace mivel::test {

class Fixture : public Look, public promises::PromiseMarkBook
{
    Q_OBJECT
    Q_PROPERTY(int marks READ marks NOTIFY changed)
public:
    bool isPromiseSettled(const QString &, const QString &, const QDateTime &) const override { return false; }
    bool isPlaceMuted(const QString &) const override { return false; }
    bool isPromiseConfirmed(const QString &, const QString &, const QDateTime &) const override { return false; }
    double confidenceBar(const QDateTime &) const override { return 0.75; }
    std::expected<void, QString> markDone(const QString &, const QString &) override
    {
        ++m_marks;
        Q_EMIT changed();
        return {};
    }
    std::expected<void, QString> markNotRight(const QString &, const QString &, NotRight) override
    {
        ++m_marks;
        Q_EMIT changed();
        return {};
    }

    // A promise made an hour ago, due tomorrow at 17:00, with a reply when `reply` isn't empty.
    Q_INVOKABLE QVariantMap promise(const QString &text, const QString &to, const QString &reply) const
    {
        brief::Promise p;
        p.text = text;
        p.to = to;
        p.app = QStringLiteral("Slack");
        p.bundleID = QStringLiteral("slack");
        p.source = QStringLiteral("Slack · ") + to + QStringLiteral(" (DM)");
        p.at = QDateTime::currentDateTime().addSecs(-3600);
        p.due = QDateTime(QDate::currentDate().addDays(1), QTime(17, 0));
        p.author = QStringLiteral("Sam");
        p.excerpt = to + QStringLiteral(": can you send the slides?\nMe: ") + text + QStringLiteral("\n") + to
                    + QStringLiteral(": thanks!");
        p.clear = QStringLiteral("Send ") + to.section(u' ', 0, 0) + QStringLiteral(" the slides for Friday's review");
        if (!reply.isEmpty())
            p.reply = reply;
        return promises::promisePayload(p).toVariantMap();
    }
    [[nodiscard]] int marks() const { return m_marks; }


Q_SIGNALS:
    void changed();

private:
    int m_marks = 0;
};

class Setup : public QuickLookSetup
{
public:
    Setup()
        : QuickLookSetup(
              m_fixture, QStringLiteral("fixture"),
              [this](QQmlEngine &engine) {
                  PromiseCardServices services;
                  services.marks = &m_fixture;
                  services.settleDelay = std::chrono::milliseconds(100);
                  PromiseCardModel::setServices(services);
                  preparePromiseViews(engine);
              },
              [] { PromiseCardModel::setServices({}); })
    {
    }

private:
    Fixture m_fixture;
};

} // namespace mivel::test

QUICK_TEST_MAIN_WITH_SETUP(promiseviews, mivel::test::Setup)

#include "promiseviews_qmltest.moc"
