#pragma once

// The jump palette's model: the search text, the rows for it (a list model the view draws),
// and what choosing a row does. Return chooses the first row; a command that changes the
// user's data is never run by it: choosing one (by Return or by a click) only puts the
// question, which the user answers with the palette's confirm button, and once it has run
// the palette offers its undo. A command that fails says why in the palette, which stays open.
// Main thread only.
//
//   JumpPalette palette(services);
//   palette.setQuery(QStringLiteral("sleep"));
//   palette.submit(); // shows the health page at "vitals"

#include "dashboard/palette/palettesearch.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>

#include <expected>
#include <functional>
#include <optional>

namespace mivel {

// What a command (or its undo) comes to: nothing, or why it didn't happen, in the user's words.
using PaletteResult = std::expected<void, QString>;
// Runs a command or its undo; the task ends with the outcome. Work that takes time (files) is
// done off the main thread inside it; a command done at once returns paletteDone(...).
using PaletteRun = std::function<QCoro::Task<PaletteResult>()>;
// A task that has already ended with `result`.
[[nodiscard]] QCoro::Task<PaletteResult> paletteDone(PaletteResult result = {});

// A command with what it does.
struct PaletteAction {
    PaletteCommand command;
    PaletteRun run;
    // For a command that changes data: the question put first ("Mark Acme paid?"), the title of
    // the change once made ("Marked Acme paid") and its undo. A command that changes data
    // without an undo is not offered. A command that changes no data but runs something (starts
    // a program) puts its question too, and offers no undo.
    QString question;
    QString doneTitle;
    PaletteRun undo;
};

struct JumpPaletteServices {
    // The places of the dashboard's pages (palettePlaces).
    QList<PalettePlace> places;
    // The commands, asked afresh each time the palette opens (and after an undo); typing only
    // filters them.
    std::function<QList<PaletteAction>()> commands;
    // Shows the dashboard at a place.
    std::function<void(DashboardSection section, const std::optional<QString> &focus)> show;
    // Asks the side chat, from a section.
    std::function<void(DashboardSection section, const QString &text)> ask;
    // The section on screen.
    std::function<DashboardSection()> section;
    // When the dashboard's data was last loaded (invalid: never yet) and whether a load runs.
    std::function<QDateTime()> updated;
    std::function<bool()> loading;
    // The footer's update button (the dashboard's update control); none: no button.
    std::function<void()> updateNow;
    QLocale locale;
};

// The footer's update status: none before the first load, "Updating…" while a load runs, else
// "Updated " and the time in the locale's short format, without seconds.
[[nodiscard]] QString paletteStatus(const QDateTime &updated, bool loading, const QLocale &locale);

class JumpPaletteRows;

// The undo the palette offers after a command that changed data, drawn by the kit's UndoBar. It
// leaves by itself after eight seconds; a failed undo stays, says why and gets eight seconds more.
class PaletteUndo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // The undo runs; the button waits for it.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kShowFor{8000};

    explicit PaletteUndo(QObject *parent = nullptr, std::chrono::milliseconds showFor = kShowFor);
    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool busy() const { return m_busy; }

    void offer(const QString &title, PaletteRun undo);
    Q_INVOKABLE void undo();
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();
    // An undo went through.
    void undone();

private:
    static QCoro::Task<void> runUndo(QPointer<PaletteUndo> self, PaletteRun undo, quint64 offer);

    bool m_shown = false;
    bool m_busy = false;
    QString m_title;
    QString m_error;
    PaletteRun m_undo;
    quint64 m_offer = 0; // which offer is shown: an undo of an older one ending late changes nothing
    QTimer m_timer;
};

