#include "app/secretplaces.h"
#include "app/homepath.h"

#include "app/environment.h"
#include "app/fileactions.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace mivel {

namespace {

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString lastPart(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

bool within(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder == QLatin1String("/") ? folder : folder + u'/');
}

// Whether one path part matches a pattern in which "*" stands for any run of characters.
bool matchesPart(QStringView part, QStringView pattern)
{
    const qsizetype star = pattern.indexOf(u'*');
    if (star < 0)
        return part == pattern;
    const QStringView head = pattern.left(star);
    if (!part.startsWith(head))
        return false;
    const QStringView rest = pattern.mid(star + 1);
    for (qsizetype at = star; at <= part.size(); ++at)
        if (matchesPart(part.mid(at), rest))
            return true;
    return false;
}

QString shownPath(const QString &path, const QString &home)
{
    return tildePath(path, home);
}

} // namespace

const QList<SecretPlaces::Entry> &SecretPlaces::entries()
{
    static const QList<Entry> list{
        // keys and sign-in tokens
        {"~/.ssh", "your SSH keys"},
        {"~/.gnupg", "your GnuPG keys"},
        {"~/.password-store", "your passwords"},
        {"~/.local/share/keyrings", "your keyring of passwords"},
        {"~/.local/share/kwalletd", "your wallet of passwords"},
        {"~/.pki", "your certificates and keys"},
        {"~/.aws", "your cloud sign-in keys"},
        {"~/.azure", "your cloud sign-in keys"},
        {"~/.config/gcloud", "your cloud sign-in keys"},
        {"~/.kube", "your cluster sign-in keys"},
        {"~/.docker/config.json", "your container registry sign-ins"},
        {"~/.netrc", "your saved server passwords"},
        {"~/.git-credentials", "your Git passwords"},
        {"~/.config/gh/hosts.yml", "your GitHub sign-in token"},
        {"~/.npmrc", "your npm sign-in token"},
        {"~/.cargo/credentials.toml", "your crates.io sign-in token"},
        {"~/.cargo/credentials", "your crates.io sign-in token"},
        {"~/.pypirc", "your PyPI sign-in token"},
        {"~/.pgpass", "your database passwords"},
        {"~/.claude/.credentials.json", "an AI service's sign-in token"},
        {"~/.codex/auth.json", "an AI service's sign-in token"},
        // shell and program histories
        {"~/.bash_history", "your shell history"},
        {"~/.zsh_history", "your shell history"},
        {"~/.zhistory", "your shell history"},
        {"~/.histfile", "your shell history"},
        {"~/.sh_history", "your shell history"},
        {"~/.local/share/fish/fish_history", "your shell history"},
        {"~/.python_history", "your Python history"},
        {"~/.node_repl_history", "your Node history"},
        {"~/.psql_history", "your database history"},
        {"~/.mysql_history", "your database history"},
        {"~/.sqlite_history", "your database history"},
        // browsers' profiles: saved passwords, cookies, history
        {"~/.mozilla", "your browser profile"},
        {"~/.librewolf", "your browser profile"},
        {"~/.waterfox", "your browser profile"},
        {"~/.config/google-chrome", "your browser profile"},
        {"~/.config/google-chrome-beta", "your browser profile"},
        {"~/.config/chromium", "your browser profile"},
        {"~/.config/BraveSoftware", "your browser profile"},
        {"~/.config/microsoft-edge", "your browser profile"},
        {"~/.config/vivaldi", "your browser profile"},
        {"~/.config/opera", "your browser profile"},
        {"~/.config/epiphany", "your browser profile"},
        {"~/.local/share/epiphany", "your browser profile"},
        {"~/.config/falkon", "your browser profile"},
        {"~/.config/qutebrowser", "your browser profile"},
        {"~/.local/share/qutebrowser", "your browser profile"},
        {"~/snap/firefox", "your browser profile"},
        {"~/snap/chromium", "your browser profile"},
        {"~/.var/app/org.mozilla.firefox", "your browser profile"},
        {"~/.var/app/com.google.Chrome", "your browser profile"},
        {"~/.var/app/org.chromium.Chromium", "your browser profile"},
        {"~/.var/app/com.brave.Browser", "your browser profile"},
        // mail clients' profiles: saved passwords and mail
        {"~/.thunderbird", "your mail profile"},
        {"~/.icedove", "your mail profile"},
        {"~/.mozilla-thunderbird", "your mail profile"},
        {"~/snap/thunderbird", "your mail profile"},
        {"~/.var/app/org.mozilla.Thunderbird", "your mail profile"},
        {"~/.config/evolution", "your mail profile"},
        {"~/.local/share/evolution", "your mail profile"},
        {"~/.local/share/geary", "your mail profile"},
        {"~/.claws-mail", "your mail profile"},
        {"~/.config/kmail2rc", "your mail profile"},
        {"~/.local/share/kmail2", "your mail profile"},
        {"~/.muttrc", "your mail settings and passwords"},
        {"~/.config/mutt", "your mail settings and passwords"},
        {"~/.config/Mivan/secrets", "Mivel's own data"},
        // the system's
        {"/etc/shadow", "the system's passwords"},
        {"/etc/shadow-", "the system's passwords"},
        {"/etc/gshadow", "the system's passwords"},
        {"/etc/gshadow-", "the system's passwords"},
        {"/etc/ssh/*_key", "the computer's SSH keys"},
        {"/etc/ssl/private", "the computer's private keys"},
        {"/etc/NetworkManager/system-connections", "the saved network passwords"},
        {"/root", "the administrator's files"},
    };
    return list;
}

