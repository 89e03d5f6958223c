#include "shell/promisesarea.h"

#include "agent/engines/backgroundai.h"
#include "app/environment.h"
#include "coach/userprofile.h"
#include "promises/promisemarks.h"
#include "promises/promisereader.h"
#include "promises/promisereminder.h"
#include "promises/promisesource.h"
#include "promises/qml/promisecardmodel.h"
#include "promises/qml/promiseviews.h"
#include "signals/signalmarks.h"
#include "ui/linkopener.h"
#include "ui/uiservices.h"

#include <QDir>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace mivel {

namespace {

// The account's full name: the GECOS field up to its first comma.
QString accountFullName()
{
    const passwd *entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_gecos)
        return QString();
    return QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
}

} // namespace

struct PromisesArea::Stores {
    PromiseReader::Cache conversations{QDir(dataFolder()).filePath(QStringLiteral("promise-conversations.json")), {}};
    PromiseReader::Readings readings{QDir(dataFolder()).filePath(QStringLiteral("promise-readings.json")), {}};
    PromiseReader::TwinStore twins{QDir(dataFolder()).filePath(QStringLiteral("promise-twins.json")), {}};
};

PromisesArea::PromisesArea(SettingsStore &settings, SignalMarks &marks, PromiseReader::Ask ask)
    : m_settings(settings)
    , m_marks(marks)
    , m_book(std::make_unique<promises::SignalMarkBook>(m_marks))
    , m_stores(std::make_unique<Stores>())
    , m_reader(std::make_unique<PromiseReader>(ask ? std::move(ask) : PromiseReader::Ask(&BackgroundAI::answerWithChosenEngine),
                                               PromiseReader::Stores{m_stores->conversations, m_stores->readings,
                                                                     m_stores->twins}))
{
    promises::FinderServices services;
    SettingsStore *s = &m_settings;
    services.enabled = [this] { return m_consent && m_consent(); };
    services.userName = [s] { return promises::promiseUserName(UserProfile::load(*s).name, accountFullName()); };
    services.reader = m_reader.get();
    services.marks = m_book.get();
    m_source = std::make_shared<promises::FoundPromises>(services, [this] { return m_memory ? m_memory() : nullptr; });

    PromiseCardServices card;
    card.marks = m_book.get();
    card.remind = [s](const brief::Promise &promise, const QDateTime &now) {
        return promises::addPromiseReminder(*s, promise, now);
    };
    card.open = &PromisesArea::openConversation;
    PromiseCardModel::setServices(std::move(card));
}

PromisesArea::~PromisesArea()
{
    PromiseCardModel::setServices({});
}

void PromisesArea::useConsent(std::function<bool()> enabled)
{
    m_consent = std::move(enabled);
}

void PromisesArea::useMemory(std::function<MemoryStore *()> memory)
{
    m_memory = std::move(memory);
}

void PromisesArea::useScreenLock(std::function<bool()> locked)
{
    m_locked = std::move(locked);
}

QList<AreaRefresh> PromisesArea::refreshes()
{
    AreaRefresh refresh;
    refresh.name = QStringLiteral("promises");
    refresh.step = 13;
    refresh.every = kRefreshEvery;
    // At most 20 conversations and two more questions of 90 s each.
    refresh.timeOut = std::chrono::minutes(40);
    refresh.heldBack = [this] { return m_locked && m_locked(); };
    refresh.run = [this](QDateTime now) { return refreshPromises(now); };
    return {refresh};
}

QCoro::Task<void> PromisesArea::refreshPromises(QDateTime now)
{
    const std::shared_ptr<promises::FoundPromises> source = m_source;
    (void)co_await source->promises(now.addSecs(-kRefreshLookBack.count()), kRefreshQuestionLimit);
}

std::expected<void, QString> PromisesArea::openConversation(const QString &target)
{
    const auto found = LinkOpener::target(target, QDir::homePath());
    if (found && found->kind == LinkOpener::Target::Kind::Application
        && QStandardPaths::locate(QStandardPaths::ApplicationsLocation, found->value + QStringLiteral(".desktop"))
               .isEmpty())
        return std::unexpected(
            QStringLiteral("The app this conversation was in isn't installed on this computer, so Mivel can't open it."));
    return UiServices::instance().links().open(target);
}

std::shared_ptr<PromiseSource> PromisesArea::promiseSource() const
{
    return m_source;
}

QList<AreaCardKind> PromisesArea::cardKinds() const
{
    const auto prepare = [](QQmlEngine &engine) { preparePromiseViews(engine); };
    return {{QStringLiteral("promise"), QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Promises/PromiseThreadCard.qml")), prepare, {}}};
}

} // namespace mivel