class JumpPalette : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QAbstractItemModel *rows READ rowsModel CONSTANT)
    // Something is typed: the first row is marked as the one Return chooses.
    Q_PROPERTY(bool typed READ typed NOTIFY rowsChanged)
    Q_PROPERTY(int listHeight READ listHeight NOTIFY rowsChanged)
    // The question waiting for the user's confirmation; empty when none.
    Q_PROPERTY(QString question READ question NOTIFY questionChanged)
    // Why the last command didn't happen; empty when nothing failed.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QObject *undo READ undoObject CONSTANT)
    // The footer's update status; empty before the first load.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    // The footer's update button: there when the dashboard has an update control, and usable
    // while no load runs.
    Q_PROPERTY(bool updateShown READ updateShown CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    // A command the user chose is running: nothing else is chosen meanwhile.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit JumpPalette(JumpPaletteServices services, QObject *parent = nullptr);
    ~JumpPalette() override;

    [[nodiscard]] bool isOpen() const { return m_open; }
    // Opening starts from an empty query; closing drops a waiting question.
    void setOpen(bool open);
    Q_INVOKABLE void toggle() { setOpen(!m_open); }
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] QAbstractItemModel *rowsModel() const;
    [[nodiscard]] bool typed() const { return !m_rows.typed.isEmpty(); }
    [[nodiscard]] int listHeight() const { return paletteListHeight(m_rows.rows.size()); }
    [[nodiscard]] QString question() const { return m_question; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] bool updateShown() const { return bool(m_services.updateNow); }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool busy() const { return m_busy; }
    // Reads the update status again (the dashboard's load began or ended).
    void refreshStatus();
    // Reads the commands again (what they stand for changed: a bill was paid).
    void refreshCommands() { refresh(); }
    // The footer's update button; nothing while a load runs.
    Q_INVOKABLE void updateNow();
    [[nodiscard]] PaletteUndo &undo() { return m_undo; }
    [[nodiscard]] QObject *undoObject() { return &m_undo; }

    [[nodiscard]] const PaletteRows &rows() const { return m_rows; }
    [[nodiscard]] const QList<PaletteAction> &actions() const { return m_actions; }
    [[nodiscard]] const QList<PaletteCommand> &commands() const { return m_commands; }
    [[nodiscard]] const QList<PalettePlace> &places() const { return m_services.places; }

    // Return in the search field: chooses the first row, if any (a waiting question is not
    // answered by it, and nothing is chosen while a command runs).
    Q_INVOKABLE void submit();
    // A click on the row at `position`.
    Q_INVOKABLE void choose(int position);
    // The answer to the question: runs the command it asked about, or drops it.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void openChanged();
    void queryChanged();
    void rowsChanged();
    void questionChanged();
    void errorChanged();
    void statusChanged();
    void busyChanged();

private:
    // Reads the commands again and filters them; refilter() only filters.
    void refresh();
    void refilter();
    void run(const PaletteAction &action);
    void setBusy(bool busy);
    static QCoro::Task<void> runAction(QPointer<JumpPalette> self, PaletteAction action);
    void setQuestion(const QString &question);
    void setError(const QString &error);

    JumpPaletteServices m_services;
    bool m_open = false;
    QString m_query;
    QList<PaletteAction> m_actions;
    QList<PaletteCommand> m_commands;
    PaletteRows m_rows;
    JumpPaletteRows *m_model = nullptr;
    QString m_question;
    std::optional<PaletteAction> m_waiting;
    QString m_error;
    QString m_status;
    bool m_loading = false;
    bool m_busy = false;
    PaletteUndo m_undo;
};

// The rows as a list model. Roles: identity, kind ("command", "place", "ask"), title, detail,
// symbol, tint (a colour), heading ("Do", "Go to" or empty), changesData.
class JumpPaletteRows : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { Identity = Qt::UserRole + 1, Kind, Title, Detail, Symbol, Tint, Heading, ChangesData };

    explicit JumpPaletteRows(const JumpPalette &palette, QObject *parent = nullptr);
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void resetTo(const std::function<void()> &change);

private:
    const JumpPalette &m_palette;
};

} // namespace mivel
