#include "money/bills.h"
#include "money/moneytext.h"

#include "mail/senderauth.h"
#include "mail/senderdomain.h"
#include "money/billkeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <unicode/ucurr.h>

#include <memory>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivel {

namespace {

constexpr qint64 kDay = 86'400;
constexpr int kMaxPaidNotes = 200;
constexpr qint64 kNoteLifetime = 120 * kDay;

// Mail providers anyone can send signed mail from: a passing signature from one of these says
// nothing about who wrote the mail, so it never marks a bill paid on its own.
bool sharedMailDomain(const QString &domain)
{
    static const QSet<QString> shared = {
        QStringLiteral("gmail.com"),      QStringLiteral("googlemail.com"), QStringLiteral("outlook.com"),
        QStringLiteral("hotmail.com"),    QStringLiteral("hotmail.it"),     QStringLiteral("hotmail.co.uk"),
        QStringLiteral("live.com"),       QStringLiteral("live.it"),        QStringLiteral("msn.com"),
        QStringLiteral("yahoo.com"),      QStringLiteral("yahoo.it"),       QStringLiteral("yahoo.co.uk"),
        QStringLiteral("ymail.com"),      QStringLiteral("icloud.com"),     QStringLiteral("me.com"),
        QStringLiteral("mac.com"),        QStringLiteral("aol.com"),        QStringLiteral("gmx.com"),
        QStringLiteral("gmx.net"),        QStringLiteral("gmx.de"),         QStringLiteral("web.de"),
        QStringLiteral("proton.me"),      QStringLiteral("protonmail.com"), QStringLiteral("pm.me"),
        QStringLiteral("mail.com"),       QStringLiteral("yandex.ru"),      QStringLiteral("yandex.com"),
        QStringLiteral("zoho.com"),       QStringLiteral("libero.it"),      QStringLiteral("virgilio.it"),
        QStringLiteral("tiscali.it"),     QStringLiteral("fastmail.com"),   QStringLiteral("tutanota.com"),
        QStringLiteral("hey.com"),        QStringLiteral("qq.com"),         QStringLiteral("163.com")};
    return shared.contains(domain);
}

std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

qint64 secondsOr(const std::optional<QDateTime> &date, qint64 fallback)
{
    return date && date->isValid() ? date->toSecsSinceEpoch() : fallback;
}

constexpr qint64 kDistantPast = std::numeric_limits<qint64>::min() / 2;
constexpr qint64 kDistantFuture = std::numeric_limits<qint64>::max() / 2;

QDateTime readingDate(const MailSense::Reading &r)
{
    return r.at && r.at->isValid() ? *r.at : r.read;
}

double tolerance(double amount)
{
    return std::max(std::abs(amount) * 0.01, 0.01);
}

// Writes `data` under `folder/name` without ever replacing a file: a fresh temporary file (0600,
// O_EXCL), flushed, then renamed to the name only when that name is free. A file already there
// with the same bytes is taken as this copy; otherwise " 2", " 3"… is tried.
std::optional<QString> writeCopy(const QString &folder, const QString &name, const QByteArray &data)
{
    const QByteArray dir = QFile::encodeName(folder);
    const QByteArray temp = dir + "/.mivel-mail-copy.XXXXXX"; // the temporary-name form a new start sweeps
    QByteArray tempPath = temp;
    const int fd = mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    fchmod(fd, 0600);
    qsizetype written = 0;
    bool ok = true;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, std::size_t(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        written += n;
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(tempPath.constData());
        return std::nullopt;
    }
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int attempt = 1; attempt <= 50; ++attempt) {
        const QString candidate = attempt == 1 ? name : QStringLiteral("%1 %2%3").arg(base).arg(attempt).arg(suffix);
        const QString path = folder + QLatin1Char('/') + candidate;
        const QByteArray target = QFile::encodeName(path);
        if (::renameat2(AT_FDCWD, tempPath.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return path;
        if (errno != EEXIST)
            break;
        // The same mail read again: its copy is already there.
        struct stat st {};
        if (::lstat(target.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == data.size()) {
            QFile existing(path);
            if (existing.open(QIODevice::ReadOnly) && existing.readAll() == data) {
                ::unlink(tempPath.constData());
                return path;
            }
        }
    }
    ::unlink(tempPath.constData());
    return std::nullopt;
}

// "bills.json" with some bills that don't read (a status the program doesn't know, a missing
// payee): the file is copied aside whole, and the bills that do read are kept, so one bad
// record never empties the list. A file that isn't a JSON object at all is left to the store,
// which sets it aside.
QString salvagedBillsFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path;
    const QByteArray bytes = file.readAll();
    file.close();
    if (json::decode<FoundKept<Bill>>(bytes))
        return path;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return path;
    const QJsonObject object = document.object();
    FoundKept<Bill> kept;
    auto readBills = [&object](const char *key, std::vector<Bill> &into) {
        for (const QJsonValue &value : object.value(QLatin1String(key)).toArray())
            if (auto bill = json::Codec<Bill>::decode(value, json::Options{}))
                into.push_back(std::move(*bill));
    };
    readBills("list", kept.list);
    readBills("maybes", kept.maybes);
    for (const QJsonValue &value : object.value(QStringLiteral("dismissed")).toArray())
        if (value.isString())
            kept.dismissed.append(value.toString());
    const QString aside = setAsideName(path, QLatin1String(kUnreadableTag), QDateTime::currentDateTimeUtc());
    if (QFile::exists(aside) || !QFile::copy(path, aside))
        return path; // the store sets the whole file aside instead
    QFile::setPermissions(aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (const auto encoded = json::encode(kept))
        writeFileAtomically(path, *encoded, FileMode::OwnerOnly);
    return path;
}

} // namespace

QStringList billNoticeKeys(const QString &billKey)
{
    return {QStringLiteral("bill.new|") + billKey, QStringLiteral("bill.1|") + billKey,
            QStringLiteral("bill.3|") + billKey, QStringLiteral("bill.late|") + billKey,
            QStringLiteral("bill.high|") + billKey};
}

quint64 fnv1a(const QString &text, quint64 basis)
{
    quint64 h = basis;
    for (const char byte : text.toUtf8()) {
        h ^= quint8(byte);
        h *= 0x100000001b3ULL;
    }
    return h;
}

QString mailCopyName(const QDateTime &received, const QString &messageKey, const QString &attachment)
{
    QString clean;
    for (const QChar c : attachment) {
        if (c == QLatin1Char('/') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            clean.append(QLatin1Char('-'));
        else
            clean.append(c);
    }
    while (clean.startsWith(QLatin1Char('.')))
        clean.remove(0, 1);
    if (clean.trimmed().isEmpty())
        clean = QStringLiteral("bill.pdf");
    const QString head = received.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("-bill-")
        + QString::number(fnv1a(messageKey) % 1'000'000) + QLatin1Char('-');
    // At most 255 bytes, cutting the name before its extension at a character boundary.
    const QFileInfo info(clean);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString stem = suffix.isEmpty() ? clean : clean.left(clean.size() - suffix.size());
    while (!stem.isEmpty() && (head + stem + suffix).toUtf8().size() > 255) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    QString name = head + stem + suffix;
    while (name.toUtf8().size() > 255)
        name.chop(1);
    return name;
}

std::optional<double> wholeCents(std::optional<double> amount)
{
    if (!amount || !std::isfinite(*amount))
        return std::nullopt;
    // A number near the top of the range overflows when scaled to cents: none rather than inf.
    const double cents = std::round(*amount * 100.0) / 100.0;
    if (!std::isfinite(cents))
        return std::nullopt;
    return cents;
}

QString billCurrencyCode(const QString &text, const QString &fallback)
{
    const QString t = text.trimmed().toUpper();
    if (auto sign = currencyOfSign(t))
        return *sign;
    if (t.size() == 3 && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }))
        return t;
    return fallback;
}

bool isCurrencyCode(const QString &code)
{
    if (code.size() != 3 || !std::all_of(code.begin(), code.end(), [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }))
        return false;
    const std::u16string text = code.toStdU16String();
    UErrorCode status = U_ZERO_ERROR;
    // Known to ICU's table of ISO 4217 currencies, current or withdrawn.
    const UBool available =
        ucurr_isAvailable(reinterpret_cast<const UChar *>(text.c_str()), U_DATE_MIN, U_DATE_MAX, &status);
    return U_SUCCESS(status) && available;
}

Bills::Bills(const QString &folder, Clock clock)
    : m_folder(folder)
    , m_clock(std::move(clock))
    , m_list(folder.isEmpty() ? std::optional<QString>()
                              : std::optional<QString>(salvagedBillsFile(folder + QStringLiteral("/bills.json"))))
    , m_notes(folder.isEmpty() ? std::optional<QString>()
                               : std::optional<QString>(folder + QStringLiteral("/bills-paid-notes.json")),
              std::vector<PaidNote>{})
{
}

QString Bills::mailFilesFolder() const
{
    return m_folder.isEmpty() ? QString() : m_folder + QStringLiteral("/mail-files");
}

void Bills::setNoticeWithdrawal(std::function<void(const QStringList &)> withdraw)
{
    m_withdraw = std::move(withdraw);
}

QDateTime Bills::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

std::vector<Bill> Bills::listed() const
{
    return m_list.store().read([](const FoundKept<Bill> &k) { return k.list; });
}

std::vector<Bill> Bills::maybes() const
{
    return m_list.store().read([](const FoundKept<Bill> &k) { return k.maybes; });
}

QList<MailSense::OpenBill> Bills::openBills() const
{
    QList<MailSense::OpenBill> open;
    for (const Bill &b : listed())
        open.append({b.id, b.payee, b.amount, b.currency, b.due, b.issued, b.usableRef(), b.isPaid()});
    return open;
}

std::vector<Bill> Bills::dueSoon(int days, const QDateTime &now) const
{
    const QDateTime local = now.toLocalTime();
    // Compared as instants, worked out once: a local time converts through the time zone on
    // every comparison. Only the bills in the window are copied.
    const qint64 start = local.date().startOfDay(local.timeZone()).toMSecsSinceEpoch();
    const qint64 horizon = now.toMSecsSinceEpoch() + qint64(days) * kDay * 1000;
    std::vector<Bill> soon = m_list.store().read([&](const FoundKept<Bill> &k) {
        std::vector<Bill> found;
        for (const Bill &b : k.list) {
            if (b.isPaid() || !b.due)
                continue;
            const qint64 due = b.due->toMSecsSinceEpoch();
            if (due >= start && due <= horizon)
                found.push_back(b);
        }
        return found;
    });
    sortByDue(soon);
    return soon;
}

BillReading Bills::read(const MailSense::Reading &reading, const QString &sender, const QDateTime &received)
{
    const std::optional<QString> payee = nonEmpty(reading.payee);
    std::optional<Brand> brand = Brand::match(payee ? *payee : sender);
    if (!brand && payee)
        brand = Brand::match(sender);
    const QString name = brand ? brand->name : payee ? payee->trimmed() : senderName(sender);
    if (name.isEmpty())
        return {};
    const std::optional<double> amount = wholeCents(reading.amount);
    if (reading.kind == QLatin1String("payment"))
        return {BillReading::Paid{name, amount, nonEmpty(reading.invoice), received}};
    if (reading.kind != QLatin1String("bill"))
        return {};
    const std::optional<QDateTime> due = parseDay(reading.due);
    if (!amount && !due)
        return {};
    Bill bill;
    bill.id = QUuid::createUuid();
    bill.payee = name;
    if (brand)
        bill.brand = brand->id;
    bill.amount = amount;
    if (amount)
        bill.currency = nonEmpty(reading.currency);
    bill.due = due;
    bill.issued = received;
    bill.ref = nonEmpty(reading.invoice);
    bill.status = Bill::Status::Due;
    bill.source = QStringLiteral("mail");
    if (reading.autopay == true)
        bill.autopay = true;
    const QString who = senderName(sender).isEmpty() ? name : senderName(sender);
    const QString evidence = who + QStringLiteral(", ") + mediumDateText(received)
        + QStringLiteral(" — ") + reading.summary;
    bill.evidence = evidence;
    const double score = reading.certainty == QStringLiteral("unsure") ? 0.6 : 0.8;
    return {Finding<Bill>{std::move(bill), score, evidence}};
}

FoundList<Bill>::AddResult Bills::addFindings(std::vector<Finding<Bill>> findings)
{
    std::vector<Finding<Bill>> combined;
    for (Finding<Bill> &f : findings) {
        auto same = std::find_if(combined.begin(), combined.end(),
                                 [&](const Finding<Bill> &e) { return Bill::sameBill(e.item, f.item); });
        if (same == combined.end()) {
            combined.push_back(std::move(f));
            continue;
        }
        const bool earlierPrimary = same->item.usableRef() || !f.item.usableRef();
        Finding<Bill> primary = earlierPrimary ? *same : f;
        const Finding<Bill> &secondary = earlierPrimary ? f : *same;
        primary.item = primary.item.merged(secondary.item);
        primary.score = std::min(1.0, std::max(same->score, f.score) + 0.05);
        *same = std::move(primary);
    }
    std::vector<Bill> stored = listed();
    const std::vector<Bill> waiting = maybes();
    stored.insert(stored.end(), waiting.begin(), waiting.end());
    for (Finding<Bill> &g : combined) {
        auto s = std::find_if(stored.begin(), stored.end(), [&](const Bill &b) { return Bill::sameBill(b, g.item); });
        if (s != stored.end())
            g.item = s->merged(g.item);
    }
    FoundList<Bill>::AddResult result = m_list.add(combined, FoundList<Bill>::kMaxNewMaybes);
    retryPaidNotes(now());
    return result;
}

std::optional<QString> Bills::saveMailCopy(const MailItem &item)
{
    if (m_folder.isEmpty())
        return std::nullopt;
    for (const MailItem::File &file : item.files) {
        if (QFileInfo(file.name).suffix().toLower() != QLatin1String("pdf"))
            continue;
        const QString folder = mailFilesFolder();
        if (!QDir().mkpath(folder))
            return std::nullopt;
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return writeCopy(folder, mailCopyName(item.header.received, item.header.messageKey(), file.name), file.data);
    }
    return std::nullopt;
}

int Bills::fromMail(const MailItem &item, const QDateTime &now, std::vector<Bill> *added)
{
    Q_UNUSED(now);
    if (!item.sense)
        return 0;
    const std::optional<QString> forwarded = nonEmpty(item.forwardedFrom);
    const QString sender = forwarded ? *forwarded : item.header.sender;
    const BillReading r = read(*item.sense, sender, item.header.received);
    if (const BillReading::Paid *paid = r.paid()) {
        // The signature check vouches for the mail's own sender only, never for a forwarded one.
        std::optional<QString> verified = nonEmpty(item.sense->verifiedFrom);
        if (forwarded || !sameSenderDomain(verified, item.header.sender))
            verified.reset();
        PaidNote note{paid->payee, paid->amount, paid->ref, paid->on, nonEmpty(senderDomain(sender)), verified};
        if (!applyPaidNote(note)) {
            m_notes.modify([&note](std::vector<PaidNote> &notes) {
                notes.push_back(note);
                if (notes.size() > std::size_t(kMaxPaidNotes))
                    notes.erase(notes.begin(), notes.end() - kMaxPaidNotes);
            });
            m_notes.save();
        }
        return 0;
    }
    const Finding<Bill> *found = r.bill();
    if (!found)
        return 0;
    Finding<Bill> finding = *found;
    finding.item.file = saveMailCopy(item);
    // Such a bill from a forwarded mail is only ever hinted paid by mail, never marked.
    finding.item.sender = vouchingSender(sender, forwarded.has_value());
    const FoundList<Bill>::AddResult result = addFindings({finding});
    if (added)
        *added = result.added;
    return int(result.added.size() + result.maybes.size());
}

std::optional<QString> Bills::vouchingSender(const QString &sender, bool forwarded)
{
    if (forwarded)
        return std::nullopt;
    return nonEmpty(senderDomain(sender));
}

QString Bills::paidHint(const std::optional<QString> &from)
{
    if (!from || from->isEmpty())
        return QStringLiteral("An email says this is paid.");
    return QStringLiteral("An email from ") + *from + QStringLiteral(" says this is paid.");
}

bool Bills::changeListed(const QUuid &id, const std::function<void(Bill &)> &change)
{
    const bool found = m_list.store().modify([&](FoundKept<Bill> &kept) {
        auto b = std::find_if(kept.list.begin(), kept.list.end(), [&id](const Bill &x) { return x.id == id; });
        if (b == kept.list.end())
            return false;
        change(*b);
        return true;
    });
    m_list.store().save();
    return found;
}

void Bills::withdrawNotices(const QStringList &billKeys)
{
    if (!m_withdraw)
        return;
    QStringList keys;
    for (const QString &key : billKeys)
        if (!key.isEmpty())
            keys += billNoticeKeys(key);
    if (!keys.isEmpty())
        m_withdraw(keys);
}

bool Bills::settleOrHint(const Bill &bill, const QDateTime &on, const std::optional<QString> &from,
                         const std::optional<QString> &verifiedFrom)
{
    const bool trusted = sameSenderDomain(verifiedFrom, bill.sender) && !sharedMailDomain(senderDomain(*verifiedFrom));
    if (trusted) {
        changeListed(bill.id, [&on](Bill &b) {
            b.status = Bill::Status::Paid;
            b.paidOn = on;
        });
        withdrawNotices({bill.key()});
        return true;
    }
    const QString hint = paidHint(from);
    changeListed(bill.id, [&hint](Bill &b) { b.paidHint = hint; });
    return false;
}

bool Bills::applyPaidNote(const PaidNote &note)
{
    const QString p = payeeIdentity(note.payee);
    const std::optional<QString> noteRef = nonEmpty(note.ref);
    const qint64 latestIssue = note.on.toSecsSinceEpoch() + kDay;
    std::vector<Bill> kept;
    for (const Bill &b : listed()) {
        if (b.isPaid() || b.payeeIdentity() != p || secondsOr(b.issued, kDistantPast) > latestIssue)
            continue;
        const std::optional<QString> billRef = b.usableRef();
        if (noteRef && billRef) {
            if (noteRef->toLower() == billRef->toLower())
                kept.push_back(b);
        } else if (note.amount && b.amount && std::abs(*note.amount - *b.amount) <= tolerance(*b.amount) + 1e-9) {
            kept.push_back(b);
        }
    }
    if (kept.empty())
        return false;
    sortByDue(kept);
    settleOrHint(kept.front(), note.on, note.from, note.verifiedFrom);
    return true;
}

void Bills::retryPaidNotes(const QDateTime &now)
{
    const std::vector<PaidNote> notes = m_notes.value();
    if (notes.empty())
        return;
    std::vector<PaidNote> dropped;
    for (const PaidNote &note : notes) {
        if (note.on.secsTo(now) >= kNoteLifetime || applyPaidNote(note))
            dropped.push_back(note);
    }
    m_notes.modify([&dropped](std::vector<PaidNote> &stored) {
        for (const PaidNote &gone : dropped)
            if (auto at = std::find(stored.begin(), stored.end(), gone); at != stored.end())
                stored.erase(at);
    });
    m_notes.save();
}

int Bills::apply(std::vector<MailSense::Reading> readings)
{
    std::stable_sort(readings.begin(), readings.end(), [](const MailSense::Reading &a, const MailSense::Reading &b) {
        return readingDate(a) < readingDate(b);
    });
    QSet<QUuid> hinted;
    int count = 0;
    auto settle = [&](const Bill &bill, const QDateTime &date, const MailSense::Reading &r) {
        // A signature vouches for the mail's own sender: a reading whose sender is another
        // domain than the one vouched for is not trusted.
        std::optional<QString> verified = r.verifiedFrom;
        if (nonEmpty(r.from) && !sameSenderDomain(verified, r.from))
            verified.reset();
        if (settleOrHint(bill, date, r.from, verified))
            ++count;
        else
            hinted.insert(bill.id);
    };
    for (const MailSense::Reading &r : readings) {
        const QDateTime date = readingDate(r);
        const qint64 latestIssue = date.toSecsSinceEpoch() + kDay;
        if (r.paysBill) {
            const QUuid linked = QUuid::fromString(*r.paysBill);
            if (!linked.isNull()) {
                const std::vector<Bill> list = listed();
                auto b = std::find_if(list.begin(), list.end(),
                                      [&](const Bill &x) { return x.id == linked && !x.isPaid(); });
                if (b != list.end()) {
                    if (secondsOr(b->issued, kDistantPast) <= latestIssue)
                        settle(*b, date, r);
                    continue;
                }
            }
        }
        if ((r.kind == QLatin1String("payment") || r.kind == QLatin1String("receipt")) && r.amount
            && std::isfinite(*r.amount) && nonEmpty(r.payee)) {
            const QString p = payeeIdentity(*r.payee);
            const std::optional<QString> invoice = nonEmpty(r.invoice);
            for (const Bill &b : listed()) {
                if (b.isPaid() || b.payeeIdentity() != p)
                    continue;
                const std::optional<QString> ref = b.usableRef();
                const bool fits = (invoice && ref && invoice->toLower() == ref->toLower())
                    || (b.amount && std::abs(*b.amount - *r.amount) < 0.005);
                if (!fits)
                    continue;
                const std::optional<QDateTime> when = b.due ? b.due : b.issued;
                if (!when || std::abs(when->secsTo(date)) >= 30 * kDay)
                    continue;
                if (secondsOr(b.issued, kDistantPast) > latestIssue)
                    continue;
                settle(b, date, r);
                break;
            }
        }
    }
    if (!readings.empty()) {
        const qint64 earliest = readingDate(readings.front()).toSecsSinceEpoch();
        bool cleared = false;
        for (const Bill &b : listed()) {
            if (b.isPaid() || !b.paidHint || hinted.contains(b.id))
                continue;
            if (secondsOr(b.issued, kDistantPast) > earliest + kDay) {
                m_list.store().modify([&b](FoundKept<Bill> &kept) {
                    for (Bill &x : kept.list)
                        if (x.id == b.id) {
                            x.paidHint.reset();
                            break;
                        }
                });
                cleared = true;
            }
        }
        if (cleared)
            m_list.store().save();
    }
    return count;
}

std::expected<void, QString> Bills::markPaid(const Bill &bill, const QDateTime &on)
{
    QString storedKey;
    std::optional<Bill> before;
    m_list.store().modify([&](FoundKept<Bill> &kept) {
        for (Bill &b : kept.list)
            if (b.id == bill.id) {
                before = b;
                b.status = Bill::Status::Paid;
                b.paidOn = on;
                storedKey = b.key();
                return;
            }
    });
    if (const auto saved = m_list.store().save(); !saved) {
        // What the file doesn't hold isn't shown either: the bill stays as it was, and the
        // caller says why.
        if (before)
            m_list.store().modify([&](FoundKept<Bill> &kept) {
                for (Bill &b : kept.list)
                    if (b.id == bill.id && b.status == Bill::Status::Paid && b.paidOn == on) {
                        b = *before;
                        return;
                    }
            });
        return std::unexpected(QStringLiteral("Couldn't save your bills, so %1 isn't marked paid: %2").arg(bill.payee, saved.error()));
    }
    QStringList keys{bill.key()};
    if (!storedKey.isEmpty() && storedKey != keys.front())
        keys.append(storedKey);
    withdrawNotices(keys);
    return {};
}

std::expected<BillPaidChange, QString> Bills::markPaid(const QUuid &id, const QDateTime &on)
{
    enum class Found { Gone, Paid, Marked };
    BillPaidChange change;
    const Found found = m_list.store().modify([&](FoundKept<Bill> &kept) {
        for (Bill &b : kept.list)
            if (b.id == id) {
                if (b.isPaid()) {
                    change.before = b;
                    return Found::Paid;
                }
                change.before = b;
                b.status = Bill::Status::Paid;
                b.paidOn = on;
                change.after = b;
                return Found::Marked;
            }
        return Found::Gone;
    });
    if (found == Found::Gone)
        return std::unexpected(QStringLiteral("That bill isn't in your bills any more."));
    if (found == Found::Paid)
        return std::unexpected(QStringLiteral("%1 is already marked paid.").arg(change.before.payee));
    if (const auto saved = m_list.store().save(); !saved) {
        // The file still says open, and so does the list (unless something changed it meanwhile).
        m_list.store().modify([&](FoundKept<Bill> &kept) {
            for (Bill &b : kept.list)
                if (b.id == id && b == change.after) {
                    b = change.before;
                    return;
                }
        });
        return std::unexpected(
            QStringLiteral("Couldn't save your bills, so %1 isn't marked paid: %2").arg(change.before.payee, saved.error()));
    }
    withdrawNotices({change.after.key()});
    return change;
}

std::expected<void, QString> Bills::undoPaid(const BillPaidChange &change)
{
    enum class Found { Gone, Changed, Restored };
    const QUuid id = change.after.id;
    const Found found = m_list.store().modify([&](FoundKept<Bill> &kept) {
        for (Bill &b : kept.list)
            if (b.id == id) {
                if (!(b == change.after))
                    return Found::Changed;
                b = change.before;
                return Found::Restored;
            }
        return Found::Gone;
    });
    const QString payee = change.before.payee;
    if (found == Found::Gone)
        return std::unexpected(QStringLiteral("That bill isn't in your bills any more."));
    if (found == Found::Changed)
        return std::unexpected(QStringLiteral("%1 has changed since it was marked paid, so it's left as it is.").arg(payee));
    if (const auto saved = m_list.store().save(); !saved) {
        m_list.store().modify([&](FoundKept<Bill> &kept) {
            for (Bill &b : kept.list)
                if (b.id == id && b == change.before) {
                    b = change.after;
                    return;
                }
        });
        return std::unexpected(QStringLiteral("Couldn't save your bills, so %1 is still marked paid: %2").arg(payee, saved.error()));
    }
    return {};
}

bool Bills::matchesMerchant(const BillExpense &expense, const Bill &bill)
{
    if (bill.brand)
        if (const std::optional<Brand> b = Brand::match(expense.merchant); b && b->id == *bill.brand)
            return true;
    QStringList payeeWords = merchantKey(bill.payee).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    payeeWords.removeIf([](const QString &w) { return !longWords(w); });
    const QStringList merchantWords = merchantKey(expense.merchant).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &w : payeeWords)
        if (merchantWords.contains(w))
            return true;
    if (const std::optional<QString> ref = bill.usableRef()) {
        QString refDigits, lineDigits;
        for (const QChar c : *ref)
            if (c.isDigit())
                refDigits.append(c);
        for (const QChar c : expense.merchant)
            if (c.isDigit())
                lineDigits.append(c);
        if (refDigits.size() >= 5 && lineDigits.contains(refDigits))
            return true;
    }
    return false;
}

