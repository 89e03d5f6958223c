#include "shell/backuparea.h"

#include "app/environment.h"
#include "app/log.h"
#include "backup/backupstore.h"
#include "backup/backupviews.h"
#include "platform/logindsessionwatch.h"
#include "ui/qmlnetworkguard.h"
#include "ui/uikit.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFileDialog>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace mivel {

namespace {

const QUrl kPage(QStringLiteral("qrc:/mivel/qml/Mivel/Backup/BackupPage.qml"));
const QUrl kRestoreWindow(QStringLiteral("qrc:/mivel/qml/Mivel/Backup/RestoreWindow.qml"));

} // namespace

BackupArea::BackupArea(SettingsStore &settings, DesktopNotifications &notices)
{
    const bool testRun = isTestRun();
    if (!testRun)
        m_session = std::make_unique<LogindSessionWatch>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    BackupStore::Services services;
    // A test run keeps its key file in its own folder and backs up nothing of the user's.
    services.dataFolder = testRun ? testRunFolder() : appFolder();
    services.notices = &notices;
    services.session = m_session.get();
    services.testRun = testRun;
    services.quit = [this] {
        if (m_shell)
            m_shell->quitApp();
        else
            QCoreApplication::quit();
    };
    m_store = std::make_unique<BackupStore>(settings, std::move(services));
}

BackupArea::~BackupArea()
{
    // A settings page may outlive the area: its sections (and their sheets) read the store, so
    // they go before it does.
    for (const QPointer<BackupSection> &section : std::as_const(m_sections))
        delete section.data();
    delete m_window;
    delete m_view;
}

void BackupArea::attach(AreaShell &shell)
{
    m_shell = &shell;
}

QList<AreaStep> BackupArea::steps()
{
    // After the notifier: reminders go out through it. The store itself does nothing in a test run.
    return {{QStringLiteral("backup"), AreaStep::When::Launch, [this] {
                 if (m_session)
                     m_session->start();
                 m_store->start();
             }}};
}

BackupDesktop BackupArea::desktop()
{
    BackupDesktop d;
    d.chooseFolder = [](const QString &start) {
        QFileDialog dialog(nullptr, QStringLiteral("Choose a disk or a folder. Mivel keeps its backups in a folder "
                                                   "called \"Mivel Backups\" inside it."),
                           start);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Use This Folder"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
    d.chooseBackup = [](const QString &start) {
        return QFileDialog::getOpenFileName(nullptr, QStringLiteral("Choose a Backup"), start,
                                            QStringLiteral("Mivel backups (*.mivelbackup);;All files (*)"));
    };
    d.reveal = [this](const QString &path, std::function<void(const QString &)> done) {
        // The store is the area's for as long as the area is there.
        backupviews::revealInFiles(path, m_store.get(), std::move(done));
    };
    d.showRestore = [this] { showRestoreWindow(); };
    return d;
}

QList<AreaSettingsTab> BackupArea::settingsTabs() const
{
    auto *self = const_cast<BackupArea *>(this);
    AreaSettingsTab tab{QStringLiteral("backup"), QStringLiteral("Backup"), kPage, {}, {}};
    tab.properties = [self](QObject *owner) -> QVariantMap {
        auto *section = new BackupSection(*self->m_store, self->desktop(), {}, owner);
        self->m_sections.removeAll(nullptr);
        self->m_sections.append(section);
        return {{QStringLiteral("backup"), QVariant::fromValue<QObject *>(section)}};
    };
    return {tab};
}

void BackupArea::showRestoreWindow()
{
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
        return;
    }
    if (!m_engine) {
        m_engine = makeQmlEngine();
        m_engine->addImportPath(QStringLiteral("qrc:/mivel/qml"));
        prepareUiKit(*m_engine);
    }
    m_view = new RestoreView(*m_store, desktop());
    QQmlComponent component(m_engine.get(), kRestoreWindow);
    QObject *made = component.createWithInitialProperties({{QStringLiteral("view"), QVariant::fromValue<QObject *>(m_view)}});
    m_window = qobject_cast<QQuickWindow *>(made);
    if (!m_window) {
        logLine(QStringLiteral("The restore window couldn't be made: ") + component.errorString());
        delete made;
        delete m_view;
        return;
    }
    QObject::connect(m_view, &RestoreView::cancelRequested, m_window, [this] { forgetRestoreWindow(); });
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void BackupArea::forgetRestoreWindow()
{
    // The window first, then the view its bindings read.
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
    }
    if (m_view)
        m_view->deleteLater();
    m_window = nullptr;
    m_view = nullptr;
}

bool BackupArea::busy() const
{
    return m_store->running() || m_store->restoring();
}

void BackupArea::shutDown()
{
    forgetRestoreWindow();
}

} // namespace mivel
