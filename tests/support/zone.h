#pragma once

// The process's time zone for a test: set for as long as the fixture lives, then put back.

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <ctime>

namespace mivel::test {

// Tests in `zone` (days and hours placed in local days).
class InZone : public ::testing::Test
{
protected:
    explicit InZone(const char *zone)
        : m_zone(zone)
    {
    }
    void SetUp() override
    {
        m_before = qgetenv("TZ");
        m_had = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", m_zone);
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
    const char *m_zone;
    QByteArray m_before;
    bool m_had = false;
};

// Tests in Rome's time zone.
class InRome : public InZone
{
protected:
    InRome()
        : InZone("Europe/Rome")
    {
    }
};

} // namespace mivel::test
