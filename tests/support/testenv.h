#pragma once

#include <QString>
#include <QTemporaryDir>

namespace mivel::test {

// The folder every test process runs in: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME
// and XDG_RUNTIME_DIR all point inside it, so no test touches the user's own files. Set up by
// the test main before anything else runs.
[[nodiscard]] QString processRoot();

// A fresh private folder for one test, removed when it goes out of scope.
class TempFolder
{
public:
    TempFolder();
    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QString file(const QString &name) const { return m_dir.filePath(name); }
    // Writes `bytes` to `name` inside the folder (creating sub-folders) and returns its path.
    QString write(const QString &name, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
};

// The fixtures folder (tests/fixtures) and a file inside it.
[[nodiscard]] QString fixturePath(const QString &relative);
[[nodiscard]] QByteArray readFixture(const QString &relative);

} // namespace mivel::test
