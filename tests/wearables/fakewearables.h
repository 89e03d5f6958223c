#pragma once

// The loopback WHOOP and Fitbit stand-in (fake_wearables.py) run for one test: its scenario is
// a JSON file the test rewrites between syncs, and every request it got can be read back.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace mivel::test {

class FakeWearables
{
public:
    FakeWearables()
    {
        write(QJsonObject{{QStringLiteral("tokens"), QJsonArray{QStringLiteral("t1")}}});
        const QString portFile = m_dir.filePath(QStringLiteral("port"));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"), {QStringLiteral(MIVEL_FAKE_WEARABLES), portFile, scenarioFile(),
                                                    m_dir.filePath(QStringLiteral("requests.jsonl"))});
        for (int i = 0; i < 200 && !QFile::exists(portFile); ++i)
            QThread::msleep(25);
        QFile port(portFile);
        if (port.open(QIODevice::ReadOnly))
            m_port = port.readAll().trimmed().toInt();
        EXPECT_GT(m_port, 0) << "the fake didn't start";
    }
    ~FakeWearables()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    [[nodiscard]] QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    [[nodiscard]] QString scenarioFile() const { return m_dir.filePath(QStringLiteral("scenario.json")); }

    void write(const QJsonObject &scenario) const
    {
        QFile f(scenarioFile() + QStringLiteral(".tmp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(scenario).toJson());
        f.close();
        QFile::remove(scenarioFile());
        ASSERT_TRUE(QFile::rename(f.fileName(), scenarioFile()));
    }

    // The requests so far, in the order they came.
    [[nodiscard]] QList<QJsonObject> requests() const
    {
        QList<QJsonObject> out;
        QFile f(m_dir.filePath(QStringLiteral("requests.jsonl")));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                out.push_back(QJsonDocument::fromJson(line).object());
        return out;
    }
    [[nodiscard]] QList<QJsonObject> requestsTo(const QString &collection) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &r : requests())
            if (r.value(QLatin1String("collection")).toString() == collection)
                out.push_back(r);
        return out;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace mivel::test
