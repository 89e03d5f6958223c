#include "paperwork/vault.h"

#include "mail/attachmentfiling.h"
#include "money/billkeys.h"
#include "money/moneysummary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mivel {

namespace {

constexpr double kMostAmount = 1e12;

QString capitalisedWords(const QString &text)
{
    QStringList words = text.split(QLatin1Char(' '));
    for (QString &w : words)
        if (!w.isEmpty())
            w = w.left(1).toUpper() + w.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

QString trimBlanks(const QString &text)
{
    qsizetype start = 0, end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString joined(const std::optional<QStringList> &list)
{
    return list ? list->join(QLatin1Char(' ')) : QString();
}

QString haystackOf(const VaultEntry &e)
{
    // Each part folded on its own: a plain-ASCII text (most receipt texts) takes the quick road
    // even when the shop's name has an accent. Words never span the blank between parts.
    QStringList parts;
    for (const QString &part : {e.merchant, e.title, joined(e.items), e.text.value_or(QString()), joined(e.tags)})
        parts << vaultFold(part);
    return parts.join(QLatin1Char(' '));
}

// The ISO code a currency text stands for in the region: a known code or symbol, else the text
// itself when it has the shape of a code, else the home currency.
QString codeOf(const QString &currency, const QString &region, const std::optional<QString> &home)
{
    if (const std::optional<QString> code = currencyCode(currency, region))
        return *code;
    const QString trimmed = currency.trimmed();
    if (trimmed.size() == 3)
        return trimmed.toUpper();
    return regionCurrency(region, home);
}

QString canonicalFolder(const QString &path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QString() : real;
}

} // namespace

QString vaultFold(const QString &text)
{
    // foldText's rule, made cheap for long receipt texts: plain ASCII is only lower-cased; the
    // rest is decomposed once and rebuilt in one pass, without a string per character.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    QString folded;
    if (ascii) {
        folded = text;
        for (QChar &c : folded)
            if (c.unicode() >= u'A' && c.unicode() <= u'Z')
                c = QChar(char16_t(c.unicode() + 32));
    } else {
        const QString decomposed = text.normalized(QString::NormalizationForm_D);
        folded.reserve(decomposed.size());
        for (qsizetype i = 0; i < decomposed.size(); ++i) {
            const QChar c = decomposed[i];
            if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate()) {
                const char32_t code = QChar::surrogateToUcs4(c, decomposed[i + 1]);
                if (QChar::category(code) != QChar::Mark_NonSpacing) {
                    folded.append(c);
                    folded.append(decomposed[i + 1]);
                }
                ++i;
                continue;
            }
            if (c.category() == QChar::Mark_NonSpacing)
                continue;
            if (c.unicode() == 0x00A0 || c.unicode() == 0x202F)
                folded.append(u' ');
            else if (c.unicode() == 0x2019)
                folded.append(u'\'');
            else
                folded.append(c);
        }
        folded = folded.normalized(QString::NormalizationForm_C).toCaseFolded().toLower();
    }
    return trimBlanks(folded);
}

QString vaultText(const QString &text)
{
    return text.left(Vault::kTextLimit);
}

std::optional<double> vaultAmount(const std::optional<double> &amount)
{
    if (!amount || !std::isfinite(*amount) || std::fabs(*amount) > kMostAmount)
        return std::nullopt;
    return roundedToCents(*amount);
}

// ---- the entry ---------------------------------------------------------------------------

QString VaultEntry::key() const
{
    const QString day = date ? QString::number(date->toSecsSinceEpoch() / 86400) : QStringLiteral("\u2014");
    QString price = QStringLiteral("\u2014");
    if (amount && std::isfinite(*amount) && std::fabs(*amount) <= kMostAmount)
        price = QString::number(std::llround(*amount * 100.0));
    else if (file && !file->isEmpty())
        price = QFileInfo(*file).fileName();
    return payeeKey(merchant) + u'|' + day + u'|' + price;
}

VaultEntry VaultEntry::merged(const VaultEntry &other) const
{
    VaultEntry m = *this;
    if (!m.file)
        m.file = other.file;
    if (!m.text)
        m.text = other.text;
    if (!m.items)
        m.items = other.items;
    if (!m.warrantyUntil) {
        m.warrantyUntil = other.warrantyUntil;
        m.warrantyEstimated = other.warrantyEstimated;
    } else if (m.warrantyEstimated.value_or(false) && !other.warrantyEstimated.value_or(false) && other.warrantyUntil) {
        // A date written on the paper replaces one estimated from the purchase.
        m.warrantyUntil = other.warrantyUntil;
        m.warrantyEstimated = other.warrantyEstimated;
    }
    QStringList tags = m.tags.value_or(QStringList());
    for (const QString &t : other.tags.value_or(QStringList()))
        if (!tags.contains(t))
            tags << t;
    tags.removeDuplicates();
    std::sort(tags.begin(), tags.end());
    m.tags = tags;
    if (!m.expenseID)
        m.expenseID = other.expenseID;
    return m;
}

QString VaultEntry::titleWithItems(const QString &text, const QStringList &items)
{
    if (items.isEmpty())
        return text;
    if (items.size() >= 3)
        return text + QStringLiteral(" \u00B7 %1 items").arg(items.size());
    QString item = items.first();
    if (item == item.toUpper()) {
        static const QRegularExpression vat(QStringLiteral(R"(\s+(?:4|5|7|10|16|19|20|21|22)\s*%?$)"));
        item.remove(vat);
    }
    item = trimBlanks(item);
    if (item.isEmpty())
        return text;
    return text + QStringLiteral(" \u00B7 ") + capitalisedWords(item);
}

bool VaultEntry::isNewer(const VaultEntry &a, const VaultEntry &b)
{
    const qint64 past = std::numeric_limits<qint64>::min();
    const qint64 da = a.date ? a.date->toMSecsSinceEpoch() : past;
    const qint64 db = b.date ? b.date->toMSecsSinceEpoch() : past;
    return da > db;
}

QString VaultEntry::kindRaw(Kind kind)
{
    for (const auto &[k, name] : json::EnumNames<Kind>::values)
        if (k == kind)
            return QString::fromLatin1(name);
    return QStringLiteral("receipt");
}

QString VaultEntry::kindSymbol(Kind kind)
{
    switch (kind) {
    case Kind::Receipt: return QStringLiteral("receipt");
    case Kind::Invoice: return QStringLiteral("doc.text");
    case Kind::Warranty: return QStringLiteral("checkmark.shield");
    case Kind::Manual: return QStringLiteral("book.closed");
    case Kind::Document: return QStringLiteral("doc");
    }
    return QStringLiteral("doc");
}

bool VaultEntry::isMedical() const
{
    if (!tags)
        return false;
    return std::any_of(tags->begin(), tags->end(), [](const QString &t) {
        return t.compare(QLatin1String("medical"), Qt::CaseInsensitive) == 0
               || t.compare(QLatin1String("possiblyMedical"), Qt::CaseInsensitive) == 0;
    });
}

// ---- the vault ---------------------------------------------------------------------------

struct Vault::Haystacks {
    quint64 generation = 0;
    std::vector<VaultEntry> newest;
    std::vector<QString> folded;
};

Vault::Vault(const QString &folder, VaultLedger ledger)
    : m_folder(folder)
    , m_ledger(std::move(ledger))
    , m_list(folder.isEmpty() ? std::nullopt : std::optional<QString>(folder + QStringLiteral("/vault.json")))
{
    m_list.store().setOnChange([this] { bump(); });
    if (!folder.isEmpty())
        sweepInterruptedSavesIn(folder + QStringLiteral("/vault"), QString());
}

Vault::~Vault()
{
    m_list.store().setOnChange({});
}

void Vault::bump()
{
    ++m_generation;
}

std::vector<VaultEntry> Vault::kept() const
{
    return m_list.store().read([](const FoundKept<VaultEntry> &k) { return k.list; });
}

std::vector<VaultEntry> Vault::keptNewestFirst() const
{
    std::vector<VaultEntry> list = kept();
    std::stable_sort(list.begin(), list.end(), &VaultEntry::isNewer);
    return list;
}

std::optional<QString> Vault::storeFile(const QByteArray &data, const QString &name, const std::optional<QDateTime> &date)
{
    if (m_folder.isEmpty())
        return std::nullopt;
    const QString folder = m_folder + QStringLiteral("/vault");
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (!QFileInfo(folder).isDir()) {
        QDir().mkpath(m_folder);
        QDir().mkdir(folder, ownerOnly);
    }
    if (QFileInfo(folder).isSymLink() || !QFileInfo(folder).isDir())
        return std::nullopt;
    const QString day = date.value_or(QDateTime::currentDateTimeUtc()).toUTC().date().toString(Qt::ISODate);
    QString own = name;
    own.replace(u'/', u'-').replace(u':', u'-');
    own.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")));
    while (own.startsWith(u'.'))
        own.remove(0, 1);
    if (own.isEmpty())
        own = QStringLiteral("receipt");
    // A name too long for the file system keeps its end (the extension).
    while (own.toUtf8().size() > 200)
        own.remove(0, 1);
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = folder + u'/' + day + u' ' + (n == 1 ? QString() : QString::number(n) + u' ') + own;
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
            continue;
        // Written to a fresh temporary file and renamed without replacing: a name taken
        // meanwhile by another copy makes the rename fail, and the next name is tried.
        if (AttachmentFiler::writeNewFile(candidate, data))
            return candidate;
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return std::nullopt;
    }
    return std::nullopt;
}

