#include "app/exceptionguard.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace mivel;

TEST(ExceptionGuard, CompletedActionIsSuccess)
{
    int runs = 0;
    EXPECT_TRUE(runCatchingException([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
}

TEST(ExceptionGuard, ThrownExceptionBecomesAnErrorWithItsNameAndReason)
{
    const auto result = runCatchingException([] { throw std::runtime_error("device vanished"); });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain, QStringLiteral("Mivel.Exception"));
    EXPECT_EQ(result.error().code, 1);
    EXPECT_EQ(result.error().message, QStringLiteral("std::runtime_error: device vanished"));
}

TEST(ExceptionGuard, ExceptionWithoutReasonGetsAnEmptyOne)
{
    const auto result = runCatchingException([] { throw 42; });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, QStringLiteral("int: "));
}
