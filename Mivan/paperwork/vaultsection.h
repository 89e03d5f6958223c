#pragma once

// The life page's "Receipts & warranties" section: the kept receipts newest first, a search
// field and filters (All, Warranties, Medical, Home, Car, Work), eight rows or up to 200 behind
// "Show all", each with its kind, title, date and tag, the warranty pill, the amount, "Open" for
// its private copy and "Remove from the vault". "Add receipt" (the desktop's file chooser) and
// files dropped on the section are read on this computer (their text, then the AI's reading as
// if they were a mail) and kept with a private copy. Texts and rows are made here; the view draws.

#include "mail/mailsense.h"
#include "paperwork/vault.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <list>
#include <memory>
#include <optional>

class QWindow;

namespace mivel {

class FilePicker;

class VaultSection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(bool on READ on NOTIFY changed)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY changed)
    Q_PROPERTY(bool showAll READ showAll WRITE setShowAll NOTIFY changed)
    Q_PROPERTY(bool adding READ adding NOTIFY addingChanged)
    Q_PROPERTY(QString message READ message NOTIFY addingChanged)
    // The message says what failed or was refused (drawn as an error).
    Q_PROPERTY(bool failed READ failed NOTIFY addingChanged)
    Q_PROPERTY(QVariantList maybes READ maybes NOTIFY changed)

public:
    // What a picked file gives before it is kept: its text, and the AI's readings of that text as
    // a mail (none when reading is off or the file had no text).
    struct FileReading {
        QString text;
        QList<MailSense::Reading> readings;
    };
    using ReadFile = std::function<QCoro::Task<FileReading>(QString path, QDateTime at)>;

    struct Services {
        Vault *vault = nullptr;
        ReadFile read;
        // Opens a stored copy in the desktop's application for it.
        std::function<void(const QString &path)> open;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        // The life switch "life.receipts": the page shows the section only while it is on.
        std::function<bool()> on = [] { return true; };
        // Held by every copy and save under way, so the vault outlives them.
        std::shared_ptr<const void> keep;
    };

    explicit VaultSection(Services services, QObject *parent = nullptr);
    ~VaultSection() override;

    // {"id", "title", "detail", "symbol", "warranty" (pill text or ""), "amount", "file" (bool),
    // "evidence"}
    [[nodiscard]] QVariantList rows() const { return m_rows; }
    // The papers waiting for the user's word, each {"id", "title", "detail", "symbol", "evidence"}.
    [[nodiscard]] QVariantList maybes() const { return m_maybes; }
    // "3 kept · 1 under warranty · private to this computer"
    [[nodiscard]] QString summary() const { return m_summary; }
    [[nodiscard]] bool empty() const { return m_entries.empty(); }
    // The receipts switch as it stood at the last reload.
    [[nodiscard]] bool on() const { return m_on; }
    [[nodiscard]] int shownCount() const { return m_shownCount; }
    [[nodiscard]] QString query() const { return m_query; }
    [[nodiscard]] QString filter() const { return m_filter; }
    [[nodiscard]] bool showAll() const { return m_showAll; }
    [[nodiscard]] bool adding() const { return m_adding; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] bool failed() const { return m_failed; }
    void setQuery(const QString &query);
    void setFilter(const QString &filter);
    void setShowAll(bool on);

    Q_INVOKABLE void reload();
    Q_INVOKABLE void remove(const QString &id);
    // A maybe's "Yes" (kept) and "No" (forgotten, its copy removed, not asked again).
    Q_INVOKABLE void keepMaybe(const QString &id);
    Q_INVOKABLE void dropMaybe(const QString &id);
    Q_INVOKABLE void open(const QString &id);
    // Dropped or chosen files: local regular files only, read one after another.
    Q_INVOKABLE void addFiles(const QList<QUrl> &urls);
    // "Add receipt": the desktop's file chooser over `window`.
    Q_INVOKABLE void pickFiles(QWindow *window);
    void useFilePicker(std::shared_ptr<FilePicker> picker) { m_picker = std::move(picker); }

    // The entries the section lists: the search (medical included) or the kept list, filtered.
    [[nodiscard]] std::vector<VaultEntry> shown() const;
    // The header's line over `entries`.
    [[nodiscard]] static QString summaryOf(const std::vector<VaultEntry> &entries, const QDateTime &now);
    // The row's second line: the date and the first tag other than "possiblyMedical".
    [[nodiscard]] static QString detailOf(const VaultEntry &entry);
    // "Warranty to Mar 2027" (" · est." when estimated) while it runs; "" otherwise.
    [[nodiscard]] static QString warrantyPill(const VaultEntry &entry, const QDateTime &now);
    // The entry a picked file becomes (readings: what the AI read; name: the file's name without
    // its extension), with its score.
    [[nodiscard]] static Finding<VaultEntry> fileFinding(const QList<MailSense::Reading> &readings, const QString &name,
                                                         const QString &text, const QDateTime &fileDate,
                                                         const MoneyLookups &lookups = {});

    [[nodiscard]] bool idle() const { return m_reading == 0 && !m_adding; }

Q_SIGNALS:
    void changed();
    void addingChanged();
    // The vault changed (the page reloads what depends on it: the year-end pack).
    void edited();

private:
    QCoro::Task<void> readFiles(QStringList paths);
    QCoro::Task<void> runPick(QString parentWindow);
    void keep(QCoro::Task<void> &&task);
    void rebuild();
    void setMessage(const QString &message, bool failed = false);
    std::optional<VaultEntry> entry(const QString &id) const;

    Services m_s;
    std::vector<VaultEntry> m_entries;
    std::vector<VaultEntry> m_maybeEntries;
    QVariantList m_maybes;
    bool m_on = true;
    QVariantList m_rows;
    QString m_summary;
    int m_shownCount = 0;
    QString m_query;
    QString m_filter = QStringLiteral("all");
    bool m_showAll = false;
    bool m_adding = false;
    QString m_message;
    bool m_failed = false;
    int m_reading = 0;
    bool m_picking = false;
    std::shared_ptr<FilePicker> m_picker;
    std::list<QCoro::Task<void>> m_running;
};

} // namespace mivel
