// Runs the memory cards' Qt Quick tests offscreen, isolated from the user's files, with a
// factory that makes the cards' models from test data and records what they were asked to open.
#include "support/isolation.h"
#include "memory/insights/memorycardmodels.h"
#include "memory/insights/memorycardsqml.h"
#include "ui/fakeappearancesettings.h"
#include "ui/fakedesktopopener.h"
#include "ui/linkopener.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtQuickTest/quicktest.h>

#include <cstdlib>

namespace mivel::test {

// Makes models for the views under test; everything is owned by the engine's JavaScript.
class CardFactory : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList opened READ opened NOTIFY openedChanged)
public:
    // hits: [{title, app, desktopId, snippet, kind ("screen", "clip"...)}]
    Q_INVOKABLE QObject *hits(const QString &query, const QVariantList &hits)
    {
        QList<MemoryHit> list;
        for (const QVariant &value : hits) {
            const QVariantMap map = value.toMap();
            MemoryHit hit;
            hit.kind = memoryKindFromName(map.value(QStringLiteral("kind"), QStringLiteral("screen")).toString())
                           .value_or(MemoryKind::Screen);
            hit.app = map.value(QStringLiteral("app")).toString();
            hit.desktopId = map.value(QStringLiteral("bundleID")).toString();
            hit.title = map.value(QStringLiteral("title")).toString();
            hit.snippet = map.value(QStringLiteral("snippet")).toString();
            if (map.contains(QStringLiteral("document")))
                hit.document = map.value(QStringLiteral("document")).toString();
            hit.at = now().addSecs(-3600);
            list << hit;
        }
        auto *model = new MemoryHitsCardModel(query, list, clock());
        QJSEngine::setObjectOwnership(model, QJSEngine::JavaScriptOwnership);
        model->setOpener([this](const MemoryHit &hit) { record(QStringLiteral("hit:") + hit.snippet); });
        return model;
    }

    // actives: the blocks' active seconds, in the card's order
    Q_INVOKABLE QObject *timeline(const QString &title, const QVariantList &actives)
    {
        TimelineCard timeline{title, QStringLiteral("subtitle"), {}};
        int i = 0;
        for (const QVariant &active : actives) {
            TimelineCard::Block block;
            block.app = QStringLiteral("App %1").arg(i);
            block.desktopId = QStringLiteral("org.example.app%1").arg(i % 6);
            block.start = now().addSecs(-36000 + i * 600);
            block.end = block.start.addSecs(qint64(active.toDouble()));
            block.active = active.toDouble();
            timeline.blocks << block;
            ++i;
        }
        auto *model = new TimelineCardModel(timeline, TimelineCardModel::kChatCollapsed, clock());
        QJSEngine::setObjectOwnership(model, QJSEngine::JavaScriptOwnership);
        model->setOpener([this](const TimelineCard::Block &block) { record(QStringLiteral("block:") + block.app); });
        return model;
    }

    [[nodiscard]] QVariantList opened() const { return m_opened; }
    Q_INVOKABLE void clear()
    {
        m_opened.clear();
        Q_EMIT openedChanged();
    }

Q_SIGNALS:
    void openedChanged();

private:
    static QDateTime now() { return QDateTime(QDate(2025, 6, 18), QTime(12, 0), QTimeZone("Europe/Rome")); }
    static LocalClock clock()
    {
        LocalClock c;
        c.now = [] { return now(); };
        c.zone = QTimeZone("Europe/Rome");
        c.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        return c;
    }
    void record(const QString &what)
    {
        m_opened << what;
        Q_EMIT openedChanged();
    }

    QVariantList m_opened;
};

class Setup : public QObject
{
    Q_OBJECT
public:
    explicit Setup(CardFactory &factory)
        : m_factory(factory)
    {
    }

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareMemoryCards(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("cards"), &m_factory);
    }

private:
    CardFactory &m_factory;
};

} // namespace mivel::test

int main(int argc, char **argv)
{
    // Before Qt reads them: a private HOME and XDG folders, so no test touches the user's files.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/mivel-qmltest-XXXXXX"));
    if (!root.isValid())
        return 1;
    mivel::test::isolateFromUserFiles(root.path());

    QApplication app(argc, argv);
    mivel::FakeAppearanceSettings appearance;
    mivel::FakeDesktopOpener desktop;
    mivel::LinkOpener links(desktop);
    mivel::UiServices::instance().setAppearance(&appearance);
    mivel::UiServices::instance().setLinks(&links);
    mivel::test::CardFactory factory;
    mivel::test::Setup setup(factory);
    const int result = quick_test_main_with_setup(argc, argv, "memorycards", nullptr, &setup);
    mivel::UiServices::instance().setLinks(nullptr);
    mivel::UiServices::instance().setAppearance(nullptr);
    return result;
}

#include "quicktestmain.moc"
