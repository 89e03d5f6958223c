// The secret places: every listed place found at its path and below it, near names left alone,
// links into a place and a home reached through a link caught by real path, and folders that
// hold a place.
#include "app/secretplaces.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

struct Home {
    QTemporaryDir root;
    QString home = root.filePath(QStringLiteral("home/ada"));
    QString data = root.filePath(QStringLiteral("home/ada/.local/share/Mivan"));
    Home() { QDir().mkpath(home); }
    QString at(const QString &relative) const { return home + u'/' + relative; }
    void write(const QString &relative) const
    {
        QDir().mkpath(QFileInfo(at(relative)).absolutePath());
        QFile file(at(relative));
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
};

} // namespace

TEST(SecretPlaces, EveryPlaceIsFoundAtAndBelowItsPath)
{
    Home h;
    const SecretPlaces places(h.home, {h.data});
    // path below the home folder (or absolute) → the place it is in
    const std::pair<const char *, const char *> cases[] = {
        {"~/.ssh/id_ed25519", "~/.ssh"},
        {"~/.ssh", "~/.ssh"},
        {"~/.gnupg/private-keys-v1.d/k.key", "~/.gnupg"},
        {"~/.password-store/bank.gpg", "~/.password-store"},
        {"~/.local/share/keyrings/login.keyring", "~/.local/share/keyrings"},
        {"~/.local/share/kwalletd/kdewallet.kwl", "~/.local/share/kwalletd"},
        {"~/.pki/nssdb/key4.db", "~/.pki"},
        {"~/.aws/credentials", "~/.aws"},
        {"~/.azure/msal_token_cache.json", "~/.azure"},
        {"~/.config/gcloud/credentials.db", "~/.config/gcloud"},
        {"~/.kube/config", "~/.kube"},
        {"~/.docker/config.json", "~/.docker/config.json"},
        {"~/.netrc", "~/.netrc"},
        {"~/.git-credentials", "~/.git-credentials"},
        {"~/.config/gh/hosts.yml", "~/.config/gh/hosts.yml"},
        {"~/.npmrc", "~/.npmrc"},
        {"~/.cargo/credentials.toml", "~/.cargo/credentials.toml"},
        {"~/.cargo/credentials", "~/.cargo/credentials"},
        {"~/.pypirc", "~/.pypirc"},
        {"~/.pgpass", "~/.pgpass"},
        {"~/.claude/.credentials.json", "~/.claude/.credentials.json"},
        {"~/.codex/auth.json", "~/.codex/auth.json"},
        {"~/.bash_history", "~/.bash_history"},
        {"~/.zsh_history", "~/.zsh_history"},
        {"~/.zhistory", "~/.zhistory"},
        {"~/.histfile", "~/.histfile"},
        {"~/.sh_history", "~/.sh_history"},
        {"~/.local/share/fish/fish_history", "~/.local/share/fish/fish_history"},
        {"~/.python_history", "~/.python_history"},
        {"~/.node_repl_history", "~/.node_repl_history"},
        {"~/.psql_history", "~/.psql_history"},
        {"~/.mysql_history", "~/.mysql_history"},
        {"~/.sqlite_history", "~/.sqlite_history"},
        {"~/.mozilla/firefox/abc.default/logins.json", "~/.mozilla"},
        {"~/.librewolf/x.default/key4.db", "~/.librewolf"},
        {"~/.waterfox/x/cookies.sqlite", "~/.waterfox"},
        {"~/.config/google-chrome/Default/Login Data", "~/.config/google-chrome"},
        {"~/.config/google-chrome-beta/Default/Cookies", "~/.config/google-chrome-beta"},
        {"~/.config/chromium/Default/Login Data", "~/.config/chromium"},
        {"~/.config/BraveSoftware/Brave-Browser/Default/Cookies", "~/.config/BraveSoftware"},
        {"~/.config/microsoft-edge/Default/Login Data", "~/.config/microsoft-edge"},
        {"~/.config/vivaldi/Default/Login Data", "~/.config/vivaldi"},
        {"~/.config/opera/Login Data", "~/.config/opera"},
        {"~/.config/epiphany/cookies.sqlite", "~/.config/epiphany"},
        {"~/.local/share/epiphany/ephy-history.db", "~/.local/share/epiphany"},
        {"~/.config/falkon/profiles/default/browsedata.db", "~/.config/falkon"},
        {"~/.config/qutebrowser/config.py", "~/.config/qutebrowser"},
        {"~/.local/share/qutebrowser/webengine/Cookies", "~/.local/share/qutebrowser"},
        {"~/snap/firefox/common/.mozilla/firefox/x/logins.json", "~/snap/firefox"},
        {"~/snap/chromium/common/chromium/Default/Cookies", "~/snap/chromium"},
        {"~/.var/app/org.mozilla.firefox/.mozilla/firefox/x/key4.db", "~/.var/app/org.mozilla.firefox"},
        {"~/.var/app/com.google.Chrome/config/google-chrome/Default/Cookies", "~/.var/app/com.google.Chrome"},
        {"~/.var/app/org.chromium.Chromium/config/chromium/Default/Cookies", "~/.var/app/org.chromium.Chromium"},
        {"~/.var/app/com.brave.Browser/config/BraveSoftware/x", "~/.var/app/com.brave.Browser"},
        {"~/.thunderbird/x.default/logins.json", "~/.thunderbird"},
        {"~/.icedove/x.default/key4.db", "~/.icedove"},
        {"~/.mozilla-thunderbird/x.default/key4.db", "~/.mozilla-thunderbird"},
        {"~/snap/thunderbird/common/.thunderbird/x/logins.json", "~/snap/thunderbird"},
        {"~/.var/app/org.mozilla.Thunderbird/.thunderbird/x/logins.json", "~/.var/app/org.mozilla.Thunderbird"},
        {"~/.config/evolution/sources/x.source", "~/.config/evolution"},
        {"~/.local/share/evolution/mail/local/Inbox", "~/.local/share/evolution"},
        {"~/.local/share/geary/account_1/geary.db", "~/.local/share/geary"},
        {"~/.claws-mail/accountrc", "~/.claws-mail"},
        {"~/.config/kmail2rc", "~/.config/kmail2rc"},
        {"~/.local/share/kmail2/inbox/cur/1", "~/.local/share/kmail2"},
        {"~/.muttrc", "~/.muttrc"},
        {"~/.config/mutt/muttrc", "~/.config/mutt"},
        {"~/.config/Mivan/secrets/engine.key", "~/.config/Mivan/secrets"},
        {"~/.local/share/Mivan/money.json", "~/.local/share/Mivan"},
        {"/etc/shadow", "/etc/shadow"},
        {"/etc/shadow-", "/etc/shadow-"},
        {"/etc/gshadow", "/etc/gshadow"},
        {"/etc/gshadow-", "/etc/gshadow-"},
        {"/etc/ssh/ssh_host_ed25519_key", "/etc/ssh/*_key"},
        {"/etc/ssh/ssh_host_rsa_key", "/etc/ssh/*_key"},
        {"/etc/ssl/private/ssl-cert-snakeoil.key", "/etc/ssl/private"},
        {"/etc/NetworkManager/system-connections/Home.nmconnection", "/etc/NetworkManager/system-connections"},
        {"/root/.bash_history", "/root"},
        // near names and neighbours are not secret
        {"~/.sshx/id", nullptr},
        {"~/Documents/.ssh/id_rsa", nullptr},
        {"~/.npmrc-notes.md", nullptr},
        {"~/.config/gh/config.yml", nullptr},
        {"~/.cargo/registry/index", nullptr},
        {"~/.config/google-chrome-notes", nullptr},
        {"~/snap/firefox-notes.txt", nullptr},
        {"~/Documents/report.pdf", nullptr},
        {"/etc/ssh/ssh_host_ed25519_key.pub", nullptr},
        {"/etc/ssh/sshd_config", nullptr},
        {"/etc/ssl/certs/ca-certificates.crt", nullptr},
        {"/etc/passwd", nullptr},
        {"/etc/shadowy", nullptr},
    };
    for (const auto &[given, shown] : cases) {
        QString path = QString::fromUtf8(given);
        if (path.startsWith(u'~'))
            path = h.home + path.mid(1);
        const std::optional<SecretPlace> place = places.placeOf(path);
        if (!shown) {
            EXPECT_EQ(place, std::nullopt) << given;
            continue;
        }
        ASSERT_TRUE(place.has_value()) << given;
        EXPECT_EQ(place->shown, QString::fromUtf8(shown)) << given;
        EXPECT_FALSE(place->what.isEmpty()) << given;
    }
    // Every entry of the list is in the table above.
    for (const SecretPlaces::Entry &entry : SecretPlaces::entries()) {
        const bool tested = std::any_of(std::begin(cases), std::end(cases), [&](const auto &c) {
            return c.second && QLatin1String(c.second) == QLatin1String(entry.path);
        });
        EXPECT_TRUE(tested) << entry.path;
    }
}

