#pragma once

// What the life tests share: the money area's real stores in a fresh folder, the life settings
// over a real settings file, and the page's model over them.

#include "app/settingsstore.h"
#include "life/lifefeature.h"
#include "life/lifemodel.h"
#include "money/bills.h"
#include "money/lockedfiles.h"
#include "money/moneystore.h"
#include "money/moneywatch.h"
#include "money/subscription.h"

#include "../money/moneytestsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace mivel::test {

// Runs the event loop until `done` holds; generous, for a loaded machine. Unlike QTest::qWaitFor
// it never sleeps between turns, so a chain of queued steps runs at full speed.
inline bool eventually(const std::function<bool()> &done, int milliseconds = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

struct LifeStores {
    QDateTime now = at(2026, 3, 20, 12);
    QTemporaryDir folder;
    SettingsStore settings{folder.path(), QStringLiteral("life-test")};
    LifeSettings life{settings};
    MoneyStore ledger{folder.filePath(QStringLiteral("money.json"))};
    Bills bills{folder.path(), [this] { return now; }};
    MoneyWatch::Stores watch{folder.path()};
    Subscriptions subscriptions{folder.filePath(QStringLiteral("subscriptions.json")), &settings, [this] { return now; }};
    LockedFiles locked{folder.filePath(QStringLiteral("locked-files.json")), folder.filePath(QStringLiteral("unlocked")),
                       nullptr, {}};
    [[nodiscard]] LifeSources sources()
    {
        return LifeSources{ledger, bills, watch, subscriptions, locked, life, nullptr, [this] { return now; }, {}, {}};
    }
};

} // namespace mivel::test
