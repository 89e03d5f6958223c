#pragma once

// What the phone's request tests share: a session's two channel ends over memory (what the
// handler sends on the computer's end, the phone's end opens), and the stores a PhoneRequests
// reads, each in memory or in a folder of the test's own.

#include "memoryconnection.h"

#include "app/looseends.h"
#include "app/settingsstore.h"
#include "life/lifefeature.h"
#include "money/bills.h"
#include "money/moneystore.h"
#include "money/subscription.h"
#include "paperwork/document.h"
#include "paperwork/order.h"
#include "phone/linkchannel.h"
#include "phone/linkmessages.h"
#include "phone/phonerequests.h"
#include "support/coro.h"
#include "support/wait.h"
#include "trips/passes/boardingpassstore.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace mivel::phone::fixture {

using test::MemoryConnection;

// One session: the computer's channel (the handler's) and the phone's, over two memory ends.
struct Session {
    std::shared_ptr<MemoryConnection> computerEnd = std::make_shared<MemoryConnection>();
    std::shared_ptr<MemoryConnection> phoneEnd = std::make_shared<MemoryConnection>();
    std::shared_ptr<LinkChannel> computer =
        std::make_shared<LinkChannel>(computerEnd, QByteArray(32, 'c'), QByteArray(32, 'p'));
    LinkChannel phone{phoneEnd, QByteArray(32, 'p'), QByteArray(32, 'c')};

    // Every event the computer sent since the last call, in order.
    QList<LinkEvent> events();
};

// The JSON text of an event as the phone gets it.
inline QByteArray eventText(const LinkEvent &event)
{
    auto text = encodeLink(event);
    return text ? *text : QByteArray();
}

// Whether `jq -e <filter>` holds for the JSON text (the phone's reading of it, by another parser).
inline bool jqHolds(const QByteArray &json, const QString &filter)
{
    QProcess jq;
    jq.start(QStringLiteral("jq"), {QStringLiteral("-e"), filter});
    jq.write(json);
    jq.closeWriteChannel();
    jq.waitForFinished(10000);
    return jq.exitStatus() == QProcess::NormalExit && jq.exitCode() == 0;
}

// The stores, in memory where they can be, else in the test's folder.
struct Stores {
    QDateTime now = QDateTime(QDate(2026, 3, 18), QTime(10, 0));
    QTemporaryDir dir;
    SettingsStore settings{dir.path(), QStringLiteral("phone-requests-test")};
    LifeSettings life{settings};
    MoneyStore ledger{std::nullopt};
    Bills bills{QString()};
    Subscriptions subscriptions{std::nullopt, nullptr, [this] { return now; }};
    DocumentStore documents{std::nullopt};
    Orders orders{std::nullopt};
    LooseEndStore looseEnds{dir.filePath(QStringLiteral("loose"))};
    BoardingPassStore passes{dir.path()};
    QStringList log;
    QStringList changed;

    PhoneRequests::Stores stores()
    {
        PhoneRequests::Stores s{settings, life, ledger, bills, subscriptions};
        s.documents = &documents;
        s.orders = &orders;
        s.looseEnds = &looseEnds;
        s.passes = &passes;
        s.inbox = dir.filePath(QStringLiteral("phone-inbox"));
        s.isAllowed = [](QUuid) { return true; };
        s.log = [this](const QString &line) { log << line; };
        s.changed = [this](const QString &what) { changed << what; };
        s.now = [this] { return now; };
        return s;
    }
};

} // namespace mivel::phone::fixture
