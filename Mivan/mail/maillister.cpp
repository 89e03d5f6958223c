#include "mail/maillister.h"

#include "agent/tools/mailsender.h"

#include "app/log.h"
#include "app/settingsstore.h"
#include "mail/subjects.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

// Accounts, mailboxes and folder names compare in lower case; Maildir++ folders (".Sent",
// "INBOX.Sent") are compared by their last dotted piece too.
QStringList namesToTest(const QString &mailbox)
{
    const QString lower = mailbox.toLower();
    QStringList names{lower};
    QString last = lower.section(u'/', -1);
    while (last.startsWith(u'.'))
        last.remove(0, 1);
    if (!names.contains(last))
        names << last;
    if (const qsizetype dot = last.lastIndexOf(u'.'); dot >= 0 && dot + 1 < last.size())
        names << last.mid(dot + 1);
    return names;
}

bool anyIn(const QStringList &names, const QSet<QString> &set)
{
    return std::any_of(names.begin(), names.end(), [&](const QString &n) { return set.contains(n); });
}

QStringList skippedAccounts(SettingsStore *settings)
{
    if (!settings)
        return {};
    return settings->object(QStringLiteral("mail.skippedAccounts")).value_or(QVariant()).toStringList();
}

// Writes `data` to a new file at `path`, created owner-only (never readable by others, not even
// while it is written); false when it can't be written whole.
bool writePrivateFile(const QString &path, const QByteArray &data)
{
    const QByteArray local = QFile::encodeName(path);
    const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        written += n;
    }
    const bool closed = ::close(fd) == 0;
    if (written != data.size() || !closed) {
        QFile::remove(path);
        return false;
    }
    return true;
}

const QSet<QString> kDocumentKinds = {QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("png"), QStringLiteral("heic")};

} // namespace

// ---- Accounts ----

namespace MailAccounts {

QString provider(const Account &account)
{
    const QString text = account.addresses.join(u' ').toLower();
    struct Rule {
        const char *label;
        QStringList markers;
    };
    static const QList<Rule> rules = {
        {"Gmail", {QStringLiteral("@gmail."), QStringLiteral("@googlemail.")}},
        {"Outlook",
         {QStringLiteral("@outlook."), QStringLiteral("@hotmail."), QStringLiteral("@live."), QStringLiteral("@msn.")}},
        {"iCloud", {QStringLiteral("@icloud."), QStringLiteral("@me.com"), QStringLiteral("@mac.com")}},
        {"Yahoo", {QStringLiteral("@yahoo.")}},
    };
    for (const Rule &rule : rules) {
        for (const QString &marker : rule.markers) {
            if (text.contains(marker))
                return QString::fromLatin1(rule.label);
        }
    }
    return account.name;
}

QString symbol(const Account &account)
{
    const QString label = provider(account);
    if (label == QLatin1String("Gmail"))
        return QStringLiteral("envelope.badge");
    if (label == QLatin1String("Outlook"))
        return QStringLiteral("envelope.open");
    if (label == QLatin1String("iCloud"))
        return QStringLiteral("icloud");
    return QStringLiteral("envelope");
}

void setIncluded(SettingsStore &settings, const QString &name, bool included)
{
    QStringList names = skippedAccounts(&settings);
    names.removeAll(name);
    if (!included)
        names << name;
    settings.setValue(QStringLiteral("mail.skippedAccounts"), names);
}

QString summary(const QList<Account> &accounts, const QStringList &skipped, const QLocale &locale)
{
    QStringList labels;
    for (const Account &account : accounts) {
        if (account.enabled && !skipped.contains(account.name))
            labels << provider(account);
    }
    if (labels.isEmpty())
        return QStringLiteral("No accounts yet");
    return locale.createSeparatedList(labels);
}

std::pair<QString, QString> split(const QString &folder, const QString &rootName)
{
    const qsizetype slash = folder.indexOf(u'/');
    if (slash < 0)
        return {rootName, folder.isEmpty() ? QStringLiteral("INBOX") : folder};
    return {folder.left(slash), folder.mid(slash + 1)};
}

QList<Account> fromFolders(const QStringList &folders, const QString &rootName, const QStringList &addresses)
{
    QList<Account> accounts;
    for (const QString &folder : folders) {
        const QString name = split(folder, rootName).first;
        if (std::none_of(accounts.begin(), accounts.end(), [&](const Account &a) { return a.name == name; }))
            accounts << Account{name, addresses, true};
    }
    return accounts;
}

QList<Account> merged(QList<Account> local, const QList<OnlineMailAccount> &online)
{
    for (const OnlineMailAccount &account : online) {
        const auto same = std::find_if(local.begin(), local.end(), [&](const Account &a) {
            return a.name.compare(account.name, Qt::CaseInsensitive) == 0
                   || (!account.address.isEmpty() && a.name.compare(account.address, Qt::CaseInsensitive) == 0);
        });
        if (same != local.end()) {
            if (!account.address.isEmpty() && !same->addresses.contains(account.address, Qt::CaseInsensitive))
                same->addresses << account.address;
            continue;
        }
        local << Account{account.name, account.address.isEmpty() ? QStringList() : QStringList{account.address},
                         account.mailEnabled};
    }
    return local;
}

} // namespace MailAccounts

