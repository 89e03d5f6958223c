#pragma once

// The store of things the AI finds in mail and files (bills, orders, receipts and warranties,
// appointments): sure findings are kept, unsure ones are put to the user as maybes, weak ones
// are dropped; the same thing found twice is merged; what the user rejected is never offered
// again.
//
// Each owner keeps one list for the life of the process, with its file in the data folder
// ("bills.json", "orders.json", "vault.json", "appointments.json"):
//
//   FoundList<Bill> &billsList() {
//       static FoundList<Bill> list(dataFolder() + QStringLiteral("/bills.json"));
//       return list;
//   }
//
// Reading: `list.store().read([](const FoundKept<Bill> &k) { ... })` or `store().value()`.
// Changing outside the operations below: `store().modify(...)`, then `store().save()`.

#include "app/jsoncodec.h"
#include "app/privatestore.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <concepts>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace mivel {

// What a kept item type offers: a JSON coding, equality of every field, an `id` member, a
// `key()` that is equal for two findings of the same real-world thing (even when their ids
// differ), and `merged(other)`: this item with its gaps filled from the other, keeping this id.
template<class T>
concept FoundItem = std::equality_comparable<T> && requires(const T &item, const T &other, const json::Options &o) {
    { item.id == other.id } -> std::convertible_to<bool>;
    { item.key() } -> std::convertible_to<QString>;
    { item.merged(other) } -> std::convertible_to<T>;
    { json::Codec<T>::encode(item, o) } -> std::same_as<json::Result<QJsonValue>>;
};

// One result of a reading: the item, a confidence from 0 to 1, and where and why it was found
// (for the caller; the list does not keep score or evidence).
template<FoundItem T>
struct Finding {
    T item;
    double score = 0;
    QString evidence;
};

// What one list keeps: its file holds {"list": [...], "maybes": [...], "dismissed": [...]};
// a missing key reads as an empty array.
template<FoundItem T>
struct FoundKept {
    static constexpr qsizetype kMaxDismissed = 3000;

    std::vector<T> list;      // kept items, in the order they were added
    std::vector<T> maybes;    // unsure items waiting for the user's word
    QStringList dismissed;    // keys the user rejected, oldest first

    // The user says a maybe is right: it moves into the list (once per key).
    void confirm(const T &item)
    {
        const QString key = item.key();
        std::erase_if(maybes, [&key](const T &m) { return m.key() == key; });
        if (std::none_of(list.begin(), list.end(), [&key](const T &k) { return k.key() == key; }))
            list.push_back(item);
    }

    // The user says a finding is wrong: it leaves both arrays and its key is remembered; past
    // kMaxDismissed keys the oldest are forgotten.
    void dismiss(const T &item)
    {
        const QString key = item.key();
        std::erase_if(maybes, [&key](const T &m) { return m.key() == key; });
        std::erase_if(list, [&key](const T &k) { return k.key() == key; });
        if (!dismissed.contains(key))
            dismissed.append(key);
        if (dismissed.size() > kMaxDismissed)
            dismissed.remove(0, dismissed.size() - kMaxDismissed);
    }

    static auto jsonFields()
    {
        return std::tuple{json::fieldOr("list", &FoundKept::list), json::fieldOr("maybes", &FoundKept::maybes),
                          json::fieldOr("dismissed", &FoundKept::dismissed)};
    }

    friend bool operator==(const FoundKept &, const FoundKept &) = default;
};

template<FoundItem T>
class FoundList
{
public:
    // From this score a finding is kept without asking.
    static constexpr double kSure = 0.75;
    // From this score a finding is put to the user as a maybe.
    static constexpr double kAsk = 0.5;
    // What every caller passes as the most new maybes per batch.
    static constexpr int kMaxNewMaybes = 5;

    struct AddResult {
        std::vector<T> added;   // newly kept
        std::vector<T> changed; // kept entries that a finding filled in
        std::vector<T> maybes;  // newly asked
        // Whether the list was saved; on failure (a full disk) the file keeps the list as it was
        // and the batch lives in memory until a later save.
        std::expected<void, QString> saved;
    };

    // Loads `file` (an unreadable one is set aside and the list starts empty). No file: the
    // list lives in memory only.
    explicit FoundList(std::optional<QString> file)
        : m_store(std::move(file), FoundKept<T>{})
    {
    }

    FoundList(const FoundList &) = delete;
    FoundList &operator=(const FoundList &) = delete;

    [[nodiscard]] PrivateStore<FoundKept<T>> &store() { return m_store; }
    [[nodiscard]] const PrivateStore<FoundKept<T>> &store() const { return m_store; }

    // Combines findings of the same key within one batch, in order of first appearance: the
    // higher score is the base (the earlier one on a tie), its item merged with the other's,
    // its evidence kept, and the score the higher one plus 0.05, at most 1.
    [[nodiscard]] static std::vector<Finding<T>> groupByKey(const std::vector<Finding<T>> &findings)
    {
        std::vector<Finding<T>> grouped;
        std::vector<QString> keys;
        for (const Finding<T> &f : findings) {
            const QString key = f.item.key();
            const auto at = std::find(keys.begin(), keys.end(), key);
            if (at == keys.end()) {
                grouped.push_back(f);
                keys.push_back(key);
                continue;
            }
            Finding<T> &earlier = grouped[std::size_t(at - keys.begin())];
            const bool earlierIsBase = earlier.score >= f.score;
            const Finding<T> &base = earlierIsBase ? earlier : f;
            const Finding<T> &other = earlierIsBase ? f : earlier;
            Finding<T> combined{base.item.merged(other.item), std::min(1.0, std::max(base.score, other.score) + 0.05),
                                base.evidence};
            earlier = std::move(combined);
        }
        return grouped;
    }

