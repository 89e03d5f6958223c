#include "mcp/connectionssettings.h"

#include "app/skeletondate.h"

#include "mcp/connectionsactions.h"
#include "mcp/remotetools.h"
#include "mcp/signinstore.h"

namespace mivel {

ConnectionsSettings::ConnectionsSettings(std::shared_ptr<ConnectionCatalogue> catalogue,
                                         std::shared_ptr<MCPSignIn::Store> signIns, std::shared_ptr<RemoteTools> tools,
                                         std::shared_ptr<ConnectionsActions> actions, QLocale locale, QObject *parent)
    : QAbstractListModel(parent)
    , m_catalogue(std::move(catalogue))
    , m_signIns(std::move(signIns))
    , m_tools(std::move(tools))
    , m_actions(std::move(actions))
    , m_locale(std::move(locale))
{
    connect(m_signIns.get(), &MCPSignIn::Store::changed, this, &ConnectionsSettings::reload);
    reload();
}

ConnectionsSettings::~ConnectionsSettings() = default;

QString ConnectionsSettings::header()
{
    return QStringLiteral("Your work, connected");
}

QString ConnectionsSettings::footer()
{
    return QStringLiteral("Each service signs you in on its own page: Mivel never sees your password, and the sign-in "
                          "stays on this computer. Mivel reads freely; anything that would change something asks you "
                          "first, every time.");
}

QString ConnectionsSettings::unkeptText(const MCPSignIn::Store::Unkept &unkept)
{
    const QString why = unkept.why.isEmpty() ? QString() : QStringLiteral(" (") + unkept.why + u')';
    if (unkept.inFile)
        return QStringLiteral("The keyring didn't take this sign-in%1, so it stays in connections.json for now; "
                              "Mivel moves it once a keyring answers.")
            .arg(why);
    return QStringLiteral("The keyring didn't take this sign-in%1, so it lasts only until Mivel quits.").arg(why);
}

ConnectionsSettings::Row ConnectionsSettings::rowFor(const Connection &connection,
                                                     const std::optional<MCPSignIn::Saved> &saved, int toolCount,
                                                     const std::optional<QString> &busy,
                                                     const std::optional<std::pair<QString, QString>> &problem,
                                                     const QLocale &locale)
{
    Row row;
    row.connection = connection;
    const bool expired = saved && saved->isExpired();
    const bool connected = saved && saved->isConnected();
    if (connection.unavailable) {
        row.status = connection.about + QStringLiteral(". ") + *connection.unavailable + u'.';
    } else if (expired) {
        row.status = QStringLiteral("The sign-in expired — connect again.");
    } else if (!connected) {
        row.status = connection.about;
    } else {
        row.status = connection.about;
        if (saved->connected)
            row.status += QStringLiteral(" · connected ")
                          + mediumDayText(saved->connected->toLocalTime().date(), locale);
        if (toolCount > 0)
            row.status += QStringLiteral(" · %1 tools").arg(toolCount);
    }

    if (busy == connection.id)
        row.control = QStringLiteral("busy");
    else if (connection.unavailable)
        row.control = QStringLiteral("soon");
    else if (connected)
        row.control = QStringLiteral("disconnect");
    else if (expired)
        row.control = QStringLiteral("connectAgain");
    else
        row.control = QStringLiteral("connect");

    if (problem && problem->first == connection.id)
        row.problem = problem->second;
    return row;
}

void ConnectionsSettings::reload()
{
    QList<Row> rows;
    for (const Connection &connection : m_catalogue->entries()) {
        const std::optional<MCPSignIn::Saved> saved = m_signIns->entry(connection.id);
        const int tools = m_signIns->isConnected(connection.id) ? m_tools->toolCount(connection.id) : 0;
        std::optional<std::pair<QString, QString>> problem = m_problem;
        if (!problem || problem->first != connection.id) {
            // A sign-in the keyring didn't take is said, as it won't outlast this run as it is.
            if (auto unkept = m_signIns->unkept(connection.id); unkept && saved && saved->isConnected())
                problem = std::pair(connection.id, unkeptText(*unkept));
        }
        rows << rowFor(connection, saved, tools, m_busy, problem, m_locale);
    }
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i] == m_rows[i])
            continue;
        m_rows[i] = rows[i];
        Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
}

int ConnectionsSettings::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ConnectionsSettings::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case ServiceIdRole:
        return row.connection.id;
    case Qt::DisplayRole:
    case NameRole:
        return row.connection.name;
    case AboutRole:
        return row.connection.about;
    case TintRole:
        return row.connection.tint;
    case SymbolRole:
        return row.connection.symbol;
    case StatusRole:
        return row.status;
    case ControlRole:
        return row.control;
    case ProblemRole:
        return row.problem;
    case UnavailableRole:
        return row.connection.unavailable.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> ConnectionsSettings::roleNames() const
{
    return {{ServiceIdRole, "serviceId"}, {NameRole, "name"},           {AboutRole, "about"},
            {TintRole, "tint"},           {SymbolRole, "symbol"},
            {StatusRole, "status"},       {ControlRole, "control"},     {ProblemRole, "problem"},
            {UnavailableRole, "unavailable"}};
}

void ConnectionsSettings::connectService(const QString &id)
{
    const std::optional<Connection> connection = m_catalogue->find(id);
    if (!connection || connection->unavailable)
        return;
    m_busy = id;
    m_problem.reset();
    Q_EMIT busyChanged();
    Q_EMIT problemChanged();
    reload();
    (void)connectTask(this, m_actions, *connection);
}

void ConnectionsSettings::disconnectService(const QString &id)
{
    const std::optional<Connection> connection = m_catalogue->find(id);
    if (!connection)
        return;
    m_busy = id;
    Q_EMIT busyChanged();
    reload();
    (void)disconnectTask(this, m_actions, *connection);
}

QCoro::Task<void> ConnectionsSettings::connectTask(QPointer<ConnectionsSettings> self,
                                                   std::shared_ptr<ConnectionsActions> actions, Connection connection)
{
    auto done = co_await actions->connect(connection);
    if (!self)
        co_return;
    self->finish(connection.id, done ? std::nullopt : std::optional(done.error().message));
}

QCoro::Task<void> ConnectionsSettings::disconnectTask(QPointer<ConnectionsSettings> self,
                                                      std::shared_ptr<ConnectionsActions> actions, Connection connection)
{
    co_await actions->disconnect(connection);
    if (!self)
        co_return;
    self->finish(connection.id, std::nullopt);
}

void ConnectionsSettings::finish(const QString &id, std::optional<QString> failure)
{
    if (failure) {
        m_problem = std::pair(id, *failure);
        Q_EMIT problemChanged();
    }
    // Whichever action ends first frees the page, as one service at a time is shown busy.
    m_busy.reset();
    ++m_changes;
    Q_EMIT busyChanged();
    Q_EMIT changesChanged();
    reload();
    Q_EMIT actionFinished(id);
}

} // namespace mivel
