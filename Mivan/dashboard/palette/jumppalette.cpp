#include "dashboard/palette/jumppalette.h"
#include "app/clocktext.h"
#include "app/relativedate.h"

#include "app/colour.h"
#include "app/log.h"
#include "ui/sectionart.h"

namespace mivel {

// ---- what commands come to --------------------------------------------------------------

QCoro::Task<PaletteResult> paletteDone(PaletteResult result)
{
    co_return result;
}

// ---- the undo offered after a change ----------------------------------------------------

PaletteUndo::PaletteUndo(QObject *parent, std::chrono::milliseconds showFor)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(showFor);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_busy)
            dismiss();
    });
}

void PaletteUndo::offer(const QString &title, PaletteRun undo)
{
    ++m_offer;
    m_title = title;
    m_error.clear();
    m_undo = std::move(undo);
    m_busy = false;
    m_shown = true;
    m_timer.start();
    Q_EMIT changed();
}

void PaletteUndo::undo()
{
    if (!m_shown || !m_undo || m_busy)
        return;
    m_busy = true;
    m_timer.stop();
    Q_EMIT changed();
    runUndo(QPointer<PaletteUndo>(this), m_undo, m_offer);
}

QCoro::Task<void> PaletteUndo::runUndo(QPointer<PaletteUndo> self, PaletteRun undo, quint64 offer)
{
    QCoro::Task<PaletteResult> running = undo();
    const PaletteResult undone = co_await running;
    if (!self || self->m_offer != offer)
        co_return;
    self->m_busy = false;
    if (!undone) {
        self->m_error = undone.error();
        self->m_timer.start();
        Q_EMIT self->changed();
        co_return;
    }
    self->m_undo = {};
    self->m_shown = false;
    Q_EMIT self->changed();
    Q_EMIT self->undone();
}

void PaletteUndo::dismiss()
{
    if (!m_shown || m_busy)
        return;
    ++m_offer;
    m_timer.stop();
    m_undo = {};
    m_shown = false;
    Q_EMIT changed();
}

// ---- the palette ------------------------------------------------------------------------

QString paletteStatus(const QDateTime &updated, bool loading, const QLocale &locale)
{
    if (!updated.isValid())
        return {};
    if (loading)
        return QStringLiteral("Updating\u2026");
    return QStringLiteral("Updated ") + clockText(updated.time(), locale);
}

void JumpPalette::refreshStatus()
{
    const bool loading = m_services.loading && m_services.loading();
    const QString status = paletteStatus(m_services.updated ? m_services.updated() : QDateTime(), loading,
                                         m_services.locale);
    if (status == m_status && loading == m_loading)
        return;
    m_status = status;
    m_loading = loading;
    Q_EMIT statusChanged();
}

void JumpPalette::updateNow()
{
    if (m_services.updateNow && !m_loading)
        m_services.updateNow();
}

JumpPalette::JumpPalette(JumpPaletteServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_model(new JumpPaletteRows(*this, this))
    , m_undo(this)
{
    // A change taken back stands for a command again.
    connect(&m_undo, &PaletteUndo::undone, this, [this] { refresh(); });
    refresh();
    refreshStatus();
}

JumpPalette::~JumpPalette() = default;

QAbstractItemModel *JumpPalette::rowsModel() const
{
    return m_model;
}

void JumpPalette::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    if (open) {
        setError({});
        m_query.clear();
        Q_EMIT queryChanged();
        refresh();
        refreshStatus();
    } else {
        m_waiting.reset();
        setQuestion({});
    }
    Q_EMIT openChanged();
}

void JumpPalette::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    // A new query is a new list: a question about a row of the old one no longer stands.
    m_waiting.reset();
    setQuestion({});
    setError({});
    // Only the filter runs per keystroke; the commands were read when the palette opened.
    refilter();
}

void JumpPalette::refilter()
{
    m_model->resetTo([&] { m_rows = paletteRows(m_query, m_commands, m_services.places); });
    Q_EMIT rowsChanged();
}

void JumpPalette::refresh()
{
    QList<PaletteAction> actions;
    if (m_services.commands)
        for (PaletteAction &action : m_services.commands()) {
            if (!action.run)
                continue;
            if (action.command.changesData && (!action.undo || action.question.isEmpty())) {
                logLine(QStringLiteral("palette: \"%1\" changes data but has no question or undo; not offered")
                            .arg(action.command.title));
                continue;
            }
            actions << std::move(action);
        }
    m_model->resetTo([&] {
        m_actions = std::move(actions);
        m_commands.clear();
        for (const PaletteAction &action : m_actions)
            m_commands << action.command;
        m_rows = paletteRows(m_query, m_commands, m_services.places);
    });
    Q_EMIT rowsChanged();
}

void JumpPalette::submit()
{
    if (!m_waiting && !m_rows.rows.isEmpty())
        choose(0);
}