    // Takes one batch of findings in and saves the list (also when nothing changed).
    AddResult add(const std::vector<Finding<T>> &findings, int maxNewMaybes = kMaxNewMaybes)
    {
        std::vector<Finding<T>> grouped = groupByKey(findings);
        // Best first. Stable, so that equal scores keep the batch's order and the maybe cap
        // below always keeps the same findings for the same batch.
        std::stable_sort(grouped.begin(), grouped.end(),
                         [](const Finding<T> &a, const Finding<T> &b) { return a.score > b.score; });

        AddResult result;
        m_store.modify([&](FoundKept<T> &kept) {
            int newMaybes = 0;
            for (const Finding<T> &f : grouped) {
                const T &item = f.item;
                const QString key = item.key();
                auto same = [&item, &key](const T &entry) { return entry.id == item.id || entry.key() == key; };

                if (auto entry = std::find_if(kept.list.begin(), kept.list.end(), same); entry != kept.list.end()) {
                    T merged = entry->merged(item);
                    if (!(merged == *entry)) {
                        *entry = merged;
                        result.changed.push_back(std::move(merged));
                    }
                    continue;
                }
                if (kept.dismissed.contains(key))
                    continue;
                if (f.score >= kSure) {
                    std::erase_if(kept.maybes, same);
                    kept.list.push_back(item);
                    result.added.push_back(item);
                } else if (f.score >= kAsk) {
                    if (auto maybe = std::find_if(kept.maybes.begin(), kept.maybes.end(), same);
                        maybe != kept.maybes.end()) {
                        *maybe = maybe->merged(item);
                    } else if (newMaybes < maxNewMaybes) {
                        kept.maybes.push_back(item);
                        result.maybes.push_back(item);
                        ++newMaybes;
                    }
                }
            }
        });
        result.saved = m_store.save();
        return result;
    }

    // The user confirms a maybe / dismisses a finding; saved at once.
    void confirm(const T &item)
    {
        m_store.update([&item](FoundKept<T> &kept) { kept.confirm(item); });
    }
    void dismiss(const T &item)
    {
        m_store.update([&item](FoundKept<T> &kept) { kept.dismiss(item); });
    }

    // Applies `transform` (const std::vector<T> & -> std::pair<std::vector<T>, int>: the new list
    // and a count of changes) to the kept list. A dry run on a copy comes first, outside the
    // lock; when it changes nothing, nothing is locked or written and the answer is 0.
    // Otherwise the transform runs again on the current list under the lock, its list is stored,
    // `save` (the store's save when empty) is called, and its count is the answer.
    template<class Transform>
    int rewrite(Transform transform, const std::function<void()> &save = {})
    {
        const std::vector<T> copy = m_store.read([](const FoundKept<T> &kept) { return kept.list; });
        if (transform(copy).second <= 0)
            return 0;
        const int count = m_store.modify([&transform](FoundKept<T> &kept) {
            auto [list, changes] = transform(std::as_const(kept.list));
            kept.list = std::move(list);
            return changes;
        });
        if (save)
            save();
        else
            m_store.save();
        return count;
    }

    // Folds later entries into the earliest entry of the list that `same(kept, later)` calls the
    // same thing; the earliest of each group stays in place. Answers how many were merged away.
    template<class Same>
    [[nodiscard]] static std::pair<std::vector<T>, int> mergeTransform(const std::vector<T> &list, Same same)
    {
        std::vector<T> result;
        int merged = 0;
        for (const T &entry : list) {
            auto kept = std::find_if(result.begin(), result.end(), [&](const T &k) { return same(k, entry); });
            if (kept != result.end()) {
                *kept = kept->merged(entry);
                ++merged;
            } else {
                result.push_back(entry);
            }
        }
        return {std::move(result), merged};
    }

    template<class Same>
    int mergeDuplicates(Same same)
    {
        return rewrite([&same](const std::vector<T> &list) { return mergeTransform(list, same); });
    }

    // The bills list: entries that `T::sameBill(kept, later)` calls one bill.
    int mergeDuplicateBills()
        requires requires(const T &a, const T &b) { { T::sameBill(a, b) } -> std::convertible_to<bool>; }
    {
        return mergeDuplicates([](const T &kept, const T &later) { return T::sameBill(kept, later); });
    }

    // The orders list: entries whose tracking numbers (`trackingNumber()`) are equal ignoring
    // case, or that `T::sameOrder(kept, later)` calls one purchase.
    int mergeDuplicateOrders()
        requires requires(const T &a, const T &b) {
            { a.trackingNumber() } -> std::convertible_to<std::optional<QString>>;
            { T::sameOrder(a, b) } -> std::convertible_to<bool>;
        }
    {
        return mergeDuplicates([](const T &kept, const T &later) {
            const std::optional<QString> a = kept.trackingNumber();
            const std::optional<QString> b = later.trackingNumber();
            if (a && b && a->compare(*b, Qt::CaseInsensitive) == 0)
                return true;
            return T::sameOrder(kept, later);
        });
    }

private:
    PrivateStore<FoundKept<T>> m_store;
};

} // namespace mivel
