#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mivel::test {

namespace {
QString &rootStorage()
{
    static QString root;
    return root;
}
} // namespace

void setProcessRoot(const QString &root)
{
    rootStorage() = root;
}

QString processRoot()
{
    return rootStorage();
}

TempFolder::TempFolder()
    : m_dir(processRoot() + QStringLiteral("/tmp/t-XXXXXX"))
{
}

QString TempFolder::write(const QString &name, const QByteArray &bytes) const
{
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

QString fixturePath(const QString &relative)
{
    const QByteArray base = qgetenv("MIVEL_TEST_FIXTURES");
    return QString::fromLocal8Bit(base) + QLatin1Char('/') + relative;
}

QByteArray readFixture(const QString &relative)
{
    QFile f(fixturePath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace mivel::test
