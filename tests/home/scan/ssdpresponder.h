#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <QFile>

namespace mivel::test {

// The loopback SSDP devices of ssdp_responder.py: each answers a valid M-SEARCH from its own
// 127.0.0.x address.
class SsdpResponder
{
public:
    struct Device {
        QString from;
        QString text; // "{from}" stands for the sending address
        double delay = 0;
    };

    explicit SsdpResponder(const QList<Device> &devices)
    {
        QJsonArray list;
        for (const Device &d : devices)
            list.append(QJsonObject{{"from", d.from}, {"text", d.text}, {"delay", d.delay}});
        const QString file = m_dir.filePath(QStringLiteral("devices.json"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(list).toJson()) < 0)
            return;
        out.close();
        m_process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(MIVEL_SSDP_RESPONDER), file});
        if (!m_process.waitForReadyRead(10000))
            return;
        m_port = quint16(m_process.readLine().trimmed().toUInt());
    }
    ~SsdpResponder()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

    // An answer as a device sends it: the lines given, each ended by CRLF, then an empty line.
    static QString answer(const QStringList &headers)
    {
        QString text = QStringLiteral("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\n");
        for (const QString &h : headers)
            text += h + QStringLiteral("\r\n");
        return text + QStringLiteral("\r\n");
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace mivel::test