TEST(SecretPlaces, LinksAreFollowedToTheRealPlace)
{
    Home h;
    h.write(QStringLiteral(".ssh/id_ed25519"));
    h.write(QStringLiteral("Documents/notes.txt"));
    const QString other = h.root.filePath(QStringLiteral("elsewhere/gnupg"));
    QDir().mkpath(other);
    ASSERT_TRUE(QFile::link(other, h.at(QStringLiteral(".gnupg"))));
    ASSERT_TRUE(QFile::link(h.at(QStringLiteral(".ssh/id_ed25519")), h.at(QStringLiteral("Documents/key.txt"))));
    ASSERT_TRUE(QFile::link(h.at(QStringLiteral(".ssh")), h.at(QStringLiteral("Public"))));
    const QString linkedHome = h.root.filePath(QStringLiteral("linked-home"));
    ASSERT_TRUE(QFile::link(h.home, linkedHome));
    const SecretPlaces places(h.home, {h.data});
    const SecretPlaces throughLink(linkedHome, {});

    const std::pair<QString, const char *> cases[] = {
        {h.at(QStringLiteral("Documents/key.txt")), "~/.ssh"},        // a link to a key
        {h.at(QStringLiteral("Public/id_ed25519")), "~/.ssh"},        // through a linked folder
        {h.at(QStringLiteral("Documents/../.ssh/id_ed25519")), "~/.ssh"}, // ".." removed
        {other + QStringLiteral("/pubring.kbx"), "~/.gnupg"},         // where the linked place really is
        {linkedHome + QStringLiteral("/.ssh/id_ed25519"), "~/.ssh"},  // the home reached through a link
        {h.at(QStringLiteral("Documents/notes.txt")), nullptr},
    };
    for (const auto &[path, shown] : cases) {
        const std::optional<SecretPlace> place = places.placeOf(path);
        if (!shown) {
            EXPECT_EQ(place, std::nullopt) << path.toStdString();
            continue;
        }
        ASSERT_TRUE(place.has_value()) << path.toStdString();
        EXPECT_EQ(place->shown, QString::fromUtf8(shown)) << path.toStdString();
    }
    // Set up with the linked home, the real paths count as well.
    EXPECT_TRUE(throughLink.placeOf(h.at(QStringLiteral(".ssh/id_ed25519"))).has_value());
}

