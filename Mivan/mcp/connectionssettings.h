#pragma once

// The model of the settings window's connections page: one row per catalogue entry with its
// status line and its control, and the connect and disconnect actions. The page itself
// (qml/ConnectionsPage.qml, module Mivel.Mcp) only draws what this model says.
//
// The truth lives in the sign-in store and the tool cache; the model keeps only which service
// is busy and the last failed connect, and reads the rows again after every action and every
// saved change of the sign-ins (a renewal that marked one expired shows at once).

#include "mcp/connectionscatalogue.h"
#include "mcp/signinrecords.h"
#include "mcp/signinstore.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace mivel {

class ConnectionsActions;
class RemoteTools;

namespace MCPSignIn {
class Store;
}

class ConnectionsSettings : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString problemId READ problemId NOTIFY problemChanged)
    Q_PROPERTY(QString problemText READ problemText NOTIFY problemChanged)
    Q_PROPERTY(int changes READ changes NOTIFY changesChanged)
    Q_PROPERTY(QString header READ header CONSTANT)
    Q_PROPERTY(QString footer READ footer CONSTANT)
public:
    enum Role {
        ServiceIdRole = Qt::UserRole + 1,
        NameRole,
        AboutRole,
        TintRole,
        SymbolRole,
        StatusRole,
        ControlRole, // "busy", "soon", "disconnect", "connectAgain" or "connect"
        ProblemRole, // the failed connect's text under this row, or empty
        UnavailableRole,
    };
    Q_ENUM(Role)

    // What one row shows.
    struct Row {
        Connection connection;
        QString status;
        QString control;
        QString problem;
        bool operator==(const Row &) const = default;
    };

    ConnectionsSettings(std::shared_ptr<ConnectionCatalogue> catalogue, std::shared_ptr<MCPSignIn::Store> signIns,
                        std::shared_ptr<RemoteTools> tools, std::shared_ptr<ConnectionsActions> actions,
                        QLocale locale = QLocale(), QObject *parent = nullptr);
    ~ConnectionsSettings() override;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] QString busy() const { return m_busy.value_or(QString()); }
    [[nodiscard]] QString problemId() const { return m_problem ? m_problem->first : QString(); }
    [[nodiscard]] QString problemText() const { return m_problem ? m_problem->second : QString(); }
    [[nodiscard]] int changes() const { return m_changes; }
    [[nodiscard]] static QString header();
    [[nodiscard]] static QString footer();

    [[nodiscard]] const QList<Row> &rows() const { return m_rows; }

    // "Connect" and "Connect again".
    Q_INVOKABLE void connectService(const QString &id);
    // "Disconnect".
    Q_INVOKABLE void disconnectService(const QString &id);

    // What a row says of a sign-in the keyring didn't take.
    [[nodiscard]] static QString unkeptText(const MCPSignIn::Store::Unkept &unkept);
    // The row of one entry. `saved` is its sign-in, `toolCount` its number of offered tools.
    [[nodiscard]] static Row rowFor(const Connection &connection, const std::optional<MCPSignIn::Saved> &saved,
                                    int toolCount, const std::optional<QString> &busy,
                                    const std::optional<std::pair<QString, QString>> &problem, const QLocale &locale);

Q_SIGNALS:
    void busyChanged();
    void problemChanged();
    void changesChanged();
    // An action ended (after the rows were read again).
    void actionFinished(const QString &id);

private:
    void reload();
    void finish(const QString &id, std::optional<QString> failure);
    static QCoro::Task<void> connectTask(QPointer<ConnectionsSettings> self, std::shared_ptr<ConnectionsActions> actions,
                                         Connection connection);
    static QCoro::Task<void> disconnectTask(QPointer<ConnectionsSettings> self, std::shared_ptr<ConnectionsActions> actions,
                                            Connection connection);

    std::shared_ptr<ConnectionCatalogue> m_catalogue;
    std::shared_ptr<MCPSignIn::Store> m_signIns;
    std::shared_ptr<RemoteTools> m_tools;
    std::shared_ptr<ConnectionsActions> m_actions;
    QLocale m_locale;

    std::optional<QString> m_busy;
    std::optional<std::pair<QString, QString>> m_problem;
    int m_changes = 0;
    QList<Row> m_rows;
};

} // namespace mivel
