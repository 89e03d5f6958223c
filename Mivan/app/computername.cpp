#include "app/computername.h"

#include <QFile>
#include <QSysInfo>

namespace mivel {
namespace {

QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.trimmed();
}

} // namespace

QString prettyHostNameOf(const QByteArray &machineInfo)
{
    static constexpr QByteArrayView key = "PRETTY_HOSTNAME=";
    for (const QByteArray &line : machineInfo.split('\n')) {
        if (!line.startsWith(key))
            continue;
        QString name;
        for (const QChar c : unquoted(QString::fromUtf8(line.mid(key.size()))))
            if (c.category() != QChar::Other_Control && c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
                name.append(c);
        name = name.trimmed();
        if (name.size() > 64) {
            name.truncate(name.at(63).isHighSurrogate() ? 63 : 64);
            name = name.trimmed();
        }
        if (!name.isEmpty())
            return name;
    }
    return {};
}

QString computerName(const QString &machineInfoFile)
{
    QFile info(machineInfoFile);
    if (info.size() < 64 * 1024 && info.open(QIODevice::ReadOnly)) {
        const QString pretty = prettyHostNameOf(info.readAll());
        if (!pretty.isEmpty())
            return pretty;
    }
    return QSysInfo::machineHostName();
}

} // namespace mivel
