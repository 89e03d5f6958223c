#include "paperwork/yearpack.h"

#include "money/moneywatch.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <map>

namespace mivel::yearpack {

namespace {

struct Category {
    const char *tag;
    const char *title;
    const char *symbol;
};
constexpr Category kCategories[] = {
    {"medical", "Medical", "cross.case.fill"},
    {"donation", "Donations", "heart.fill"},
    {"education", "Education", "graduationcap.fill"},
    {"childcare", "Childcare", "figure.and.child.holdinghands"},
    {"work", "Work", "briefcase.fill"},
    {"insurance", "Insurance", "shield.fill"},
};

QString upperId(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The category an entry's tags give, and whether it is only possibly that.
std::optional<std::pair<QString, bool>> categoryOf(const VaultEntry &e)
{
    const QStringList tags = e.tags.value_or(QStringList());
    for (const Category &c : kCategories)
        if (tags.contains(QLatin1String(c.tag)))
            return std::pair{QString::fromLatin1(c.tag), false};
    if (tags.contains(QLatin1String("possiblyMedical")))
        return std::pair{QStringLiteral("medical"), true};
    return std::nullopt;
}

// Every line's currency as its ISO code, whatever the paper wrote ("€", "eur", "EUR"), so one
// currency makes one total; a text that names none is the home currency, as its code.
QString codeOf(const QString &currency, const QString &region, const std::optional<QString> &home)
{
    const QString written = currency.trimmed();
    if (const std::optional<QString> code = currencyCode(written, region))
        return *code;
    if (written.size() == 3 && std::all_of(written.cbegin(), written.cend(), [](QChar c) { return c.isLetter(); }))
        return written.toUpper();
    if (home && !home->trimmed().isEmpty() && home->trimmed() != written)
        return codeOf(*home, region, std::nullopt);
    const QString regional = regionCurrency(region, std::nullopt);
    if (const std::optional<QString> code = currencyCode(regional, region))
        return *code;
    return regional;
}

QString isoDay(const QDateTime &when)
{
    return when.toUTC().date().toString(Qt::ISODate);
}

QString plural(int n, const QString &word)
{
    return QString::number(n) + u' ' + word + (n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

const QStringList &categories()
{
    static const QStringList list = [] {
        QStringList l;
        for (const Category &c : kCategories)
            l << QString::fromLatin1(c.tag);
        return l;
    }();
    return list;
}

QString kindTitle(const QString &tag)
{
    for (const Category &c : kCategories)
        if (tag == QLatin1String(c.tag))
            return QString::fromLatin1(c.title);
    QStringList words = tag.split(u' ');
    for (QString &w : words)
        if (!w.isEmpty())
            w = w.left(1).toUpper() + w.mid(1).toLower();
    return words.join(u' ');
}

QString symbol(const QString &tag)
{
    for (const Category &c : kCategories)
        if (tag == QLatin1String(c.tag))
            return QString::fromLatin1(c.symbol);
    return QStringLiteral("tag.fill");
}

int rank(const QString &tag)
{
    const qsizetype at = categories().indexOf(tag);
    return at < 0 ? 9 : int(at);
}

std::vector<Line> lines(const QDateTime &start, const QDateTime &end, const std::vector<VaultEntry> &vault,
                        const QList<Expense> &expenses, const QString &region, const std::optional<QString> &homeCurrency,
                        const QSet<QString> &claimed, const MoneyLookups &lookups)
{
    std::vector<Line> out;
    QSet<QUuid> linked;
    for (const VaultEntry &e : vault) {
        if (!e.date || *e.date < start || !(*e.date < end) || !e.amount)
            continue;
        const auto category = categoryOf(e);
        if (!category)
            continue;
        if (e.expenseID)
            linked.insert(*e.expenseID);
        Line l;
        l.id = QStringLiteral("v:") + upperId(e.id);
        l.date = *e.date;
        l.merchant = e.merchant;
        l.amount = *e.amount;
        l.currency = codeOf(e.currency.value_or(QString()), region, homeCurrency);
        l.tag = category->first;
        l.receipt = true;
        l.file = e.file;
        l.claimed = e.claimed.value_or(false);
        l.possibly = category->second;
        out.push_back(std::move(l));
    }
    // The receipts that may stand for a payment: dated, with an amount and a category of the
    // pack. A receipt the pack doesn't count (no category) never hides a health payment, or the
    // payment would be in neither half of the pack.
    struct Cover {
        qint64 at;
        double amount;
        QString merchant;
        std::optional<QString> currency;
    };
    std::vector<Cover> covers;
    for (const VaultEntry &e : vault)
        if (e.amount && e.date && categoryOf(e))
            covers.push_back({e.date->toSecsSinceEpoch(), *e.amount, e.merchant,
                              e.currency && !e.currency->trimmed().isEmpty()
                                  ? std::optional<QString>(codeOf(*e.currency, region, homeCurrency))
                                  : std::nullopt});
    for (const Expense &x : expenses) {
        if (x.date < start || !(x.date < end) || !(x.amount < 0))
            continue;
        if (linked.contains(x.id))
            continue;
        if (x.category != ExpenseCategory::Health)
            continue;
        const QString code = codeOf(x.currency, region, homeCurrency);
        const qint64 when = x.date.toSecsSinceEpoch();
        const bool covered = std::any_of(covers.begin(), covers.end(), [&](const Cover &c) {
            const double tolerance = std::max(c.amount * 0.01, 0.01);
            if (std::fabs(x.amount + c.amount) > tolerance + 1e-9)
                return false;
            if (when < c.at - 86400 || when > c.at + 345600)
                return false;
            // A receipt in another currency is another purchase.
            if (c.currency && *c.currency != code)
                return false;
            return sameMerchant(x.merchant, c.merchant, lookups);
        });
        if (covered)
            continue;
        Line l;
        l.id = QStringLiteral("e:") + upperId(x.id);
        l.date = x.date;
        l.merchant = merchantName(x.merchant);
        l.amount = -x.amount;
        l.currency = code;
        l.tag = QStringLiteral("medical");
        l.receipt = false;
        l.claimed = claimed.contains(l.id);
        out.push_back(std::move(l));
    }
    std::stable_sort(out.begin(), out.end(), [](const Line &a, const Line &b) { return a.date < b.date; });
    return out;
}

std::vector<Total> totals(const std::vector<Line> &lines)
{
    std::vector<Total> out;
    std::map<QString, std::size_t> at;
    for (const Line &l : lines) {
        const QString key = l.tag + u'|' + l.currency;
        auto it = at.find(key);
        if (it == at.end()) {
            it = at.emplace(key, out.size()).first;
            out.push_back(Total{l.tag, l.currency, 0, 0, 0, 0});
        }
        Total &t = out[it->second];
        t.total += l.amount;
        if (!l.claimed)
            t.outOfPocket += l.amount;
        if (l.receipt)
            ++t.receipts;
        else
            ++t.cardOnly;
    }
    std::stable_sort(out.begin(), out.end(), [](const Total &a, const Total &b) {
        const int ra = rank(a.tag), rb = rank(b.tag);
        if (ra != rb)
            return ra < rb;
        return a.total > b.total;
    });
    return out;
}

Year yearOf(const TaxYear &year)
{
    return Year{year.label, year.start.startOfDay(), year.end.startOfDay()};
}

Year currentYear(const QDateTime &now, const QString &region)
{
    return yearOf(taxYear(now.toLocalTime().date(), region));
}

Year previousYear(const QDateTime &now, const QString &region)
{
    const Year current = currentYear(now, region);
    return yearOf(taxYear(current.start.addSecs(-86400).toLocalTime().date(), region));
}

QString packFolderName(const QString &label)
{
    QString name = QStringLiteral("Year-end pack ") + label;
    name.replace(u'/', u'-');
    return name;
}

QString csvField(const QString &value)
{
    QString v = value;
    if (!v.isEmpty()) {
        const QChar first = v.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
            v.prepend(u'\'');
    }
    v.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + v + u'"';
}

QByteArray csvText(const std::vector<Line> &lines, const QStringList &files)
{
    QString text = QStringLiteral("Date,Kind,Merchant,Amount,Currency,Receipt,Claimed back,Possibly,File\n");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line &l = lines[i];
        const QStringList fields{isoDay(l.date),
                                 kindTitle(l.tag),
                                 l.merchant,
                                 QString::asprintf("%.2f", l.amount),
                                 l.currency,
                                 l.receipt ? QStringLiteral("yes") : QStringLiteral("card payment only"),
                                 l.claimed ? QStringLiteral("yes") : QStringLiteral("no"),
                                 l.possibly ? QStringLiteral("possibly") : QString(),
                                 qsizetype(i) < files.size() ? files[qsizetype(i)] : QString()};
        QStringList quoted;
        for (const QString &f : fields)
            quoted << csvField(f);
        text += quoted.join(u',') + u'\n';
    }
    return text.toUtf8();
}

QByteArray summaryPdf(const std::vector<Line> &lines, const QString &label)
{
    struct Paragraph {
        QString text;
        QFont font;
    };
    // Pinned fonts, so the pack looks the same on every computer.
    QFont heading(QStringLiteral("DejaVu Sans"));
    heading.setPointSizeF(18);
    heading.setBold(true);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPointSizeF(9);
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(11);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPointSizeF(9);
    mono.setStyleHint(QFont::Monospace);

    std::vector<Paragraph> paragraphs;
    paragraphs.push_back({QStringLiteral("Year-end pack \u00B7 ") + label, heading});
    paragraphs.push_back({QStringLiteral("Mivel gathers these from your receipts and payments; it doesn't decide what you "
                                         "can claim. Rules differ by country \u2014 check with your tax office or an "
                                         "accountant."),
                          small});
    paragraphs.push_back({QString(), small});
    for (const Total &t : totals(lines)) {
        QString p = kindTitle(t.tag) + QStringLiteral(" \u2014 ") + moneyString(t.total, t.currency);
        if (t.total > t.outOfPocket)
            p += QStringLiteral(" (") + moneyString(t.outOfPocket, t.currency) + QStringLiteral(" out of pocket)");
        p += QStringLiteral(" \u00B7 ") + plural(t.receipts, QStringLiteral("receipt")) + QStringLiteral(", ")
             + plural(t.cardOnly, QStringLiteral("card payment")) + QStringLiteral(" only");
        paragraphs.push_back({p, body});
    }
    paragraphs.push_back({QString(), small});
    for (const Line &l : lines) {
        QString p = mediumDateText(l.date) + QStringLiteral("   ") + kindTitle(l.tag) + QStringLiteral("   ") + l.merchant
                    + QStringLiteral("   ") + moneyString(l.amount, l.currency);
        if (!l.receipt)
            p += QStringLiteral("   (card payment only)");
        if (l.claimed)
            p += QStringLiteral("   claimed back");
        if (l.possibly)
            p += QStringLiteral("   possibly");
        paragraphs.push_back({p, mono});
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QPdfWriter writer(&buffer);
    writer.setResolution(72); // one unit is one point
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Point));
    writer.setTitle(QStringLiteral("Year-end pack ") + label);
    writer.setCreator(QStringLiteral("Mivel"));
    QPainter painter;
    if (!painter.begin(&writer))
        return {};
    // The page is 842 points high; text runs from 42 points below the top to 40 above the bottom.
    constexpr double kTop = 842 - 800, kBottom = 842 - 40, kLeft = 40, kWidth = 515;
    double top = kTop;
    for (const Paragraph &p : paragraphs) {
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setDefaultFont(p.font);
        doc.setPlainText(p.text);
        doc.setTextWidth(kWidth);
        const double h = (p.text.isEmpty() ? 0 : doc.size().height()) + 4;
        if (top + h > kBottom) {
            if (!writer.newPage()) {
                painter.end();
                return {};
            }
            top = kTop;
        }
        if (!p.text.isEmpty()) {
            painter.save();
            painter.translate(kLeft, top);
            doc.drawContents(&painter, QRectF(0, 0, kWidth, h));
            painter.restore();
        }
        top += h;
    }
    if (!painter.end())
        return {};
    buffer.close();
    return bytes;
}

std::expected<Exported, QString> exportPack(const std::vector<Line> &lines, const QString &label,
                                            const QString &destination)
{
    const QString pack = QDir(destination).filePath(packFolderName(label));
    const QString receipts = pack + QStringLiteral("/Receipts");
    if (!QDir().mkpath(receipts))
        return std::unexpected(QStringLiteral("Couldn't make the folder %1.").arg(receipts));
    Exported done;
    done.folder = pack;
    QStringList files;
    for (const Line &l : lines) {
        QString column;
        if (l.file && QFileInfo(*l.file).isFile()) {
            QString name = isoDay(l.date) + u' ' + l.merchant + u' ' + QFileInfo(*l.file).fileName();
            name.replace(u'/', u'-');
            while (name.startsWith(u'.'))
                name.remove(0, 1);
            QFile source(*l.file);
            bool copied = false;
            if (source.open(QIODevice::ReadOnly)) {
                const QByteArray data = source.readAll();
                // The copy is the user's private paper: owner-only, written whole or not at all.
                copied = source.error() == QFileDevice::NoError
                         && writeFileAtomically(receipts + u'/' + name, data, FileMode::OwnerOnly).has_value();
            }
            if (copied)
                column = QStringLiteral("Receipts/") + name;
            else
                ++done.uncopied;
        }
        files << column;
    }
    if (auto csv = writeFileAtomically(pack + QStringLiteral("/summary.csv"), csvText(lines, files), FileMode::OwnerOnly);
        !csv)
        return std::unexpected(csv.error());
    const QByteArray pdf = summaryPdf(lines, label);
    // An empty summary is no summary: the export says so rather than leave a blank file.
    if (pdf.isEmpty())
        return std::unexpected(QStringLiteral("Couldn't draw summary.pdf."));
    if (auto written = writeFileAtomically(pack + QStringLiteral("/summary.pdf"), pdf, FileMode::OwnerOnly); !written)
        return std::unexpected(written.error());
    return done;
}

} // namespace mivel::yearpack

namespace mivel {

YearPack::YearPack(Vault &vault, const QString &folder)
    : m_vault(vault)
    , m_claimed(folder.isEmpty() ? std::nullopt : std::optional<QString>(folder + QStringLiteral("/yearpack-claimed.json")),
                QStringList{})
{
}

std::pair<QString, std::optional<QString>> YearPack::region() const
{
    if (m_vault.ledger().region)
        return m_vault.ledger().region();
    return {};
}

std::vector<yearpack::Line> YearPack::lines(const yearpack::Year &year) const
{
    const std::vector<VaultEntry> entries = m_vault.keptNewestFirst();
    QList<Expense> expenses = m_vault.ledger().expenses ? m_vault.ledger().expenses() : QList<Expense>{};
    std::stable_sort(expenses.begin(), expenses.end(), [](const Expense &a, const Expense &b) { return a.date > b.date; });
    const QStringList ids = claimedIds();
    const QSet<QString> claimed(ids.begin(), ids.end());
    const auto [region, currency] = this->region();
    return yearpack::lines(year.start, year.end, entries, expenses, region, currency, claimed, m_vault.ledger().lookups);
}

QStringList YearPack::claimedIds() const
{
    return m_claimed.value();
}

void YearPack::setClaimed(const yearpack::Line &line, bool on)
{
    if (line.id.startsWith(QLatin1String("v:"))) {
        const QUuid id = QUuid::fromString(line.id.mid(2));
        if (!id.isNull()) {
            m_vault.setClaimed(id, on);
            return;
        }
    }
    m_claimed.update([&](QStringList &ids) {
        ids.removeAll(line.id);
        if (on)
            ids.append(line.id);
    });
}

std::optional<PaperworkNotice> YearPack::readyNotice(const QDateTime &now, bool featureOn) const
{
    if (!featureOn)
        return std::nullopt;
    const QString region = this->region().first;
    const yearpack::Year current = yearpack::currentYear(now, region);
    const qint64 into = current.start.secsTo(now);
    if (into <= 604800 || into >= 5184000)
        return std::nullopt;
    const yearpack::Year last = yearpack::previousYear(now, region);
    const std::vector<yearpack::Line> gathered = lines(last);
    if (gathered.empty())
        return std::nullopt;
    const int n = int(gathered.size());
    const int m = int(std::count_if(gathered.begin(), gathered.end(),
                                    [](const yearpack::Line &l) { return l.tag == QLatin1String("medical"); }));
    PaperworkNotice notice;
    notice.key = QStringLiteral("yearpack|") + last.label;
    notice.title = QStringLiteral("Your %1 year-end pack is ready").arg(last.label);
    if (m > 0)
        notice.body = QStringLiteral("%1 medical receipt%2 and %3 more \u2014 export it from Life when you do your taxes.")
                          .arg(m)
                          .arg(m == 1 ? QString() : QStringLiteral("s"))
                          .arg(n - m);
    else
        notice.body = QStringLiteral("%1 receipts and payments gathered \u2014 export it from Life when you do your taxes.")
                          .arg(n);
    notice.prompt = PaperworkNotice::Prompt::OpenYearPack;
    return notice;
}

} // namespace mivel
