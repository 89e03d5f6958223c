#pragma once

#include <QTest>

#include <chrono>

namespace mivel::test {

// Handles events until `condition` holds or `timeout` ends; true when it held. Use it as
// `ASSERT_TRUE(test::waitUntil([&] { return ...; }))`: Qt's QTRY_ macros report to a QTest
// run, so under GoogleTest a wait that ran out would end the test as passed.
template<class Condition>
[[nodiscard]] bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return QTest::qWaitFor(condition, int(timeout.count()));
}

} // namespace mivel::test