QStringList SecretPlaces::dataFolders()
{
    // The app's data folder, named without making it.
    QStringList folders{QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Mivan")};
    if (isTestRun())
        folders << dataFolder();
    return folders;
}

SecretPlaces::SecretPlaces()
    : SecretPlaces(QDir::homePath())
{
}

SecretPlaces::SecretPlaces(QString home, QStringList dataFolders)
{
    const QString cleanHome = QDir::cleanPath(home.isEmpty() ? QDir::homePath() : home);
    const QString realHome = FileActions::canonicalPath(cleanHome);
    // Each place as written and as its real path, when they differ.
    const auto add = [this](const QString &written, const SecretPlace &place) {
        const QString clean = QDir::cleanPath(written);
        const QString folder = folderOf(clean);
        const QString real = lastPart(clean).contains(u'*') ? FileActions::canonicalPath(folder) + u'/' + lastPart(clean)
                                                            : FileActions::canonicalPath(clean);
        for (const QString &pattern : {clean, real.startsWith(QLatin1String("//")) ? real.mid(1) : real}) {
            const bool known = std::any_of(m_places.cbegin(), m_places.cend(),
                                           [&](const Resolved &r) { return r.pattern == pattern; });
            if (!known)
                m_places.append({pattern, place});
        }
    };
    for (const Entry &entry : entries()) {
        const QString path = QString::fromUtf8(entry.path);
        const SecretPlace place{path, QString::fromUtf8(entry.what)};
        if (path.startsWith(QLatin1String("~/"))) {
            add(cleanHome + path.mid(1), place);
            if (realHome != cleanHome)
                add(realHome + path.mid(1), place);
        } else if (!within(cleanHome, path) && !within(realHome, path)) {
            // A home folder inside a system place (root's own) keeps its own list instead.
            add(path, place);
        }
    }
    for (const QString &folder : std::as_const(dataFolders))
        if (!folder.isEmpty())
            add(folder, SecretPlace{shownPath(QDir::cleanPath(folder), cleanHome), QStringLiteral("Mivel's own data")});
}

std::optional<SecretPlace> SecretPlaces::match(const QString &path, bool inside) const
{
    for (const Resolved &resolved : m_places) {
        const QString &pattern = resolved.pattern;
        const QString part = lastPart(pattern);
        if (!part.contains(u'*')) {
            if (within(path, pattern) || (inside && within(pattern, path) && QFileInfo::exists(pattern)))
                return resolved.place;
            continue;
        }
        const QString folder = folderOf(pattern);
        if (path.startsWith(folder + u'/')) {
            const QString next = path.mid(folder.size() + 1).section(u'/', 0, 0);
            if (matchesPart(next, part))
                return resolved.place;
        }
        if (inside && within(folder, path)) {
            const QStringList found = QDir(folder).entryList({part}, QDir::AllEntries | QDir::Hidden | QDir::System);
            if (!found.isEmpty())
                return resolved.place;
        }
    }
    return std::nullopt;
}

std::optional<SecretPlace> SecretPlaces::placeOf(const QString &path) const
{
    const QString clean = QDir::cleanPath(path);
    if (auto place = match(clean, false))
        return place;
    return match(FileActions::canonicalPath(clean), false);
}

std::optional<SecretPlace> SecretPlaces::touchedBy(const QString &path) const
{
    const QString clean = QDir::cleanPath(path);
    if (auto place = match(clean, true))
        return place;
    return match(FileActions::canonicalPath(clean), true);
}

QString SecretPlaces::reason(const QString &verb, const SecretPlace &place)
{
    return QStringLiteral("it %1 %2 (%3)").arg(verb, place.shown, place.what);
}

} // namespace mivel
