#include "agent/tools/undowindow.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace mivel {

struct UndoWindow::Mark {
    bool overlapped = false; // guarded by the registry's mutex
};

namespace {

// The open windows of every journal. Windows are short and few, so one lock serves them all.
struct OpenWindows {
    std::mutex lock;
    std::unordered_map<const UndoJournal *, std::vector<std::shared_ptr<void>>> byJournal;
};

OpenWindows &openWindows()
{
    static OpenWindows windows;
    return windows;
}

} // namespace

UndoWindow::UndoWindow(UndoJournal &journal)
    : m_journal(journal)
    , m_before(journal.entries())
    , m_mark(std::make_shared<Mark>())
{
    OpenWindows &all = openWindows();
    std::lock_guard guard(all.lock);
    auto &open = all.byJournal[&journal];
    for (const auto &other : open)
        std::static_pointer_cast<Mark>(other)->overlapped = true;
    m_mark->overlapped = !open.empty();
    open.push_back(m_mark);
}

UndoWindow::~UndoWindow()
{
    unregister();
}

void UndoWindow::unregister()
{
    if (!m_open)
        return;
    m_open = false;
    OpenWindows &all = openWindows();
    std::lock_guard guard(all.lock);
    auto it = all.byJournal.find(&m_journal);
    if (it == all.byJournal.end())
        return;
    std::erase(it->second, std::static_pointer_cast<void>(m_mark));
    if (it->second.empty())
        all.byJournal.erase(it);
}

bool UndoWindow::overlapped() const
{
    std::lock_guard guard(openWindows().lock);
    return m_mark->overlapped;
}

int UndoWindow::openOn(const UndoJournal &journal)
{
    OpenWindows &all = openWindows();
    std::lock_guard guard(all.lock);
    auto it = all.byJournal.find(&journal);
    return it == all.byJournal.end() ? 0 : int(it->second.size());
}

QList<UndoJournal::Entry> UndoWindow::close(const QSet<QUuid> &named)
{
    const QList<UndoJournal::Entry> after = m_journal.entries();
    const bool overlappedByOthers = overlapped();
    unregister();

    // Unchanged journal: the copies still share their data.
    if (after.isSharedWith(m_before))
        return {};

    QSet<QUuid> before;
    before.reserve(m_before.size());
    for (const auto &entry : std::as_const(m_before))
        before.insert(entry.id);
    QList<UndoJournal::Entry> added;
    for (const auto &entry : after)
        if (!before.contains(entry.id))
            added << entry;

    if (named.isEmpty())
        return overlappedByOthers ? QList<UndoJournal::Entry>{} : added;

    QSet<QUuid> mine = named;
    for (const auto &entry : std::as_const(added))
        if (named.contains(entry.id))
            for (const QUuid &child : entry.children.value_or(QList<QUuid>{}))
                mine.insert(child);
    QList<UndoJournal::Entry> result;
    for (const auto &entry : std::as_const(added))
        if (mine.contains(entry.id))
            result << entry;
    return result;
}

} // namespace mivel
