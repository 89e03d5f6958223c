#pragma once

// The models the backup views draw: the settings section with its set-up and password sheets,
// and the restore window. Every bit of view logic is here; the QML only draws.

#include "backup/backupreader.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace mivel {

class BackupStore;

// What the views ask of the desktop: choosers (empty: cancelled), the file manager, the window.
struct BackupDesktop {
    // A folder, starting in `start`.
    std::function<QString(const QString &start)> chooseFolder;
    // A backup file, starting in `start`.
    std::function<QString(const QString &start)> chooseBackup;
    // Shows `path` selected in the file manager, then calls `done` with what went wrong (empty:
    // it was shown).
    std::function<void(const QString &path, std::function<void(const QString &failure)> done)> reveal;
    // Shows the one restore window.
    std::function<void()> showRestore;
};

namespace backupviews {
// "—", a disk's name and the path on it, or the path with the home folder as "~".
[[nodiscard]] QString folderDisplayName(const QString &folder);
// The chooser's start: the parent of `folder`, else the Documents folder.
[[nodiscard]] QString startFolder(const QString &folder);
// "Not yet", "Today 14:02 · 1.2 GB", or the date and time with the size.
[[nodiscard]] QString lastBackupText(const QDateTime &last, qint64 size, const QDateTime &now);
// User-perceived characters.
[[nodiscard]] qsizetype characters(const QString &text);
// Shows `path` in the file manager: selected through org.freedesktop.FileManager1, else its
// folder opened with xdg-open. `done` (called on `context`'s thread, never after it is gone)
// hears why neither worked, or nothing when one did.
void revealInFiles(const QString &path, QObject *context, std::function<void(const QString &failure)> done);
} // namespace backupviews

class BackupSetUpSheet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString folderText READ folderText NOTIFY changed)
    Q_PROPERTY(bool folderPicked READ folderPicked NOTIFY changed)
    Q_PROPERTY(bool asksPassword READ asksPassword CONSTANT)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString again READ again WRITE setAgain NOTIFY changed)
    Q_PROPERTY(QString hint READ shownHint NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
public:
    BackupSetUpSheet(BackupStore &store, BackupDesktop desktop, QObject *parent = nullptr);

    [[nodiscard]] QString folderText() const;
    [[nodiscard]] bool folderPicked() const { return !m_folder.isEmpty(); }
    [[nodiscard]] bool asksPassword() const { return m_asksPassword; }
    [[nodiscard]] QString password() const { return m_password; }
    void setPassword(const QString &text);
    [[nodiscard]] QString again() const { return m_again; }
    void setAgain(const QString &text);
    // Why the typed passwords aren't acceptable yet; empty when they are (or none are asked).
    [[nodiscard]] QString passwordHint() const;
    [[nodiscard]] QString shownHint() const { return m_password.isEmpty() ? QString() : passwordHint(); }
    [[nodiscard]] bool working() const { return m_working; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool canConfirm() const { return !m_folder.isEmpty() && passwordHint().isEmpty() && !m_working; }
    // What stops Set Up now (no folder, the password), shown when it is pressed anyway.
    [[nodiscard]] QString missing() const;
    [[nodiscard]] QString confirmText() const;

    Q_INVOKABLE void chooseFolder();
    void pickFolder(const QString &folder);
    Q_INVOKABLE void confirm();
    // Forgets what was typed (the sheet closes).
    Q_INVOKABLE void forget();
    [[nodiscard]] QCoro::Task<void> confirmed();

Q_SIGNALS:
    void changed();
    void done(); // close the sheet

private:
    static QCoro::Task<void> run(QPointer<BackupSetUpSheet> self);

    BackupStore &m_store;
    BackupDesktop m_desktop;
    bool m_asksPassword = true;
    QString m_folder;
    QString m_password;
    QString m_again;
    bool m_working = false;
    QString m_error;
};

class BackupPasswordSheet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString again READ again WRITE setAgain NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canChange READ canChange NOTIFY changed)
public:
    explicit BackupPasswordSheet(BackupStore &store, QObject *parent = nullptr);

    [[nodiscard]] QString password() const { return m_password; }
    void setPassword(const QString &text);
    [[nodiscard]] QString again() const { return m_again; }
    void setAgain(const QString &text);
    [[nodiscard]] bool working() const { return m_working; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool canChange() const;

    // A password that couldn't be applied is said in the sheet, which stays open: the user
    // must not trust a password that isn't in use.
    Q_INVOKABLE void change();
    Q_INVOKABLE void forget();
    [[nodiscard]] QCoro::Task<void> changed_();

Q_SIGNALS:
    void changed();
    void done();

private:
    static QCoro::Task<void> run(QPointer<BackupPasswordSheet> self);

    BackupStore &m_store;
    QString m_password;
    QString m_again;
    bool m_working = false;
    QString m_error;
};