FoundList<VaultEntry>::AddResult Vault::addFindings(const std::vector<Finding<VaultEntry>> &findings)
{
    FoundList<VaultEntry>::AddResult result = m_list.add(findings, FoundList<VaultEntry>::kMaxNewMaybes);
    bump();
    if (!result.added.empty() || !result.changed.empty() || !result.maybes.empty())
        linkToLedger();
    return result;
}

int Vault::linkToLedger()
{
    if (!m_ledger.expenses)
        return 0;
    QList<Expense> expenses = m_ledger.expenses();
    std::stable_sort(expenses.begin(), expenses.end(), [](const Expense &a, const Expense &b) { return a.date > b.date; });
    const auto [region, currency] = m_ledger.region ? m_ledger.region() : std::pair<QString, std::optional<QString>>{};
    return linkToExpenses(expenses, region, currency);
}

int Vault::linkToExpenses(const QList<Expense> &expenses, const QString &region, const std::optional<QString> &homeCurrency)
{
    // One run at a time: two runs on two threads would both see an expense free and tie it twice.
    QMutexLocker running(&m_linking);
    const std::vector<VaultEntry> entries = kept();
    if (entries.empty())
        return 0;
    QSet<QUuid> used;
    for (const VaultEntry &e : entries)
        if (e.expenseID)
            used.insert(*e.expenseID);

    std::vector<QString> codes(std::size_t(expenses.size()));
    std::vector<bool> coded(std::size_t(expenses.size()), false);
    std::vector<std::pair<QUuid, QUuid>> links; // entry id, expense id
    for (const VaultEntry &entry : entries) {
        if (entry.expenseID || !entry.amount || !entry.date)
            continue;
        const double amount = *entry.amount;
        const double tolerance = std::max(std::fabs(amount) * 0.01, 0.01);
        const qint64 at = entry.date->toSecsSinceEpoch();
        const std::optional<QString> wanted =
            entry.currency ? std::optional<QString>(codeOf(*entry.currency, region, homeCurrency)) : std::nullopt;
        for (qsizetype i = 0; i < expenses.size(); ++i) {
            const Expense &x = expenses[i];
            if (!(x.amount < 0) || used.contains(x.id))
                continue;
            // Both bounds inclusive; a hair of floating-point error is not a cent.
            if (std::fabs(-x.amount - amount) > tolerance + 1e-9)
                continue;
            const qint64 when = x.date.toSecsSinceEpoch();
            if (when < at - 86400 || when > at + 345600)
                continue;
            if (wanted) {
                const std::size_t k = std::size_t(i);
                if (!coded[k]) {
                    codes[k] = codeOf(x.currency, region, homeCurrency);
                    coded[k] = true;
                }
                if (codes[k] != *wanted)
                    continue;
            }
            if (!sameMerchant(x.merchant, entry.merchant, m_ledger.lookups))
                continue;
            used.insert(x.id);
            links.emplace_back(entry.id, x.id);
            break;
        }
    }
    if (links.empty())
        return 0;
    const int count = m_list.store().modify([&links](FoundKept<VaultEntry> &kept) {
        int n = 0;
        for (const auto &[entryId, expenseId] : links) {
            auto it = std::find_if(kept.list.begin(), kept.list.end(), [&](const VaultEntry &e) { return e.id == entryId; });
            if (it != kept.list.end() && !it->expenseID) {
                it->expenseID = expenseId;
                ++n;
            }
        }
        return n;
    });
    // One save for the whole run: the file carries the receipts' texts and may be large.
    m_list.store().save();
    bump();
    return count;
}

