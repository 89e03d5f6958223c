#pragma once

// The life page's "Year-end pack" section: this tax year or the last, one tile per category and
// currency (out of pocket, receipts and card-only items, what was claimed back), the items with a
// "Claimed back" check box each, and "Export" into a folder the user picks. The lines are gathered
// off the main thread whenever the section loads, switches year or a mark changes; the export
// runs off it too. Texts and rows are made here; the view draws.

#include "paperwork/yearpack.h"

#include <QFuture>
#include <QObject>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <list>
#include <memory>

#include <QCoro/QCoroTask>

class QWindow;

namespace mivel {

class FilePicker;

class YearPackSection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool lastYear READ lastYear WRITE setLastYear NOTIFY changed)
    Q_PROPERTY(bool showLines READ showLines WRITE setShowLines NOTIFY changed)
    Q_PROPERTY(QString exported READ exported NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(QString currentLabel READ currentLabel NOTIFY changed)
    Q_PROPERTY(QString previousLabel READ previousLabel NOTIFY changed)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(QString toggleText READ toggleText NOTIFY changed)
    Q_PROPERTY(bool canExport READ canExport NOTIFY changed)
    Q_PROPERTY(bool exporting READ exporting NOTIFY changed)
    Q_PROPERTY(bool on READ on NOTIFY changed)

public:
    struct Services {
        YearPack *pack = nullptr;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        // Shows the exported folder in the file manager.
        std::function<void(const QString &folder)> reveal;
        // Held by every gathering under way, so the pack outlives it.
        std::shared_ptr<const void> keep;
        // The life switch "life.receipts": while it is off the page shows no pack and nothing is
        // gathered.
        std::function<bool()> on = [] { return true; };
    };

    explicit YearPackSection(Services services, QObject *parent = nullptr);
    ~YearPackSection() override;

    [[nodiscard]] bool lastYear() const { return m_lastYear; }
    [[nodiscard]] bool showLines() const { return m_showLines; }
    [[nodiscard]] QString exported() const { return m_exported; }
    // "Tax year 2025 · 3 items"
    [[nodiscard]] QString detail() const;
    [[nodiscard]] QString currentLabel() const;
    [[nodiscard]] QString previousLabel() const;
    // {"id", "symbol", "merchant", "line", "claimed", "amount"}
    [[nodiscard]] QVariantList lines() const;
    // {"id", "title", "symbol", "amount", "caption"}
    [[nodiscard]] QVariantList tiles() const;
    [[nodiscard]] QString toggleText() const;
    [[nodiscard]] bool canExport() const { return !m_lines.empty() && !m_exporting; }
    [[nodiscard]] bool exporting() const { return m_exporting; }
    [[nodiscard]] bool on() const { return !m_s.on || m_s.on(); }
    void setLastYear(bool on);
    void setShowLines(bool on);

    Q_INVOKABLE void reload();
    Q_INVOKABLE void setClaimed(const QString &id, bool on);
    // The folder the user chose for the pack.
    Q_INVOKABLE void exportTo(const QUrl &folder);
    // "Export": the desktop's folder chooser over `window` ("Export here"); the pack goes into
    // the folder chosen. Where no chooser answers, `chooseFolderHere` asks the view for its own.
    Q_INVOKABLE void pickFolder(QWindow *window);
    void useFilePicker(std::shared_ptr<FilePicker> picker) { m_picker = std::move(picker); }

    [[nodiscard]] const std::vector<yearpack::Line> &gathered() const { return m_lines; }
    [[nodiscard]] bool idle() const { return m_loading == 0 && !m_exporting; }
    // Waits for the gatherings and the export under way, which read the pack and the stores
    // behind it: their owner calls it before those go, and the section as it goes.
    void finish();
    [[nodiscard]] yearpack::Year shownYear() const;

Q_SIGNALS:
    void changed();
    // A claimed mark changed (the vault rows follow).
    void edited();
    // No desktop chooser answered: the view shows its own folder dialog.
    void chooseFolderHere();

private:
    QCoro::Task<void> runPick(QString parentWindow);

    Services m_s;
    std::shared_ptr<FilePicker> m_picker;
    std::list<QCoro::Task<void>> m_running;
    bool m_picking = false;
    bool m_lastYear = false;
    bool m_showLines = false;
    bool m_exporting = false;
    QString m_exported;
    std::vector<yearpack::Line> m_lines;
    int m_loading = 0;
    quint64 m_ask = 0;
    QList<QFuture<void>> m_passes;
};

} // namespace mivel