class BackupSection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *store READ storeObject CONSTANT)
    Q_PROPERTY(QString lastBackupText READ lastBackupText NOTIFY changed)
    Q_PROPERTY(bool hasLast READ hasLast NOTIFY changed)
    Q_PROPERTY(QString folderText READ folderText NOTIFY changed)
    Q_PROPERTY(QString introText READ introText NOTIFY changed)
    Q_PROPERTY(QString setUpText READ setUpText NOTIFY changed)
    Q_PROPERTY(QString keepText READ keepText NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
public:
    BackupSection(BackupStore &store, BackupDesktop desktop, std::function<QDateTime()> now = {},
                  QObject *parent = nullptr);

    [[nodiscard]] QObject *storeObject() const;
    [[nodiscard]] QString lastBackupText() const;
    [[nodiscard]] bool hasLast() const;
    [[nodiscard]] QString folderText() const;
    [[nodiscard]] QString introText() const;
    [[nodiscard]] QString setUpText() const;
    [[nodiscard]] QString keepText() const;
    // What Back Up Now and Show in Files did, or why they couldn't; empty before either.
    [[nodiscard]] QString notice() const { return m_notice; }

    // A fresh sheet each time (nothing typed survives closing one), owned by the section.
    Q_INVOKABLE QObject *makeSetUpSheet();
    Q_INVOKABLE QObject *makePasswordSheet();
    Q_INVOKABLE void backUpNow();
    [[nodiscard]] QCoro::Task<void> backedUp();
    Q_INVOKABLE void showFolder();
    Q_INVOKABLE void showRestore();
    Q_INVOKABLE void stepKeep(int by);

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<void> runBackup(QPointer<BackupSection> self);
    void setNotice(const QString &text);

    BackupStore &m_store;
    BackupDesktop m_desktop;
    std::function<QDateTime()> m_now;
    QString m_notice;
};

class RestoreView : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString fileText READ fileText NOTIFY changed)
    Q_PROPERTY(QString detailsText READ detailsText NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canRestore READ canRestore NOTIFY changed)
    Q_PROPERTY(bool restoring READ restoring NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool done READ isDone NOTIFY changed)
    Q_PROPERTY(QString doneText READ doneText NOTIFY changed)
    Q_PROPERTY(QString heldBackText READ heldBackText CONSTANT)
    Q_PROPERTY(QString introText READ introText CONSTANT)
public:
    RestoreView(BackupStore &store, BackupDesktop desktop, QObject *parent = nullptr);

    [[nodiscard]] QString fileText() const;
    [[nodiscard]] QString detailsText() const;
    [[nodiscard]] QString password() const { return m_password; }
    void setPassword(const QString &text);
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool canRestore() const;
    [[nodiscard]] bool restoring() const;
    [[nodiscard]] double progress() const;
    [[nodiscard]] bool isDone() const { return m_done.has_value(); }
    [[nodiscard]] QString doneText() const;
    [[nodiscard]] QString heldBackText() const;
    // What comes back and what the user does again.
    [[nodiscard]] QString introText() const;
    [[nodiscard]] QString file() const { return m_file; }

    Q_INVOKABLE void chooseFile();
    void pickFile(const QString &path);
    Q_INVOKABLE void startRestore();
    [[nodiscard]] QCoro::Task<void> restored();
    Q_INVOKABLE void restart();
    // The window closed by its title bar: it keeps the chosen file, not the typed password.
    Q_INVOKABLE void closedByTitleBar();
    // "Cancel": the window goes and is forgotten.
    Q_INVOKABLE void cancel() { Q_EMIT cancelRequested(); }

Q_SIGNALS:
    void changed();
    void cancelRequested();

private:
    static QCoro::Task<void> run(QPointer<RestoreView> self);

    BackupStore &m_store;
    BackupDesktop m_desktop;
    QString m_file;
    QDateTime m_made;
    QString m_password;
    QString m_error;
    std::optional<backupreader::Summary> m_done;
};

} // namespace mivel