// ---- Places ----

bool MailPlace::inbox() const
{
    return mailbox.toLower() == QLatin1String("inbox");
}

QString MailPlace::markName(const QString &prefix) const
{
    return prefix + account + u'/' + mailbox;
}

MailLister::MailLister(Parts parts) : m_parts(std::move(parts)) {}

const QSet<QString> &MailLister::allMailNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char *name : {"all mail", "tutti i messaggi", "tous les messages", "todos", "alle nachrichten",
                                 "toda a correspondência"}) {
            const QString bare = QString::fromUtf8(name);
            set << bare << QStringLiteral("[gmail]/") + bare << QStringLiteral("[google mail]/") + bare;
        }
        return set;
    }();
    return names;
}

const QSet<QString> &MailLister::sentNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char *name : {"sent", "sent messages", "sent items", "sent mail", "inviata", "posta inviata",
                                 "inviati", "elementi inviati", "envoyés", "enviados", "gesendet"})
            set << QString::fromUtf8(name);
        return set;
    }();
    return names;
}

QList<MailPlace> MailLister::choosePlaces(const QStringList &folders, const QStringList &skipped,
                                          const QString &rootName, const QStringList &addresses,
                                          const QList<MailAccounts::Account> &accountAddresses)
{
    const auto addressesOf = [&](const QString &account) {
        QStringList all = addresses;
        for (const MailAccounts::Account &a : accountAddresses) {
            if (a.name != account)
                continue;
            for (const QString &address : a.addresses) {
                if (!all.contains(address, Qt::CaseInsensitive))
                    all << address;
            }
        }
        return all;
    };
    struct Parsed {
        QString folder, account, mailbox;
    };
    QList<Parsed> parsed;
    for (const QString &folder : folders) {
        auto [account, mailbox] = MailAccounts::split(folder, rootName);
        if (!skipped.contains(account))
            parsed << Parsed{folder, account, mailbox};
    }
    const QSet<QString> skippedNames(LocalMail::skippedFolders().begin(), LocalMail::skippedFolders().end());
    QSet<QString> gmailStyle;
    for (const Parsed &p : parsed) {
        if (anyIn(namesToTest(p.mailbox), allMailNames()))
            gmailStyle << p.account;
    }
    QList<MailPlace> places;
    for (const Parsed &p : parsed) {
        const QStringList names = namesToTest(p.mailbox);
        const bool sent = anyIn(names, sentNames());
        bool chosen;
        if (gmailStyle.contains(p.account))
            chosen = p.mailbox.toLower() == QLatin1String("inbox") || anyIn(names, allMailNames());
        else
            chosen = sent || !anyIn(names, skippedNames);
        if (chosen)
            places << MailPlace{p.account, p.mailbox, sent && !gmailStyle.contains(p.account), addressesOf(p.account),
                                p.folder};
    }
    return places;
}

