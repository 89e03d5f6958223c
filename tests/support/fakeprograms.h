#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace mivel::test {

// Small scripts that stand in for outside programs (coding agents, gh, git, ps...). While the
// object lives, its folder is first on PATH.
class FakePrograms
{
public:
    FakePrograms();
    ~FakePrograms();
    FakePrograms(const FakePrograms &) = delete;
    FakePrograms &operator=(const FakePrograms &) = delete;

    // Writes an executable script `name` with the given body (a "#!/bin/sh" line is added when
    // the body has none) and returns its path.
    QString add(const QString &name, const QByteArray &script);
    [[nodiscard]] QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

} // namespace mivel::test