TEST(SecretPlaces, AFolderHoldingAPlaceTouchesIt)
{
    Home h;
    h.write(QStringLiteral(".ssh/id_ed25519"));
    h.write(QStringLiteral("Documents/notes.txt"));
    const SecretPlaces places(h.home, {h.data});
    EXPECT_EQ(places.touchedBy(h.home).value_or(SecretPlace{}).shown, QStringLiteral("~/.ssh"));
    EXPECT_EQ(places.touchedBy(h.at(QStringLiteral(".ssh/id_ed25519"))).value_or(SecretPlace{}).shown,
              QStringLiteral("~/.ssh"));
    EXPECT_EQ(places.touchedBy(h.at(QStringLiteral("Documents"))), std::nullopt);
    // A place that isn't there isn't touched by its parent.
    EXPECT_EQ(places.touchedBy(h.at(QStringLiteral(".config"))), std::nullopt);
    EXPECT_EQ(places.placeOf(h.home), std::nullopt);
    EXPECT_EQ(SecretPlaces::reason(QStringLiteral("reads"), {QStringLiteral("~/.ssh"), QStringLiteral("your SSH keys")}),
              QStringLiteral("it reads ~/.ssh (your SSH keys)"));
}

TEST(SecretPlaces, RootsOwnHomeKeepsItsList)
{
    const SecretPlaces places(QStringLiteral("/root"), {});
    EXPECT_EQ(places.placeOf(QStringLiteral("/root/Documents/report.pdf")), std::nullopt);
    EXPECT_EQ(places.placeOf(QStringLiteral("/root/.ssh/id_rsa")).value_or(SecretPlace{}).shown, QStringLiteral("~/.ssh"));
}