QCoro::Task<std::optional<QList<MailAccounts::Account>>> MailLister::accounts()
{
    auto folders = co_await m_parts.mail->folders(true);
    const QStringList own = co_await m_parts.mail->ownAddresses();
    std::optional<QList<OnlineMailAccount>> online;
    if (m_parts.online)
        online = co_await m_parts.online->mailAccounts();
    if (!folders && !online)
        co_return std::nullopt;
    const QList<MailAccounts::Account> local =
        folders ? MailAccounts::fromFolders(*folders, m_parts.rootName, own) : QList<MailAccounts::Account>();
    std::optional<QList<MailAccounts::Account>> all = MailAccounts::merged(local, online.value_or(QList<OnlineMailAccount>()));
    co_return all;
}

QCoro::Task<std::optional<QList<MailPlace>>> MailLister::mailboxes()
{
    auto folders = co_await m_parts.mail->folders(true);
    if (!folders)
        co_return std::nullopt;
    const QStringList addresses = co_await m_parts.mail->ownAddresses();
    std::optional<QList<OnlineMailAccount>> online;
    if (m_parts.online)
        online = co_await m_parts.online->mailAccounts();
    const QList<MailAccounts::Account> perAccount = MailAccounts::merged(
        MailAccounts::fromFolders(*folders, m_parts.rootName, {}), online.value_or(QList<OnlineMailAccount>()));
    std::optional<QList<MailPlace>> places =
        choosePlaces(*folders, skippedAccounts(m_parts.settings), m_parts.rootName, addresses, perAccount);
    co_return places;
}

// ---- Mailbox operations ----

QCoro::Task<std::expected<QList<MailHeader>, QString>> MailLister::page(MailPlace place, int first)
{
    auto listed = co_await m_parts.mail->window(place.folder, first, kPage, false);
    co_return listed;
}

QCoro::Task<std::optional<qint64>> MailLister::topId(MailPlace place)
{
    auto listed = co_await m_parts.mail->window(place.folder, 1, 1, false);
    if (listed) {
        const qint64 id = listed->isEmpty() ? 0 : listed->first().local()->id;
        co_return id;
    }
    if (m_parts.mail->busy() || LocalMail::isTimeout(listed.error()))
        co_return std::nullopt;
    co_return qint64(0);
}

QCoro::Task<bool> MailLister::wasRepliedTo(qint64 id)
{
    if (id <= 0)
        co_return false;
    auto answered = co_await m_parts.mail->replied(id, true);
    co_return answered.value_or(false);
}

void MailLister::clearRest(const MailPlace &place, MailQueue &queue)
{
    const QString name = place.markName(QStringLiteral("rest:"));
    const auto mark = queue.mark(name);
    if (!mark || *mark == QLatin1String("0,0"))
        return;
    queue.setMark(name, QStringLiteral("0,0"));
}

void MailLister::noteRestFailure(const MailPlace &place, MailQueue &queue, const QDateTime &now)
{
    const QString name = place.markName(QStringLiteral("rest:"));
    int failures = 0;
    if (const auto mark = queue.mark(name)) {
        const QStringList pieces = mark->split(u',');
        bool ok = false;
        const int parsed = pieces.size() >= 2 ? pieces.at(1).trimmed().toInt(&ok) : 0;
        failures = ok && parsed > 0 ? std::min(parsed, 1000000) : 0; // the count stays far from overflow
    }
    const double base = place.inbox() ? 600 : 3600;
    // Doubling stops at a day: past 2^8 the cap holds whatever the count.
    const double wait = std::min(86400.0, base * std::pow(2.0, std::min(failures, 20)));
    const double until = double(now.toMSecsSinceEpoch()) / 1000.0 + wait;
    queue.setMark(name, QString::number(until, 'g', 17) + u',' + QString::number(failures + 1));
}

