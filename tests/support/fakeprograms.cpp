#include "support/fakeprograms.h"

#include "support/testenv.h"

#include <QFile>

namespace mivel::test {

FakePrograms::FakePrograms()
    : m_dir(processRoot() + QStringLiteral("/tmp/bin-XXXXXX"))
    , m_oldPath(qgetenv("PATH"))
{
    qputenv("PATH", m_dir.path().toLocal8Bit() + ':' + m_oldPath);
}

FakePrograms::~FakePrograms()
{
    qputenv("PATH", m_oldPath);
}

QString FakePrograms::add(const QString &name, const QByteArray &script)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    if (!script.startsWith("#!"))
        f.write("#!/bin/sh\n");
    f.write(script);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace mivel::test