bool Vault::wantsCopy(const QString &key) const
{
    return m_list.store().read([&key](const FoundKept<VaultEntry> &kept) {
        if (kept.dismissed.contains(key))
            return false;
        auto copied = [&key](const VaultEntry &e) { return e.file && e.key() == key; };
        return std::none_of(kept.list.begin(), kept.list.end(), copied)
               && std::none_of(kept.maybes.begin(), kept.maybes.end(), copied);
    });
}

bool Vault::insideVault(const QString &path) const
{
    if (m_folder.isEmpty() || path.isEmpty())
        return false;
    const QString vault = canonicalFolder(m_folder + QStringLiteral("/vault"));
    if (vault.isEmpty())
        return false;
    const QFileInfo info(path);
    // The folder it lies in, by its real path; the name itself must be a plain name.
    const QString parent = canonicalFolder(info.absolutePath());
    if (parent.isEmpty() || info.fileName().isEmpty() || info.fileName() == QLatin1String("..")
        || info.fileName() == QLatin1String("."))
        return false;
    return (parent + u'/').startsWith(vault + u'/');
}

namespace {

// Whether the first bytes are those of a PDF or a picture the vault shows.
bool receiptBytes(const QByteArray &head)
{
    if (head.startsWith("%PDF-") || head.startsWith("\x89PNG\r\n\x1a\n") || head.startsWith("\xff\xd8\xff")
        || head.startsWith("GIF87a") || head.startsWith("GIF89a") || head.startsWith("II*\0") || head.startsWith("MM\0*"))
        return true;
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return true;
    // HEIF and AVIF: an ISO base media "ftyp" box with a picture brand.
    if (head.mid(4, 4) == "ftyp") {
        const QByteArray brand = head.mid(8, 4);
        return brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1" || brand == "heif"
               || brand == "avif";
    }
    return false;
}

std::optional<QString> problemOf(QFile &file)
{
    const qint64 size = file.size();
    if (size == 0)
        return QStringLiteral("is empty");
    if (size > kLargestReceipt)
        return QStringLiteral("is larger than %1 MB").arg(kLargestReceipt / (1024 * 1024));
    if (!receiptBytes(file.peek(16)))
        return QStringLiteral("is not a PDF or a picture");
    return std::nullopt;
}

} // namespace