bool MailLister::resting(const MailPlace &place, MailQueue &queue, const QDateTime &now)
{
    const auto mark = queue.mark(place.markName(QStringLiteral("rest:")));
    if (!mark)
        return false;
    const QStringList pieces = mark->split(u',', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return false;
    bool ok = false;
    const double until = pieces.first().trimmed().toDouble(&ok);
    return ok && std::isfinite(until) && until > double(now.toMSecsSinceEpoch()) / 1000.0;
}

QueuedMail MailLister::entry(const MailHeader &header, const MailPlace &place)
{
    MailPlace kept = place;
    if (!kept.sent) {
        const QString from = senderAddress(header.sender);
        kept.sent = !from.isEmpty() && std::any_of(place.addresses.begin(), place.addresses.end(),
                                                   [&](const QString &a) { return a.toLower() == from; });
    }
    return QueuedMail{header, kept};
}

// ---- Top check ----

QCoro::Task<bool> MailLister::checkTop(MailPlace place, MailQueue &queue, QDateTime now)
{
    const std::optional<qint64> top = co_await topId(place);
    if (!top)
        co_return false;
    const QString topText = QString::number(*top);
    const QString topMark = place.markName(QStringLiteral("top:"));
    const std::optional<QString> marked = queue.mark(topMark);
    if (marked && *marked == topText)
        co_return true;
    // A mailbox seen before is paged until a page holds nothing new, so a burst of mail after
    // days away is queued whole (back to the look-back limit); on first sight the look-back
    // reads the older mail, and the check stops after a few pages.
    const bool seenBefore = marked.has_value();
    const QDateTime cutoff = now.addSecs(-kLookBackSeconds);
    int first = 1;
    int pages = 0;
    while (true) {
        auto listed = co_await page(place, first);
        if (!listed) {
            if (m_parts.mail->busy() || LocalMail::isTimeout(listed.error()))
                co_return false;
            break; // read as an empty page without new mail
        }
        const QList<MailHeader> headers = *listed;
        const bool fresh = std::any_of(headers.begin(), headers.end(),
                                       [&](const MailHeader &h) { return !queue.contains(h.messageKey()); });
        for (const MailHeader &header : headers)
            queue.add(entry(header, place));
        ++pages;
        if (headers.size() < kPage || !fresh)
            break;
        if (!seenBefore && pages >= kFirstCheckPages)
            break;
        if (seenBefore && headers.last().received.isValid() && headers.last().received < cutoff)
            break;
        first += kPage;
    }
    queue.setMark(topMark, topText);
    clearRest(place, queue);
    co_return true;
}

// ---- Listing pass ----

QCoro::Task<bool> MailLister::scanLocalMail(MailQueue &queue, QDateTime now, bool force)
{
    if (m_parts.mail->busy())
        co_return false;
    {
        QMutexLocker locker(&m_lock);
        if (!force && m_lastScan.isValid() && m_lastScan.secsTo(now) < kPassSpacing)
            co_return true;
        m_lastScan = now;
    }
    const std::optional<QList<MailPlace>> listed = co_await mailboxes();
    if (!listed)
        co_return false;
    const QList<MailPlace> places = *listed;

    const int backlog = queue.waitingBefore(now.addSecs(-259200), 101);
    int budget = backlog > 100 ? 0 : backlog > 90 ? 1 : std::min(8, (100 - backlog) / 10);
    const QDateTime cutoff = now.addSecs(-kLookBackSeconds);
    bool failedOnce = false;

    // Look-back.
    for (const MailPlace &place : places) {
        if (budget <= 0)
            break;
        if (resting(place, queue, now))
            continue;
        const QString backMark = place.markName(QStringLiteral("back:"));
        int first = 1;
        if (const auto back = queue.mark(backMark)) {
            bool ok = false;
            const int value = back->trimmed().toInt(&ok);
            if (ok && value <= 0)
                continue;
            if (ok)
                first = value;
        }
        while (budget > 0) {
            auto read = co_await page(place, first);
            if (!read) {
                if (m_parts.mail->busy())
                    co_return false;
                if (LocalMail::isTimeout(read.error())) {
                    noteRestFailure(place, queue, now);
                    if (failedOnce) {
                        m_parts.mail->holdOff(current().addSecs(kBusySeconds));
                        co_return false;
                    }
                    failedOnce = true;
                    --budget;
                    break;
                }
                read = QList<MailHeader>(); // any other error reads as an empty page
            }
            const QList<MailHeader> headers = *read;
            clearRest(place, queue);
            for (const MailHeader &header : headers) {
                if (header.received >= cutoff)
                    queue.add(entry(header, place));
            }
            const bool more = headers.size() >= kPage && !(headers.last().received < cutoff);
            const int next = more ? first + kPage : 0;
            queue.setMark(backMark, QString::number(next));
            --budget;
            if (next <= 0)
                break;
            first = next;
        }
    }

    // Inbox tops.
    for (const MailPlace &place : places) {
        if (!place.inbox() || resting(place, queue, now))
            continue;
        const bool done = co_await checkTop(place, queue, now);
        if (done)
            continue;
        if (m_parts.mail->busy())
            co_return false;
        noteRestFailure(place, queue, now);
        if (failedOnce) {
            m_parts.mail->holdOff(current().addSecs(kBusySeconds));
            co_return false;
        }
        failedOnce = true;
    }

    // One other mailbox, in turn.
    MailPlace chosen;
    {
        QMutexLocker locker(&m_lock);
        if (!force && m_lastRotation.isValid() && m_lastRotation.secsTo(now) < kRotationSpacing)
            co_return true;
        m_lastRotation = now;
    }
    QList<MailPlace> candidates;
    for (const MailPlace &place : places) {
        if (!place.inbox() && !resting(place, queue, now))
            candidates << place;
    }
    if (candidates.isEmpty())
        co_return true;
    {
        QMutexLocker locker(&m_lock);
        chosen = candidates.at(qsizetype(m_rotation % candidates.size()));
        ++m_rotation;
    }
    const bool done = co_await checkTop(chosen, queue, now);
    if (done)
        co_return true;
    if (m_parts.mail->busy())
        co_return false;
    noteRestFailure(chosen, queue, now);
    if (failedOnce) {
        m_parts.mail->holdOff(current().addSecs(kBusySeconds));
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> MailLister::listNewMail(MailQueue &queue, QDateTime now, bool force)
{
    bool result = true;
    if (m_parts.storeReady && m_parts.storeReady())
        result = co_await scanLocalMail(queue, now, force);
    if (m_parts.gmail && m_parts.gmail->signedIn())
        co_await m_parts.gmail->lookBack(queue);
    co_return result;
}

// ---- Loading one mail ----

QCoro::Task<std::optional<QString>> MailLister::attachmentText(QString name, QByteArray data)
{
    const QString ext = mailsources::extension(name);
    if (ext == QLatin1String("csv")) {
        std::optional<QString> text = QString::fromUtf8(data);
        co_return text;
    }
    if (!kDocumentKinds.contains(ext) || !m_parts.documentText)
        co_return std::nullopt;
    const QString folder = m_parts.temporaryFolder.isEmpty() ? QDir::tempPath() : m_parts.temporaryFolder;
    const QString path = QDir(folder).filePath(QStringLiteral("mivel-read-")
                                               + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'.'
                                               + ext);
    if (!writePrivateFile(path, data))
        co_return std::nullopt;
    std::optional<QString> text = co_await m_parts.documentText(path);
    QFile::remove(path);
    co_return text;
}

QCoro::Task<std::optional<MailItem>> MailLister::loadItem(QueuedMail mail)
{
    std::optional<MailItem> item;
    if (!mail.header.local()) {
        if (!m_parts.loadGmail)
            co_return std::nullopt;
        item = co_await m_parts.loadGmail(mail.header);
        if (!item)
            co_return std::nullopt;
    } else {
        // Files and other mail-less items carry the number 0: nothing to read.
        const qint64 id = mail.header.local()->id;
        if (!mail.place || id <= 0)
            co_return std::nullopt;
        auto loaded = co_await m_parts.mail->load(id, mailsources::readerKinds(), mailsources::kMaxAttachments, true);
        if (!loaded)
            co_return std::nullopt;
        item = MailItem{};
        item->body = loaded->content;
        for (const mailsources::Attachment &file : loaded->attachments)
            item->files << MailItem::File{file.name, file.data};
    }
    item->header = mail.header;
    item->subject = cleanSubject(mail.header.subject);
    for (const MailItem::File &file : item->files) {
        const std::optional<QString> text = co_await attachmentText(file.name, file.data);
        if (text && !text->isEmpty())
            item->body += QStringLiteral("\n\n[Attached: ") + file.name + QStringLiteral("]\n") + *text;
    }
    co_return item;
}

} // namespace mivel
