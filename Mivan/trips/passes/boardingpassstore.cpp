#include "trips/passes/boardingpassstore.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace mivel {
namespace {

std::optional<QString> listFile(const std::optional<QString> &base)
{
    if (!base)
        return std::nullopt;
    return *base + QStringLiteral("/boarding-passes.json");
}

// The list file, with what a save killed midway left beside it swept away.
std::optional<QString> openedListFile(const std::optional<QString> &base)
{
    const std::optional<QString> file = listFile(base);
    if (file)
        sweepInterruptedSaves(*file);
    return file;
}

std::optional<QString> walletFolder(const std::optional<QString> &base)
{
    if (!base)
        return std::nullopt;
    return *base + QStringLiteral("/boarding-passes");
}

void makePrivateFolder(const QString &folder)
{
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

BoardingPassStore::BoardingPassStore(std::optional<QString> baseFolder)
    : m_folder(walletFolder(baseFolder))
    , m_store(openedListFile(baseFolder), QList<BoardingPass>{})
{
    if (m_folder && QDir(*m_folder).exists())
        sweepInterruptedSavesIn(*m_folder, QStringLiteral(".pkpass"));
}

std::optional<QString> BoardingPassStore::walletName(const QString &id)
{
    if (id.isEmpty() || id.size() > 128)
        return std::nullopt;
    for (QChar c : id)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_'))
            return std::nullopt;
    return id + QStringLiteral(".pkpass");
}

std::optional<QString> BoardingPassStore::walletPath(const BoardingPass &pass) const
{
    if (!m_folder || !pass.wallet || walletName(pass.id) != pass.wallet)
        return std::nullopt;
    return *m_folder + u'/' + *pass.wallet;
}

std::optional<QString> BoardingPassStore::keptId(const QList<BoardingPass> &list, const BoardingPass &pass)
{
    if (std::any_of(list.cbegin(), list.cend(), [&](const BoardingPass &p) { return p.id == pass.id; }))
        return pass.id;
    const auto facts = [](const BoardingPass &p) {
        return std::tuple{QString(p.flight).remove(u' ').toUpper(), p.flightDay(), p.passenger.value_or(QString()).toLower()};
    };
    // only a pass kept before its day was recorded, for a pass that has one
    if (!pass.day)
        return std::nullopt;
    const auto same = std::find_if(list.cbegin(), list.cend(),
                                   [&](const BoardingPass &p) { return !p.day && facts(p) == facts(pass); });
    if (same == list.cend())
        return std::nullopt;
    return same->id;
}

bool BoardingPassStore::add(BoardingPass pass, const std::optional<QByteArray> &walletData, const QDateTime &now)
{
    // the id it is kept under decides its wallet file's name
    if (const std::optional<QString> kept = m_store.read([&](const QList<BoardingPass> &list) { return keptId(list, pass); }))
        pass.id = *kept;
    if (walletData && m_folder) {
        // the file is named by the id alone: an id that could name another place gets no file
        if (const std::optional<QString> name = walletName(pass.id)) {
            makePrivateFolder(*m_folder);
            if (writeFileAtomically(*m_folder + u'/' + *name, *walletData, FileMode::OwnerOnly))
                pass.wallet = *name;
        }
    }
    QStringList unused;
    const bool isNew = m_store.modify([&](QList<BoardingPass> &list) { return merge(list, pass, now, unused); });
    // the files of pruned passes go after the lock is released
    if (m_folder)
        for (const QString &name : std::as_const(unused))
            QFile::remove(*m_folder + u'/' + name);
    (void)m_store.save(); // a failed save is logged by the store and keeps the previous file
    return isNew;
}

bool BoardingPassStore::merge(QList<BoardingPass> &list, BoardingPass pass, const QDateTime &now, QStringList &unused)
{
    if (const std::optional<QString> kept = keptId(list, pass))
        pass.id = *kept;
    const auto same = std::find_if(list.begin(), list.end(), [&](const BoardingPass &p) { return p.id == pass.id; });
    const bool isNew = same == list.end();
    if (!isNew) {
        if (!pass.wallet)
            pass.wallet = same->wallet;
        *same = std::move(pass);
    } else {
        list.append(std::move(pass));
    }

    const QDateTime cutoff = now.addSecs(-kPruneSeconds);
    QSet<QString> pruned;
    for (const BoardingPass &p : std::as_const(list)) {
        if (!(p.passDate() < cutoff))
            continue;
        pruned.insert(p.id);
        // only a file of the one name the pass's id gives, inside the folder
        if (p.wallet && walletName(p.id) == p.wallet)
            unused << *p.wallet;
    }
    if (!pruned.isEmpty())
        list.removeIf([&](const BoardingPass &p) { return pruned.contains(p.id); });
    return isNew;
}

QList<BoardingPass> BoardingPassStore::upcoming(const QDateTime &now) const
{
    QList<BoardingPass> out = m_store.value();
    const QDateTime from = now.addSecs(-kUpcomingSeconds);
    out.removeIf([&](const BoardingPass &p) { return !(p.passDate() > from); });
    std::stable_sort(out.begin(), out.end(),
                     [](const BoardingPass &a, const BoardingPass &b) { return a.passDate() < b.passDate(); });
    return out;
}

} // namespace mivel
