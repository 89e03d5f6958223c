#pragma once

// Files dropped on (or picked for) the life page. Each file is routed by its name
// (isStatementFile): a statement or receipt is read with the agent's "import_statement" run
// without a chat (a password-locked PDF goes to the locked files there and waits for its
// password on the page); one the app can't read itself is handed to the user's AI in the panel,
// together with any others that arrive within 1.5 s, as one request. Any other PDF, CSV or
// picture goes through the file intake's router (`routeFile`), which reads it as mail and files
// it where it belongs (a bill, a booking, a statement...): the card shows what was filed; a file
// placed nowhere (no date on it Mivel could read) goes to the AI in the panel, which asks.
// Without the router (an area made without the file intake) such a file goes to the AI, as one the
// router placed nowhere.
//
// A reading shows its card (LifeModel::reading) for at least 1.5 s, then either lands its
// payments (the card reveals up to 14 rows, lets go, the model reloads, `moneyLanded` grows and
// the page scrolls to "money") or goes straight back with a message. Readings may overlap;
// each clears only its own card.
//
// Sending to the AI never loses the user's work: while the chat's last turn runs the hand-over
// waits (1 s at a time, about an hour at most); when the user has a draft typed in the panel,
// the request is not sent over it: the message says to send or clear the draft and drop again.

#include "agent/sidechat/handoverchat.h"
#include "life/dropreading.h"
#include "mail/filereading.h"
#include "life/liferouting.h"
#include "money/expense.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <memory>

namespace mivel {

class LifeModel;
class MoneyStore;
class ToolRegistry;
class UndoJournal;

// One agent tool run without a chat: its text and whether it failed.
struct QuietRun {
    QString text;
    bool failed = false;
};

struct LifeDropServices {
    // Runs a tool by name with JSON arguments and no chat (the registry's quiet road).
    std::function<QCoro::Task<QuietRun>(QString name, QJsonObject arguments)> runTool;
    // The chat the hand-over sends to (the dashboard's side chat). Every member may be empty:
    // then nothing is sent and the queued files are dropped with a message.
    HandOverChat chat;
    // Waits (tests give a fake clock); empty: a real timer.
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep;
    std::function<QDateTime()> now;
    // The file intake's router (announcing nothing: the card shows the result); none: what it
    // would read goes to the AI.
    std::function<QCoro::Task<FileRouteOutcome>(QString path)> routeFile;
};

// The quiet road through the registry: each run gets a context without a chat (cards go
// nowhere, whatever must be asked is declined), its changes recorded in `journal`, which
// outlives the runner.
[[nodiscard]] std::function<QCoro::Task<QuietRun>(QString name, QJsonObject arguments)>
quietToolRunner(const ToolRegistry &registry, UndoJournal &journal);

class LifeDrops : public QObject
{
    Q_OBJECT
public:
    // `model` and `ledger` outlive this object.
    LifeDrops(LifeModel &model, MoneyStore &ledger, LifeDropServices services, QObject *parent = nullptr);
    ~LifeDrops() override;

    // The page's drop: local files only (other URLs are left out). A file that can't be read
    // (empty, not what its name says, too large: whyUnreadable) is named on the page with why and
    // goes nowhere, the AI included; each other file goes its way. The answer is how many were
    // taken (0: the page says nothing was taken).
    Q_INVOKABLE int drop(const QList<QUrl> &urls);
    // The same, from QML's drop.urls (a list of url values).
    Q_INVOKABLE int dropUrls(const QVariantList &urls);
    // Starts reading a statement or receipt; returns at once.
    void readStatement(const QUrl &url);
    // Starts reading each file as a statement or receipt (the page's "Add statement"); a file
    // that can't be read (whyUnreadable) is named on the page with why, and nothing of it is read
    // or handed to the AI. The answer is how many were taken.
    int readStatements(const QStringList &paths);
    // Starts reading each file as a document through the router, as a dropped document is read
    // (the page's "Add document": its name is not asked whether it is a statement); a file that
    // can't be read (whyUnreadable) is named on the page with why and goes nowhere, the AI
    // included. The answer is how many were taken.
    int readDocuments(const QStringList &paths);
    // Starts reading a file through the router; returns at once.
    void readRouted(const QUrl &url);
    void setRouteFile(std::function<QCoro::Task<FileRouteOutcome>(QString path)> route)
    {
        m_services.routeFile = std::move(route);
    }
    // The card's rows and summary of what the router filed (none for a statement, whose rows are
    // its payments, and for what filed nothing).
    struct Filed {
        QList<DropReading::Found> rows;
        QString summary;
    };
    [[nodiscard]] static std::optional<Filed> filedRows(const FileRouteOutcome &outcome);
    // Queues a file for the AI and makes sure one hand-over waits; returns at once.
    void handToAI(const QUrl &url, bool document);

    // What the hand-over queue holds (tests, the page's "waiting" line).
    [[nodiscard]] const QList<HandOverItem> &forAI() const { return m_forAI; }
    [[nodiscard]] bool handingOver() const { return m_handingOver; }
    // Readings still running.
    [[nodiscard]] int readingsRunning() const { return m_running; }

    // The summary line of a statement's payments (newest first): "Cafe Roma · 3 Mar · €12.50
    // spent" for one, "1 Mar – 28 Mar · €312 spent" for several; money spent is summed per
    // currency code and written per currency ("€312 + $40 spent"). Empty list: none.
    [[nodiscard]] static std::optional<QString> paymentsLine(const QList<Expense> &newestFirst);
    // The card's rows: at most the first 14, money out as its amount, money in with "+".
    [[nodiscard]] static QList<DropReading::Found> paymentRows(const QList<Expense> &newestFirst);

Q_SIGNALS:
    // A reading ended (landed, failed or handed over).
    void readingEnded();

private:
    // `read` started on each file that can be read, the others named on the page; how many were
    // taken.
    int readEach(const QStringList &paths, void (LifeDrops::*read)(const QUrl &));
    // A reading of a dropped file, "Reading your receipt" for a photo, else `notPhoto`.
    [[nodiscard]] DropReading startReading(const QUrl &url, const QString &notPhoto);
    // Shows a reading that starts now (one more running).
    void showReading(const DropReading &reading);
    QCoro::Task<void> runStatement(DropReading reading);
    QCoro::Task<void> runRouted(DropReading reading);
    // Shows the payments saved from the reading's file, holds the card, then lands them.
    QCoro::Task<void> landPayments(DropReading reading);
    // Shows rows, holds the card and lets it go.
    QCoro::Task<void> showFiled(DropReading reading, Filed filed);
    void endReading();
    QCoro::Task<void> runHandOver();
    QCoro::Task<void> wait(std::chrono::milliseconds span);
    [[nodiscard]] QDateTime now() const;

    LifeModel &m_model;
    MoneyStore &m_ledger;
    LifeDropServices m_services;
    QList<HandOverItem> m_forAI;
    bool m_handingOver = false;
    int m_running = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mivel