std::vector<std::pair<QUuid, BillExpense>> Bills::matchExpenses(const std::vector<Bill> &bills,
                                                               const std::vector<BillExpense> &expenses,
                                                               const QString &homeCurrency)
{
    QSet<QUuid> used;
    for (const Bill &b : bills)
        if (b.paidWith)
            used.insert(*b.paidWith);
    std::vector<Bill> open;
    for (const Bill &b : bills)
        if (!b.isPaid() && b.amount && std::isfinite(*b.amount))
            open.push_back(b);
    std::stable_sort(open.begin(), open.end(), &Bill::dateOrder);

    // What every comparison reads of an expense, worked out once per call: only outgoing
    // payments that are not copies of mails, orders or bookings can prove a bill.
    struct Candidate {
        const BillExpense *expense;
        qint64 at;
        double size;
        std::optional<QString> code; // worked out on first use
    };
    std::vector<Candidate> candidates;
    candidates.reserve(expenses.size());
    for (const BillExpense &e : expenses) {
        if (!(e.amount < 0) || !std::isfinite(e.amount) || !e.date.isValid())
            continue;
        if (e.ref
            && (e.ref->startsWith(QLatin1String("mail:")) || e.ref->startsWith(QLatin1String("order:"))
                || e.ref->startsWith(QLatin1String("booking:"))))
            continue;
        candidates.push_back({&e, e.date.toSecsSinceEpoch(), std::abs(e.amount), std::nullopt});
    }

    std::vector<std::pair<QUuid, BillExpense>> pairs;
    for (const Bill &b : open) {
        const qint64 start = (b.issued ? b.issued->toSecsSinceEpoch()
                              : b.due  ? b.due->toSecsSinceEpoch() - 30 * kDay
                                       : kDistantPast)
            - 3 * kDay;
        const qint64 end = (b.due      ? b.due->toSecsSinceEpoch()
                            : b.issued ? b.issued->toSecsSinceEpoch() + 30 * kDay
                                       : kDistantFuture)
            + 10 * kDay;
        const qint64 dueAt = b.due ? b.due->toSecsSinceEpoch() : 0;
        const double size = std::abs(*b.amount);
        const double tol = tolerance(*b.amount);
        const std::optional<QString> billCode =
            b.currency ? std::optional<QString>(billCurrencyCode(*b.currency, *b.currency)) : std::nullopt;
        const Candidate *chosen = nullptr;
        qint64 best = 0;
        for (Candidate &c : candidates) {
            if (c.at < start || c.at > end || std::abs(c.size - size) > tol + 1e-9 || used.contains(c.expense->id))
                continue;
            if (billCode) {
                if (!c.code)
                    c.code = billCurrencyCode(c.expense->currency, homeCurrency);
                if (*c.code != *billCode)
                    continue;
            }
            if (!matchesMerchant(*c.expense, b))
                continue;
            const qint64 distance = b.due ? std::abs(c.at - dueAt) : 0;
            if (!chosen || (b.due && distance < best)) {
                chosen = &c;
                best = distance;
            }
            if (!b.due)
                break;
        }
        if (chosen) {
            used.insert(chosen->expense->id);
            pairs.emplace_back(b.id, *chosen->expense);
        }
    }
    return pairs;
}

