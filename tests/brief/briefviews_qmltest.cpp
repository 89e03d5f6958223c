// Runs the promise row's and the promise list's Qt Quick tests (qml/tst_briefpromiserow.qml,
// qml/tst_promiselist.qml) in a real window over real row and list models whose verdicts go to
// recording marks (the row's own, and the marks of the promise card a folded-out row shows);
// `look` switches the desktop between light and dark, and screenshots are left in the test's
// output folder.
#include "brief/briefpromiserow.h"
#include "brief/promiselist.h"
#include "brief/qml/briefviews.h"
#include "promises/promisefinder.h"
#include "promises/qml/promisecardmodel.h"
#include "support/quicklook.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

namespace mivel::test {

class Fixture : public Look, public brief::PromiseMarks, public promises::PromiseMarkBook
{
    Q_OBJECT
    Q_PROPERTY(int marks READ marks NOTIFY changed)
    // The marks the promise card wrote.
    Q_PROPERTY(int cardMarks READ cardMarks NOTIFY changed)
    Q_PROPERTY(int offers READ offers NOTIFY changed)
    Q_PROPERTY(int reloads READ reloads NOTIFY changed)
public:
    std::function<void()> setMarked(const brief::Promise &, bool) override
    {
        ++m_marks;
        Q_EMIT changed();
        return [this] {
            --m_marks;
            Q_EMIT changed();
        };
    }

    bool isPromiseSettled(const QString &, const QString &, const QDateTime &) const override { return false; }
    bool isPlaceMuted(const QString &) const override { return false; }
    bool isPromiseConfirmed(const QString &, const QString &, const QDateTime &) const override { return false; }
    double confidenceBar(const QDateTime &) const override { return 0.75; }
    std::expected<void, QString> markDone(const QString &, const QString &) override
    {
        ++m_cardMarks;
        Q_EMIT changed();
        return {};
    }
    std::expected<void, QString> markNotRight(const QString &, const QString &, NotRight) override
    {
        ++m_cardMarks;
        Q_EMIT changed();
        return {};
    }

    // A row of a promise made an hour ago, found in `excerpt` when that isn't empty.
    Q_INVOKABLE QObject *row(const QString &text, const QString &to, const QString &reply,
                             const QString &excerpt = QString())
    {
        brief::Promise promise;
        promise.text = text;
        promise.to = to;
        if (!reply.isEmpty())
            promise.reply = reply;
        promise.excerpt = excerpt;
        promise.app = QStringLiteral("Messages");
        promise.source = QStringLiteral("Messages");
        promise.at = QDateTime::currentDateTime().addSecs(-3600);
        brief::BriefPromiseRowServices services;
        services.marks = this;
        services.reloadDashboard = [this] {
            ++m_reloads;
            Q_EMIT changed();
        };
        services.settled = [this](Undoable offer) {
            m_offers.push_back(std::move(offer));
            Q_EMIT changed();
        };
        auto *model = new brief::BriefPromiseRowModel(promise, services, this);
        return model;
    }
    // A life list over these promises (each made at nine in the morning, to Anna, in Telegram,
    // seen at noon).
    Q_INVOKABLE QObject *list(const QStringList &texts)
    {
        QList<brief::Promise> promises;
        for (const QString &text : texts) {
            brief::Promise promise;
            promise.id = QUuid::createUuid();
            promise.text = text;
            promise.to = QStringLiteral("Anna Rossi");
            promise.app = QStringLiteral("Telegram");
            promise.source = QStringLiteral("Telegram");
            promise.bundleID = QStringLiteral("org.telegram.desktop");
            promise.at = QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone("Europe/Rome"));
            promises << promise;
        }
        brief::PromiseFeed feed;
        feed.promises = [promises] { return promises; };
        feed.marks = std::shared_ptr<brief::PromiseMarks>(this, [](brief::PromiseMarks *) {});
        feed.now = [] { return QDateTime(QDate(2026, 3, 2), QTime(12, 0), QTimeZone("Europe/Rome")); };
        feed.reloadDashboard = [this] {
            ++m_reloads;
            Q_EMIT changed();
        };
        return new brief::PromiseListModel(brief::PromiseArea::Life, feed, this);
    }
    Q_INVOKABLE QString lastOfferTitle() const { return m_offers.empty() ? QString() : m_offers.back().title; }
    Q_INVOKABLE void undoLast()
    {
        if (!m_offers.empty())
            (void)m_offers.back().run();
    }
    [[nodiscard]] int marks() const { return m_marks; }
    [[nodiscard]] int cardMarks() const { return m_cardMarks; }
    [[nodiscard]] int offers() const { return int(m_offers.size()); }
    [[nodiscard]] int reloads() const { return m_reloads; }

Q_SIGNALS:
    void changed();

private:
    int m_marks = 0;
    int m_cardMarks = 0;
    int m_reloads = 0;
    std::vector<Undoable> m_offers;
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
                  PromiseCardModel::setServices(services);
                  prepareBriefViews(engine);
              },
              [] { PromiseCardModel::setServices({}); })
    {
    }

private:
    Fixture m_fixture;
};

} // namespace mivel::test

QUICK_TEST_MAIN_WITH_SETUP(briefviews, mivel::test::Setup)

#include "briefviews_qmltest.moc"