std::optional<QString> receiptFileProblem(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("is not a file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("can't be opened");
    return problemOf(file);
}

std::expected<QByteArray, QString> readReceiptFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::unexpected(QStringLiteral("is not a file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("can't be opened"));
    if (const std::optional<QString> problem = problemOf(file))
        return std::unexpected(*problem);
    QByteArray data = file.read(kLargestReceipt + 1);
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(QStringLiteral("can't be read"));
    if (data.size() > kLargestReceipt)
        return std::unexpected(QStringLiteral("is larger than %1 MB").arg(kLargestReceipt / (1024 * 1024)));
    if (data.isEmpty())
        return std::unexpected(QStringLiteral("is empty"));
    return data;
}

namespace {

// A key with the name a copy was made from: "<day> " or "<day> <n> " in front of a copy's name
// left out, so a copy and the file it came from are one paper.
QString madeFromKey(const QString &key)
{
    static const QRegularExpression copyPrefix(QStringLiteral("^(.*\\|[^|]*\\|)\\d{4}-\\d{2}-\\d{2} (\\d+ )?(.+)$"));
    const QRegularExpressionMatch m = copyPrefix.match(key);
    return m.hasMatch() ? m.captured(1) + m.captured(3) : key;
}

} // namespace

VaultAdded addReceiptFile(Vault &vault, const QString &path, Finding<VaultEntry> finding)
{
    // The paper as its copy will be known (without an amount, by the file's name).
    VaultEntry probe = finding.item;
    probe.file = path;
    const QString key = madeFromKey(probe.key());
    const auto samePaper = [&key](const VaultEntry &e) { return madeFromKey(e.key()) == key; };
    // The user adds it: a paper they removed before is taken again.
    vault.allowAgainWhere([&key](const QString &dismissed) { return madeFromKey(dismissed) == key; });
    const auto known = vault.list().store().read([&samePaper](const FoundKept<VaultEntry> &kept) {
        std::pair<std::optional<VaultEntry>, bool> found; // (entry, asked)
        for (const VaultEntry &e : kept.list)
            if (samePaper(e))
                return std::pair<std::optional<VaultEntry>, bool>{e, false};
        for (const VaultEntry &e : kept.maybes)
            if (samePaper(e))
                return std::pair<std::optional<VaultEntry>, bool>{e, true};
        return found;
    });
    VaultAdded added;
    if (known.first) {
        if (!known.second) {
            added.kind = VaultAdded::Kind::Known;
            return added;
        }
        // Waiting for a word, and now added by the user: kept.
        const auto saved = vault.confirm(*known.first);
        added.kind = saved ? VaultAdded::Kind::Kept : VaultAdded::Kind::Failed;
        added.error = saved ? QString() : saved.error();
        return added;
    }
    std::optional<QString> stored;
    if (const auto data = readReceiptFile(path))
        if ((stored = vault.storeFile(*data, QFileInfo(path).fileName(), finding.item.date)))
            finding.item.file = *stored;
    const FoundList<VaultEntry>::AddResult result = vault.addFindings({finding});
    if (stored) {
        const bool held = vault.list().store().read([&stored](const FoundKept<VaultEntry> &kept) {
            auto holds = [&stored](const VaultEntry &e) { return e.file == stored; };
            return std::any_of(kept.list.begin(), kept.list.end(), holds)
                   || std::any_of(kept.maybes.begin(), kept.maybes.end(), holds);
        });
        if (!held)
            QFile::remove(*stored);
    }
    if (!result.saved) {
        added.kind = VaultAdded::Kind::Failed;
        added.error = result.saved.error();
    } else if (!result.added.empty()) {
        added.kind = VaultAdded::Kind::Kept;
    } else if (!result.maybes.empty()) {
        added.kind = VaultAdded::Kind::ToCheck;
    } else if (!result.changed.empty()) {
        added.kind = VaultAdded::Kind::Known;
    } else {
        added.kind = VaultAdded::Kind::Nothing;
    }
    return added;
}

std::expected<void, QString> Vault::remove(const VaultEntry &entry)
{
    FoundKept<VaultEntry> before;
    m_list.store().modify([&](FoundKept<VaultEntry> &kept) {
        before = kept;
        kept.dismiss(entry);
    });
    auto saved = m_list.store().save();
    if (!saved) {
        // Still in the file: the entry stays in the list, and its copy stays with it.
        m_list.store().setValue(std::move(before));
        bump();
        return saved;
    }
    bump();
    if (entry.file && insideVault(*entry.file)) {
        const QFileInfo info(*entry.file);
        if (info.isFile() || info.isSymLink())
            QFile::remove(info.absoluteFilePath());
    }
    return saved;
}

std::expected<void, QString> Vault::confirm(const VaultEntry &entry)
{
    FoundKept<VaultEntry> before;
    m_list.store().modify([&](FoundKept<VaultEntry> &kept) {
        before = kept;
        kept.confirm(entry);
    });
    auto saved = m_list.store().save();
    if (!saved)
        m_list.store().setValue(std::move(before));
    bump();
    return saved;
}

std::vector<VaultEntry> Vault::maybes() const
{
    return m_list.store().read([](const FoundKept<VaultEntry> &kept) { return kept.maybes; });
}

void Vault::allowAgainWhere(const std::function<bool(const QString &key)> &refused)
{
    m_list.store().modify([&refused](FoundKept<VaultEntry> &kept) { kept.dismissed.removeIf(refused); });
    bump();
}

QStringList Vault::queryWords(const QString &query)
{
    QStringList words;
    for (const QString &w : vaultFold(query).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (w.size() >= 2)
            words << w;
    return words;
}

bool Vault::matches(const VaultEntry &entry, bool includeMedical, const QStringList &words)
{
    if (!includeMedical && entry.isMedical())
        return false;
    const QString haystack = haystackOf(entry);
    return std::all_of(words.begin(), words.end(), [&haystack](const QString &w) { return haystack.contains(w); });
}

std::vector<VaultEntry> Vault::search(const QString &query, bool includeMedical) const
{
    const QStringList words = queryWords(query);
    std::shared_ptr<const Haystacks> cache;
    {
        QMutexLocker locker(&m_cacheLock);
        if (m_cache && m_cache->generation == m_generation.load())
            cache = m_cache;
    }
    if (!cache) {
        // Folded once per change of the list, not once per keystroke.
        auto made = std::make_shared<Haystacks>();
        made->generation = m_generation.load();
        made->newest = keptNewestFirst();
        made->folded.reserve(made->newest.size());
        for (const VaultEntry &e : made->newest)
            made->folded.push_back(haystackOf(e));
        QMutexLocker locker(&m_cacheLock);
        m_cache = made;
        cache = std::move(made);
    }
    std::vector<VaultEntry> found;
    for (std::size_t i = 0; i < cache->newest.size(); ++i) {
        const VaultEntry &e = cache->newest[i];
        if (!includeMedical && e.isMedical())
            continue;
        const QString &haystack = cache->folded[i];
        if (std::all_of(words.begin(), words.end(), [&haystack](const QString &w) { return haystack.contains(w); }))
            found.push_back(e);
    }
    return found;
}

std::optional<double> Vault::amountIn(const VaultEntry &entry, const QString &home, const QString &region,
                                     const QList<RatesDay> &days, const QDateTime &now)
{
    if (!entry.amount)
        return std::nullopt;
    const QString written = entry.currency.value_or(QString()).trimmed();
    if (written.isEmpty())
        return *entry.amount;
    const QString code = currencyCode(written, region).value_or(written.toUpper());
    if (sameCurrency(code, home))
        return *entry.amount;
    Expense worth;
    worth.date = entry.date.value_or(now);
    worth.amount = *entry.amount;
    worth.currency = code;
    const auto [converted, unconverted] = money::convert({worth}, home, days);
    if (converted.isEmpty())
        return std::nullopt;
    return converted.first().amount;
}

std::vector<VaultEntry> Vault::warrantiesEnding(int days, const QDateTime &now) const
{
    const QDateTime last = now.addSecs(qint64(days) * 86400);
    const auto [region, currency] = m_ledger.region ? m_ledger.region() : std::pair<QString, std::optional<QString>>{};
    const QString home = regionCurrency(region, currency);
    std::optional<QList<RatesDay>> rates;
    std::vector<VaultEntry> ending;
    for (const VaultEntry &e : kept()) {
        if (!e.warrantyUntil || *e.warrantyUntil < now || *e.warrantyUntil > last)
            continue;
        if (e.amount) {
            // The rates are read once, and only when an ending warranty has an amount.
            if (!rates)
                rates = m_ledger.rates ? m_ledger.rates() : QList<RatesDay>{};
            if (const std::optional<double> worth = amountIn(e, home, region, *rates, now); worth && *worth < 100)
                continue;
        }
        ending.push_back(e);
    }
    return ending;
}

bool Vault::setClaimed(const QUuid &id, bool on)
{
    const bool found = m_list.store().modify([&](FoundKept<VaultEntry> &kept) {
        auto it = std::find_if(kept.list.begin(), kept.list.end(), [&](const VaultEntry &e) { return e.id == id; });
        if (it == kept.list.end())
            return false;
        it->claimed = on;
        return true;
    });
    m_list.store().save();
    bump();
    return found;
}

} // namespace mivel