void JumpPalette::choose(int position)
{
    if (m_busy || position < 0 || position >= m_rows.rows.size())
        return;
    const PaletteRow row = m_rows.rows[position];
    switch (row.kind) {
    case PaletteRow::Kind::Place: {
        const PalettePlace place = m_services.places.value(row.index);
        setOpen(false);
        if (m_services.show)
            m_services.show(place.section, place.focus);
        return;
    }
    case PaletteRow::Kind::Ask: {
        const QString text = m_rows.typed;
        const DashboardSection section = m_services.section ? m_services.section() : DashboardSection::Today;
        setOpen(false);
        if (m_services.ask)
            m_services.ask(section, text);
        return;
    }
    case PaletteRow::Kind::Command: {
        const PaletteAction action = m_actions.value(row.index);
        if (action.command.changesData || !action.question.isEmpty()) {
            m_waiting = action;
            setQuestion(action.question);
            return;
        }
        run(action);
        return;
    }
    }
}

void JumpPalette::confirm()
{
    if (!m_waiting || m_busy)
        return;
    const PaletteAction action = *m_waiting;
    m_waiting.reset();
    setQuestion({});
    run(action);
}

void JumpPalette::cancel()
{
    if (m_busy)
        return;
    m_waiting.reset();
    setQuestion({});
}

void JumpPalette::run(const PaletteAction &action)
{
    setError({});
    setBusy(true);
    runAction(QPointer<JumpPalette>(this), action);
}

QCoro::Task<void> JumpPalette::runAction(QPointer<JumpPalette> self, PaletteAction action)
{
    QCoro::Task<PaletteResult> running = action.run();
    const PaletteResult done = co_await running;
    if (!self)
        co_return;
    self->setBusy(false);
    if (!done) {
        // Told where it was asked for: a palette closed meanwhile opens again to say it.
        self->setOpen(true);
        self->setError(done.error());
        co_return;
    }
    if (action.command.changesData && action.undo)
        self->m_undo.offer(action.doneTitle, action.undo);
    self->setOpen(false);
}

void JumpPalette::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void JumpPalette::setQuestion(const QString &question)
{
    if (question == m_question)
        return;
    m_question = question;
    Q_EMIT questionChanged();
}

void JumpPalette::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

// ---- the rows model ---------------------------------------------------------------------

JumpPaletteRows::JumpPaletteRows(const JumpPalette &palette, QObject *parent)
    : QAbstractListModel(parent)
    , m_palette(palette)
{
}

int JumpPaletteRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_palette.rows().rows.size());
}

QVariant JumpPaletteRows::data(const QModelIndex &index, int role) const
{
    const PaletteRows &rows = m_palette.rows();
    if (!index.isValid() || index.parent().isValid() || index.row() >= rows.rows.size() || index.column() != 0)
        return {};
    const PaletteRow row = rows.rows[index.row()];
    const QList<PaletteAction> &actions = m_palette.actions();
    const QList<PalettePlace> &places = m_palette.places();
    switch (role) {
    case Identity: return paletteRowIdentity(row, rows, m_palette.commands(), places);
    case Kind:
        return row.kind == PaletteRow::Kind::Command ? QStringLiteral("command")
               : row.kind == PaletteRow::Kind::Place ? QStringLiteral("place")
                                                     : QStringLiteral("ask");
    case Qt::DisplayRole:
    case Title:
        return row.kind == PaletteRow::Kind::Command ? actions[row.index].command.title
               : row.kind == PaletteRow::Kind::Place ? places[row.index].title
                                                     : paletteAskTitle(rows.typed);
    case Detail:
        return row.kind == PaletteRow::Kind::Command ? actions[row.index].command.detail
               : row.kind == PaletteRow::Kind::Place ? places[row.index].detail
                                                     : QString::fromLatin1(kPaletteAskDetail);
    case Symbol:
        return row.kind == PaletteRow::Kind::Command ? actions[row.index].command.symbol
               : row.kind == PaletteRow::Kind::Place ? places[row.index].symbol
                                                     : QString::fromLatin1(kPaletteAskSymbol);
    case Tint: {
        QString hex;
        if (row.kind == PaletteRow::Kind::Command)
            hex = actions[row.index].command.tint;
        else if (row.kind == PaletteRow::Kind::Place)
            hex = SectionArt::tintHex(dashboardSectionName(places[row.index].section)).value_or(QString());
        else
            hex = QString::fromLatin1(kPaletteAskTint);
        return Color::fromHex(hex);
    }
    case Heading: return paletteHeading(rows, index.row());
    case ChangesData: return row.kind == PaletteRow::Kind::Command && actions[row.index].command.changesData;
    default: return {};
    }
}

QHash<int, QByteArray> JumpPaletteRows::roleNames() const
{
    return {{Identity, "identity"}, {Kind, "kind"},       {Title, "title"},     {Detail, "detail"},
            {Symbol, "symbol"},     {Tint, "tint"},       {Heading, "heading"}, {ChangesData, "changesData"}};
}

void JumpPaletteRows::resetTo(const std::function<void()> &change)
{
    beginResetModel();
    change();
    endResetModel();
}

} // namespace mivel
