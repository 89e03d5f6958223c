#pragma once

// Where finished conversations are kept and read back. The app's store is its ChatArchive.

#include <QList>
#include <QString>

#include <expected>

namespace mivel {

struct SavedChat;

class ChatStore
{
public:
    virtual ~ChatStore() = default;
    // Writes the conversation (replacing an earlier save of the same id); why not, when it failed.
    virtual std::expected<void, QString> save(const SavedChat &chat) = 0;
    // Every saved conversation that reads, newest first.
    [[nodiscard]] virtual QList<SavedChat> loadAll() = 0;
};

} // namespace mivel
