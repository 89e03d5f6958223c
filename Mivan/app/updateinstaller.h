#pragma once

#include <QString>

#include <expected>

namespace mivel {

// Puts a downloaded, verified update in place of this copy of the app.
class UpdateInstaller
{
public:
    virtual ~UpdateInstaller() = default;

    // Whether this copy can replace itself (a copy installed by the system's package manager
    // can't; it updates with the system).
    [[nodiscard]] virtual bool canInstall() const = 0;
    // Replaces this copy with `verifiedFile`; the running process goes on unchanged.
    virtual std::expected<void, QString> install(const QString &verifiedFile) = 0;
    // Starts the installed copy once this process has ended. False when that couldn't be set up.
    virtual bool relaunchAfterExit() = 0;
};

// A copy that runs from an AppImage file ($APPIMAGE) replaces that file: the new one is written
// beside it and renamed over it in one step, so the file is always either the old or the new
// version.
class AppImageInstaller : public UpdateInstaller
{
public:
    // `appImage`: the file this copy runs from; empty when it doesn't run from an AppImage.
    explicit AppImageInstaller(QString appImage = qEnvironmentVariable("APPIMAGE"));

    [[nodiscard]] bool canInstall() const override;
    std::expected<void, QString> install(const QString &verifiedFile) override;
    bool relaunchAfterExit() override;

private:
    QString m_appImage;
};

} // namespace mivel
