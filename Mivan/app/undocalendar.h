#pragma once

// The calendar side of undoing, over vdir folders: each collection is a folder of ".ics" files
// (one item per file, the layout khal, todoman and vdirsyncer share), read and written with
// libical. Only what undoing needs: delete an event, reopen or delete a reminder, move an event
// back.

#include "app/undoservices.h"

#include <QStringList>

namespace mivel {

class VdirEventStore final : public EventStore
{
public:
    // `collections`: the vdir folders to look in, in order.
    explicit VdirEventStore(QStringList collections);

    // Every sub-folder of `root` is one collection (the layout vdirsyncer keeps).
    [[nodiscard]] static VdirEventStore underRoot(const QString &root);

    std::expected<void, CalendarError> removeEvent(const QString &id) override;
    std::expected<void, CalendarError> reopenReminder(const QString &id) override;
    std::expected<void, CalendarError> removeReminder(const QString &id) override;
    std::expected<void, CalendarError> moveEvent(const QString &id, const QDateTime &start,
                                                 const QDateTime &end) override;
    std::expected<void, CalendarError> moveOccurrence(const QString &id, const QDateTime &at, const QDateTime &start,
                                                      const QDateTime &end) override;

    [[nodiscard]] QStringList collections() const { return m_collections; }

private:
    QStringList m_collections;
};

} // namespace mivel
