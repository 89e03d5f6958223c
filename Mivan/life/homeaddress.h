#pragma once

// The user's home address as typed, one text kept in "home.json" in the data folder (a bare JSON
// string, 0600). The store is made on first use with the empty text; a file that isn't a text is
// set aside beside it (never written over) and the address starts empty. Every read and write
// goes through the store's own lock, so any thread may use it; a write is saved at once.
//
// Readers: live parcel tracking and the leave-for-the-airport notice; the Life settings tab
// shows and edits it while "life.maps" is on.

#include "app/privatestore.h"

#include <QMutex>
#include <QString>

#include <expected>
#include <memory>

namespace mivel {

class HomeAddressStore
{
public:
    // Keeps "home.json" in `folder` (normally dataFolder()). Nothing is read before first use.
    explicit HomeAddressStore(QString folder);
    ~HomeAddressStore();

    HomeAddressStore(const HomeAddressStore &) = delete;
    HomeAddressStore &operator=(const HomeAddressStore &) = delete;

    [[nodiscard]] QString address() const;
    // Stores the text as typed and saves it; the error says why the file couldn't be written
    // (the address stays in memory and goes to disk with the next save that works).
    std::expected<void, QString> setAddress(const QString &address);

    [[nodiscard]] QString file() const;

private:
    PrivateStore<QString> &store() const;

    const QString m_folder;
    mutable QMutex m_making; // guards m_store's creation
    mutable std::unique_ptr<PrivateStore<QString>> m_store;
};

} // namespace mivel