int Bills::settleFromSpending(const std::vector<BillExpense> &expenses, const QString &homeCurrency)
{
    const std::vector<std::pair<QUuid, BillExpense>> matches = matchExpenses(listed(), expenses, homeCurrency);
    QSet<QUuid> ids;
    for (const auto &[id, expense] : matches) {
        changeListed(id, [&expense](Bill &b) {
            b.status = Bill::Status::Paid;
            b.paidOn = expense.date;
            b.paidWith = expense.id;
        });
        ids.insert(id);
    }
    QStringList keys;
    for (const Bill &b : listed())
        if (ids.contains(b.id))
            keys.append(b.key());
    withdrawNotices(keys);
    return int(matches.size());
}

std::expected<Bill, QString> Bills::upsert(Bill bill)
{
    const QString key = bill.key();
    std::optional<Bill> before;
    Bill stored = m_list.store().modify([&](FoundKept<Bill> &kept) {
        auto same = std::find_if(kept.list.begin(), kept.list.end(),
                                 [&](const Bill &b) { return b.id == bill.id || b.key() == key; });
        if (same == kept.list.end()) {
            kept.list.push_back(bill);
            return bill;
        }
        before = *same;
        Bill replacing = bill;
        replacing.id = same->id;
        // The user telling about a bill again changes what they said, not what is known of it:
        // its saved copy, evidence and sender stay, and a paid bill stays paid.
        if (!replacing.file)
            replacing.file = same->file;
        if (!replacing.evidence)
            replacing.evidence = same->evidence;
        if (!replacing.sender)
            replacing.sender = same->sender;
        if (!replacing.ref)
            replacing.ref = same->ref;
        if (same->isPaid()) {
            replacing.status = same->status;
            replacing.paidOn = same->paidOn;
            replacing.paidWith = same->paidWith;
        }
        *same = replacing;
        return replacing;
    });
    if (const auto saved = m_list.store().save(); !saved) {
        // What the file doesn't hold isn't shown either: the list goes back to what is stored.
        m_list.store().modify([&](FoundKept<Bill> &kept) {
            const auto at = std::find_if(kept.list.begin(), kept.list.end(), [&](const Bill &b) { return b == stored; });
            if (at == kept.list.end())
                return;
            if (before)
                *at = *before;
            else
                kept.list.erase(at);
        });
        return std::unexpected(QStringLiteral("Couldn't save your bills, so %1 isn't saved: %2").arg(bill.payee, saved.error()));
    }
    return stored;
}

} // namespace mivel
