#include "shell/wiring/rootwiring.h"

namespace mivel {

using namespace rootwiring;

// The first run and the settings window.
void RootAreas::wireSettings(const RootParts &p, Building &b)
{
    ChatArchive &chats = *b.chats;
    MailLister *lister = b.lister;
    BackupArea *backup = areaPart<BackupArea>(list());
    measured(std::make_unique<OnboardingArea>(
        p.settings,
        [this](const QString &tab) {
            if (SettingsArea *settings = areaPart<SettingsArea>(list()))
                settings->showSettingsWindow(settingstab::fromRaw(tab));
        },
        [backup] { backup->showRestoreWindow(); },
        [lister, settings = &p.settings] { return lookForMail(lister, settings); }));
    // Nothing proactive opens over the first-run window; its first check runs once it went.
    if (ProactiveArea *proactive = areaPart<ProactiveArea>(list())) {
        OnboardingArea *onboarding = areaPart<OnboardingArea>(list());
        proactive->holdWhileFirstRun([onboarding] { return onboarding->firstRunOpen(); });
        onboarding->whenFirstRunGoes([proactive] { proactive->firstRunOver(); });
    }
    // The first run's wearables row: connected while WHOOP, else Fitbit, holds a sign-in.
    if (const HealthArea *healthArea = areaPart<HealthArea>(list()))
        areaPart<OnboardingArea>(list())->setWearableConnected([healthArea] {
            const signin::WearableSignIns &signIns = healthArea->signIns();
            return !signIns.record(QStringLiteral("whoop")).tokens.value_or(QString()).isEmpty()
                   || !signIns.record(QStringLiteral("fitbit")).tokens.value_or(QString()).isEmpty();
        });
    // The settings window hosts every other area's pages.
    MemoryArea *memory = areaPart<MemoryArea>(list());
    auto areaTabs = [this] {
        QList<AreaSettingsTab> tabs;
        for (Area *area : list())
            tabs << area->settingsTabs();
        return tabs;
    };
    std::function<MemoryTab::Services(QObject *)> memoryTab;
    if (memory)
        memoryTab = [memory](QObject *owner) { return memoryTabParts(*memory, owner); };
    SettingsArea::Parts settingsParts{p.desktop, p.settings, p.journal, p.engines, p.updates, p.accessibility, memoryTab,
                                      &chats, areaTabs, [onboarding = areaPart<OnboardingArea>(list())] {
                                          if (onboarding)
                                              onboarding->showFirstRun();
                                      },
                                      &p.notices, {}, {}, std::make_shared<AIConnections>(p.settings)};
    if (backup) {
        BackupStore *backups = &backup->store();
        settingsParts.memoryCopies = [backups] {
            const BackupStore::Copies found = backups->copies();
            const QString folder = backups->folder();
            return MemoryTab::MemoryCopies{found.backups, folder, found.beforeRestore,
                                           !folder.isEmpty() && !QFileInfo(folder).isDir()};
        };
        settingsParts.deleteMemoryCopies = [backups](const MemoryTab::MemoryCopies &copies) -> std::expected<void, QString> {
            const auto deleted = backups->deleteCopies({copies.backups, copies.beforeRestore});
            if (!deleted)
                return std::unexpected(deleted.error().message());
            return {};
        };
    }
    measured(std::make_unique<SettingsArea>(std::move(settingsParts)));
}

} // namespace mivel
