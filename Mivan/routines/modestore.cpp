#include "routines/modestore.h"

#include <QDir>

namespace mivel {

namespace {

const StoreFormat kFormat{json::DateForm::SecondsSince1970, FileMode::OwnerOnly};

std::optional<QString> fileIn(const std::optional<QString> &folder)
{
    if (!folder)
        return std::nullopt;
    return QDir(*folder).filePath(ModeStore::fileName());
}

} // namespace

ModeStore::ModeStore(std::optional<QString> folder, QObject *parent)
    : QObject(parent)
    , m_modes(fileIn(folder), {}, kFormat)
{
    m_modes.setOnChange([this] { emit changed(); });
}

QList<Mode> ModeStore::list() const
{
    return m_modes.read([](const StoredList<Mode> &modes) { return modes.entries; });
}

std::optional<Mode> ModeStore::find(const QUuid &id) const
{
    return m_modes.read([&](const StoredList<Mode> &modes) -> std::optional<Mode> {
        for (const Mode &mode : modes.entries)
            if (mode.id == id)
                return mode;
        return std::nullopt;
    });
}

std::expected<void, QString> ModeStore::save(StoredList<Mode> before)
{
    auto saved = m_modes.save();
    if (!saved)
        m_modes.setValue(std::move(before));
    return saved;
}

std::expected<void, QString> ModeStore::upsert(const Mode &mode)
{
    StoredList<Mode> before = m_modes.value();
    m_modes.modify([&](StoredList<Mode> &modes) {
        for (Mode &stored : modes.entries)
            if (stored.id == mode.id) {
                stored = mode;
                return;
            }
        modes.entries << mode;
    });
    return save(std::move(before));
}

std::expected<void, QString> ModeStore::remove(const QUuid &id)
{
    StoredList<Mode> before = m_modes.value();
    const bool found = m_modes.modify([&](StoredList<Mode> &modes) {
        return modes.entries.removeIf([&](const Mode &mode) { return mode.id == id; }) > 0;
    });
    if (!found)
        return {};
    return save(std::move(before));
}

std::expected<void, QString> ModeStore::stampRun(const QUuid &id, const QDateTime &when)
{
    StoredList<Mode> before = m_modes.value();
    const bool found = m_modes.modify([&](StoredList<Mode> &modes) {
        for (Mode &stored : modes.entries)
            if (stored.id == id) {
                stored.lastRun = when;
                return true;
            }
        return false;
    });
    if (!found)
        return {};
    return save(std::move(before));
}

QCoro::Task<ModeOutcome> ModeStore::run(QUuid id, QString origin)
{
    const std::optional<Mode> mode = find(id);
    if (!mode)
        co_return ModeOutcome{Mode{.id = id}, {}, {QStringLiteral("That mode isn't saved any more.")}, std::nullopt};
    if (!m_runner)
        co_return ModeOutcome{*mode, {}, {QStringLiteral("Modes can't run their steps in this build.")}, std::nullopt};
    // The runner is copied into the frame: the store may be asked again while this one runs.
    Runner runner = m_runner;
    QCoro::Task<ModeOutcome> running = runner(*mode, std::move(origin));
    ModeOutcome outcome = co_await std::move(running);
    co_return outcome;
}

} // namespace mivel
