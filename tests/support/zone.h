#pragma once

// The process's time zone for a test: set for as long as the fixture lives, then put back.

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <ctime>

namespace mivel::test {

// Tests in Rome's time zone (days and hours placed in local days).
class InRome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_before = qgetenv("TZ");
        m_had = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Rome");
        ::tzset();
    }
    void TearDown() override
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        ::tzset();
    }

private:
    QByteArray m_before;
    bool m_had = false;
};

} // namespace mivel::test
