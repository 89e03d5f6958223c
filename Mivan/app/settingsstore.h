#pragma once

#include <QMutex>
#include <QObject>
#include <QSettings>
#include <QVariant>

#include <memory>
#include <optional>

namespace mivel {

// The app's key-value settings ("pro.briefHour", "engine.selected", ...). Values keep their
// type across restarts: the file is JSON, so a Bool written is a Bool read back.
// Safe to use from any thread.
class SettingsStore : public QObject
{
    Q_OBJECT
public:
    // The settings of one domain, kept in <configFolder>/<domain>.json.
    SettingsStore(const QString &configFolder, const QString &domain, QObject *parent = nullptr);
    ~SettingsStore() override;

    [[nodiscard]] QString domain() const { return m_domain; }
    [[nodiscard]] QString fileName() const;

    [[nodiscard]] bool boolValue(const QString &key) const;      // false when absent
    // A stored Boolean, or `otherwise` when the key is unset or holds something else.
    [[nodiscard]] bool storedBool(const QString &key, bool otherwise) const;
    [[nodiscard]] double doubleValue(const QString &key) const;  // 0 when absent
    [[nodiscard]] QString stringValue(const QString &key) const; // empty when absent
    [[nodiscard]] std::optional<QVariant> object(const QString &key) const;
    [[nodiscard]] bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // Every key of this store.
    [[nodiscard]] QVariantMap dictionary() const;
    // The stored keys of another domain kept beside this one (read only); empty when absent.
    [[nodiscard]] std::optional<QVariantMap> persistentDomain(const QString &domain) const;

    // Writes pending changes to disk now.
    void sync();

    // What went wrong when changes couldn't be written (a full disk, a read-only or damaged
    // config folder); empty while writes work, and again from the first write that works after a
    // failure. The values stay in memory and every later change tries the file again.
    [[nodiscard]] QString writeError() const;

    // The registered QSettings format that reads and writes typed JSON.
    static QSettings::Format jsonFormat();

Q_SIGNALS:
    void changed(const QString &key);
    // The first time changes couldn't be written (logged once too); again after writes worked
    // in between.
    void writeFailed(const QString &message);

private:
    // Writes to disk (the lock held); the message of a first failure, or empty.
    QString syncLocked();
    void reportWrite(const QString &failure);

    QString m_folder;
    QString m_domain;
    mutable QMutex m_lock;
    std::unique_ptr<QSettings> m_settings;
    QString m_writeError;
};

// The domain the app keeps its settings in, the separate test-run suite, and the domain an
// earlier build used.
inline constexpr auto kSettingsDomain = "com.daliq.mivan.assistant";
inline constexpr auto kTestRunSettingsDomain = "com.daliq.mivan.assistant.testrun";
inline constexpr auto kOldSettingsDomain = "com.mivan.assistant";

// $XDG_CONFIG_HOME/Mivan
[[nodiscard]] QString settingsFolder();

// The process-wide settings: the test-run suite in a test run, the app's domain otherwise.
[[nodiscard]] SettingsStore &settingsDefaults();

// A Boolean setting that is true when unset.
[[nodiscard]] bool storedFlag(const QString &key, SettingsStore &store = settingsDefaults());

// Copies the keys of the old domain that the current one lacks, once; returns how many.
int migrateSettings(const std::optional<QVariantMap> &oldDomain, SettingsStore &defaults,
                    const std::optional<QString> &desktopIdentifier);

} // namespace mivel
