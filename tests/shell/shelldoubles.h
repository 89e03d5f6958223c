#pragma once

// Doubles of what the shell reaches of the areas: an area that answers what a test gives it
// and records what the shell asks, the panel's conversation, the memory's recording state and
// the updater's relaunch mark.

#include "agent/tools/plantool.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "app/area.h"
#include "shell/shellservices.h"

#include <QStringList>

namespace mivel::test {

class FakeArea final : public Area
{
public:
    explicit FakeArea(QString name = QStringLiteral("fake"))
        : m_name(std::move(name))
    {
    }

    [[nodiscard]] QString name() const override { return m_name; }
    void addTools(ToolCatalogue &catalogue) override
    {
        calls << QStringLiteral("add tools");
        if (withTool)
            catalogue.addTools([] { return QList<ToolPtr>{std::make_shared<UpdatePlan>()}; });
    }
    void useRegistry(const ToolRegistry &registry) override
    {
        calls << QStringLiteral("registry");
        registryNames = registry.names();
    }
    [[nodiscard]] QList<AreaCardKind> cardKinds() const override { return kinds; }
    void attach(AreaShell &s) override
    {
        calls << QStringLiteral("attach");
        shell = &s;
    }
    [[nodiscard]] QList<AreaStep> steps() override { return areaSteps; }
    [[nodiscard]] QList<AreaRoute> routes() override { return areaRoutes; }
    [[nodiscard]] QList<AreaMenuItem> menuItems() const override { return items; }
    [[nodiscard]] QList<AreaSettingsTab> settingsTabs() const override { return tabs; }
    [[nodiscard]] QList<AreaNoticeRoute> noticeRoutes() override { return notices; }
    [[nodiscard]] bool busy() const override { return isBusy; }
    void shutDown() override { calls << QStringLiteral("shut down"); }

    bool withTool = false;
    QList<AreaCardKind> kinds;
    QList<AreaStep> areaSteps;
    QList<AreaRoute> areaRoutes;
    QList<AreaMenuItem> items;
    QList<AreaSettingsTab> tabs;
    QList<AreaNoticeRoute> notices;
    bool isBusy = false;

    AreaShell *shell = nullptr;
    QStringList calls;
    QStringList registryNames;

private:
    QString m_name;
};

// The shell as an area reaches it; records what the area asks.
class FakeAreaShell final : public AreaShell
{
public:
    void showPanel() override { calls << QStringLiteral("show panel"); }
    [[nodiscard]] bool panelVisible() const override { return false; }
    void whenPanelShown(QObject *, std::function<void()>) override {}
    void openUrl(const QUrl &url) override { calls << QStringLiteral("open ") + url.toString(); }
    void statusChanged() override { ++statusChanges; }
    [[nodiscard]] bool isBusy() const override { return busy; }
    [[nodiscard]] QStringList arguments() const override { return {QStringLiteral("mivel")}; }
    [[nodiscard]] bool testRun() const override { return true; }
    void quitApp() override { calls << QStringLiteral("quit"); }

    bool busy = false;
    int statusChanges = 0;
    QStringList calls;
};

class FakeConversation final : public ShellConversation
{
public:
    [[nodiscard]] bool isRunning() const override { return running; }
    [[nodiscard]] bool hasTurns() const override { return false; }
    [[nodiscard]] QString draft() const override { return {}; }
    void reset(Archive archive) override { calls << (archive == Archive::Yes ? "reset archived" : "reset"); }
    void send(const QString &text) override { calls << "send " + text; }
    void undoLast() override { calls << "undo last"; }
    bool restore(const QUuid &id) override
    {
        if (!saved.contains(id))
            return false;
        calls << "restore " + id.toString();
        return true;
    }
    void setSelection(const std::optional<SelectedText> &s) override { calls << "selection " + (s ? s->text : "-"); }

    bool running = false;
    QList<QUuid> saved; // the saved chats
    QStringList calls;
};

class FakeMemory final : public ShellMemory
{
public:
    [[nodiscard]] bool recording() const override { return isRecording; }
    [[nodiscard]] bool paused() const override { return isPaused; }

    bool isRecording = true;
    bool isPaused = false;
};

class FakeUpdates final : public ShellUpdates
{
public:
    [[nodiscard]] std::optional<QString> takeRelaunchedFrom() override
    {
        ++taken;
        return std::exchange(relaunchedFrom, std::nullopt);
    }
    [[nodiscard]] QString versionText() const override { return version; }

    std::optional<QString> relaunchedFrom;
    QString version = QStringLiteral("1.4 (build 57)");
    int taken = 0;
};

class FakeConsent final : public ShellConsent
{
public:
    void askIfUnanswered() override { ++asked; }
    int asked = 0;
};

class FakeFirstRun final : public ShellFirstRun
{
public:
    [[nodiscard]] bool due() const override { return isDue; }
    bool openIfDue() override
    {
        if (!isDue)
            return false;
        ++opened;
        return true;
    }
    void setSummonKey(const QStringList &keys) override { summonKey = keys; }
    void setNoStatusIcon() override { noStatusIcon = true; }

    bool isDue = true;
    int opened = 0;
    QStringList summonKey;
    bool noStatusIcon = false;
};

} // namespace mivel::test
