#include "money/moneytools.h"

#include "agent/tools/toolarguments.h"
#include "agent/tools/toolcatalogue.h"
#include "app/environment.h"
#include "app/jsoncodec.h"
#include "memory/timephrase.h"
#include "money/moneystore.h"
#include "money/moneytext.h"
#include "money/statements.h"
#include "platform/pdftext.h"
#include "platform/textrecognizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QJsonDocument>
#include <QFuture>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <sys/stat.h>

namespace mivel {
namespace {

const QStringList &pictureExtensions()
{
    static const QStringList list{"jpg", "jpeg", "png", "heic", "heif", "tiff", "tif", "gif", "webp"};
    return list;
}

// The pictures text recognition reads.
bool recognisable(const QString &extension)
{
    static const QStringList list{"png", "jpg", "jpeg", "heic", "tiff", "tif"};
    return list.contains(extension);
}

QJsonObject stringSchema(const QString &description = {})
{
    QJsonObject o{{"type", "string"}};
    if (!description.isEmpty())
        o.insert("description", description);
    return o;
}

QJsonArray categoryEnum()
{
    QJsonArray list;
    for (ExpenseCategory c : allCategories())
        list << categoryRaw(c);
    return list;
}

QString isoUtc(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// An amount of money as a reply gives it: whole cents, halves away from zero, so that sums of
// cents never reach the model as 16.490000000000002.
double cents(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

QJsonArray currencyLines(const QList<MoneySummary::CurrencyLine> &lines)
{
    QJsonArray out;
    for (const auto &l : lines)
        out << QJsonObject{{"currency", l.currency}, {"spent", cents(l.spent)}};
    return out;
}

// The text of a file as the import reads it; runs off the main thread. `locked`: a PDF that
// needs a password. `unreadable`: why files of this kind can't be read at all (PDFs when the PDF
// module is missing).
QString fileText(const QString &path, const QString &extension, std::shared_ptr<TextRecognizer> recognizer,
                 bool *locked, QString *unreadable)
{
    if (extension == QLatin1String("pdf")) {
        const std::expected<PdfPages, QString> read = readPdfPages(path, PdfLayout::Physical);
        if (!read) {
            *unreadable = read.error();
            return {};
        }
        if (read->status == PdfPages::Status::Locked)
            *locked = true;
        return read->pages.join(QLatin1Char('\n'));
    }
    if (recognisable(extension)) {
        if (!recognizer)
            return {};
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (image.isNull())
            return {};
        return recognizer->recognizeRows(image).value_or(QString()); // columns kept on their rows
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(money::kLargestTextStatement);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError() && !bytes.contains('\0'))
        return text;
    if (extension == QLatin1String("csv"))
        return money::csvText(bytes);
    return {};
}

class MoneyTool : public MivanTool
{
public:
    MoneyTool(const char *name, const MoneyToolEnv &env)
        : MivanTool(money::cataloguedTraits(name))
        , m_env(env)
        , m_home(env.home.isEmpty() ? QDir::homePath() : env.home)
    {
    }

protected:
    void changed() const
    {
        if (m_env.changed)
            m_env.changed();
    }

    // Records the undo entry that takes the payments of `records` the ledger took out again;
    // none when it took none. `name` names where they came from in the entry's title.
    std::optional<QUuid> recordUndo(ToolContext &context, const QString &name, const QString &from,
                                    const QList<Expense> &records) const
    {
        const QList<QUuid> added = money::storedIds(*m_env.ledger, records);
        if (added.isEmpty())
            return std::nullopt;
        QString title = added.size() == 1 ? QStringLiteral("Added 1 payment") : QStringLiteral("Added %1 payments").arg(added.size());
        if (!name.isEmpty())
            title += QStringLiteral(" from ") + name;
        const QUuid undo = context.journal().recordRecords(title, {money::ledgerUndoRecord(from, added)});
        context.madeUndoEntry(undo);
        return undo;
    }

    MoneyToolEnv m_env;
    QString m_home;
};

class ImportStatement final : public MoneyTool
{
public:
    explicit ImportStatement(const MoneyToolEnv &env)
        : MoneyTool("import_statement", env)
    {
    }

    QJsonObject schema() const override { return objectSchema({{"path", stringSchema()}}, {"path"}); }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const auto given = stringArg(QStringLiteral("path"), arguments);
        if (!given)
            co_return std::unexpected(ToolError{QStringLiteral("No such file.")});
        const QString path = money::statementPath(*given, m_home);
        if (!QFileInfo::exists(path))
            co_return std::unexpected(ToolError{QStringLiteral("No such file.")});
        if (m_env.refusePath)
            if (const auto why = m_env.refusePath(path))
                co_return std::unexpected(ToolError{*why});
        if (const auto why = money::importRefusal(path, m_home))
            co_return std::unexpected(ToolError{*why});

        const QFileInfo info(path);
        const QString extension = info.suffix().toLower();
        const QDateTime now = QDateTime::currentDateTime();
        const MoneyLookups lookups = m_env.ledger->lookups();
        std::shared_ptr<TextRecognizer> recognizer = m_env.recognizer;
        struct Read {
            QString text;
            QList<Expense> records;
            bool locked = false;
            QString unreadable;
        };
        QFuture<Read> reading = QtConcurrent::run([=] {
            Read read;
            read.text = fileText(path, extension, recognizer, &read.locked, &read.unreadable);
            read.records = extension == QLatin1String("csv") ? money::parseCSV(read.text, path, lookups, now)
                                                             : money::parseStatementText(read.text, path, lookups, now);
            return read;
        });
        const Read read = co_await reading;
        if (!read.unreadable.isEmpty())
            co_return std::unexpected(ToolError{read.unreadable});
        if (read.locked && m_env.lockedPdf) {
            const std::optional<QString> opened = co_await m_env.lockedPdf(path);
            if (opened) {
                changed();
                co_return jsonReply(QJsonObject{{"locked", true}, {"opened", *opened}, {"path", path}});
            }
        }
        if (read.locked)
            co_return std::unexpected(ToolError{QStringLiteral(
                "That PDF is locked with a password, so Mivel can't read it. An unlocked copy of the statement "
                "(most banks offer one to download) can be imported.")});
        const QString &text = read.text;
        const QList<Expense> &parsed = read.records;
        QList<Expense> records = parsed;
        const QDateTime fileDate = info.birthTime().isValid() ? info.birthTime() : now;

        // The AI is asked at most once, and only for a picture with few records or a file with
        // none: the text of a statement the parsers read never leaves this computer.
        const bool picture = pictureExtensions().contains(extension);
        const bool receiptRead = records.size() < 3 && (picture || records.isEmpty());
        std::optional<QList<MailSense::Reading>> readings;
        if (m_env.readReceipt && receiptRead) {
            MailItem item;
            item.header.messageID = QStringLiteral("file:") + path;
            item.header.subject = info.fileName();
            item.header.sender = QStringLiteral("a file they added");
            item.header.received = fileDate;
            item.subject = info.fileName();
            item.body = text;
            readings = co_await m_env.readReceipt(item, now);
            if (readings && receiptRead) {
                for (const MailSense::Reading &r : *readings) {
                    if ((r.kind != QLatin1String("receipt") && r.kind != QLatin1String("payment")) || !r.amount)
                        continue;
                    const std::optional<QString> name = r.merchant ? r.merchant : r.payee;
                    if (name && std::isfinite(*r.amount)) {
                        Expense e;
                        e.date = fileDate;
                        e.merchant = merchantName(*name);
                        e.amount = -*r.amount;
                        e.currency = currencySymbol(r.currency.value_or(QString()));
                        e.category = categoryFromRaw(r.category.value_or(QString())).value_or(ExpenseCategory::Other);
                        e.source = path;
                        e.ref = QStringLiteral("receipt:") + info.fileName();
                        records = {e};
                    }
                    break;
                }
            }
        }

        if (records.isEmpty()) {
            co_return jsonReply(QJsonObject{
                {"read_automatically", false},
                {"path", path},
                {"text", text.left(money::kFallbackCharacters)},
                {"next", "Read the transactions in the text and call save_expenses (date, merchant, amount: negative "
                         "for money out, currency)."}});
        }

        const auto added = m_env.ledger->add(records);
        if (!added)
            co_return std::unexpected(ToolError{
                QStringLiteral("Couldn't save your spending, so nothing from %1 was added: %2").arg(info.fileName(), added.error())});
        changed();
        const std::optional<QUuid> undo = recordUndo(context, info.fileName(), path, records);
        std::optional<QString> balanceUnsaved;
        if (m_env.statementBalance) {
            // The closing balance as the statement states it, read here; else what the AI read,
            // when it was asked for the receipt anyway.
            std::optional<MailSense::Reading> statement;
            if (!picture)
                statement = money::statedBalanceReading(text, records);
            if (!statement && readings)
                for (const MailSense::Reading &r : *readings)
                    if (r.kind == QLatin1String("statement") && r.balance) {
                        statement = r;
                        break;
                    }
            if (statement)
                if (const auto kept = m_env.statementBalance(*statement, records); !kept)
                    balanceUnsaved = QStringLiteral("The payments were added, but the statement's closing balance "
                                                    "couldn't be saved: %1")
                                         .arg(kept.error());
        }

        QDateTime first = records.first().date, last = first;
        for (const Expense &e : records) {
            first = std::min(first, e.date);
            last = std::max(last, e.date);
        }
        const MoneySummary s = money::summary(first, last.addDays(1), *m_env.ledger, m_env.rates);
        const QString title = records.size() == 1 ? records.first().merchant : info.fileName();
        Card card = money::spendingCard(s, title);
        co_await context.show(std::move(card));
        QJsonArray changes;
        for (const QString &c : s.notableChanges())
            changes << c;
        QJsonObject reply{{"read", int(records.size())},
                          {"new", *added},
                          {"spent", cents(s.spent)},
                          {"currency", s.currency},
                          {"changes", changes},
                          {"other_currencies", currencyLines(s.others)},
                          {"from", isoUtc(first)},
                          {"to", isoUtc(last)}};
        if (undo)
            reply.insert("undo", undo->toString(QUuid::WithoutBraces));
        if (balanceUnsaved)
            reply.insert("balance_not_saved", *balanceUnsaved);
        co_return jsonReply(reply);
    }
};

class SaveExpenses final : public MoneyTool
{
public:
    explicit SaveExpenses(const MoneyToolEnv &env)
        : MoneyTool("save_expenses", env)
    {
    }

    QJsonObject schema() const override
    {
        const QJsonObject item{
            {"type", "object"},
            {"properties",
             QJsonObject{{"date", stringSchema("ISO")},
                         {"merchant", stringSchema()},
                         {"amount", QJsonObject{{"type", "number"}}},
                         {"currency", stringSchema()},
                         {"category", QJsonObject{{"type", "string"}, {"enum", categoryEnum()}}}}},
            {"required", QJsonArray{"date", "merchant", "amount"}}};
        return objectSchema({{"source", stringSchema("The file they came from.")},
                             {"expenses", QJsonObject{{"type", "array"}, {"items", item}}}},
                            {"expenses"});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const std::optional<QString> source = stringArg(QStringLiteral("source"), arguments);
        QList<Expense> records;
        const QDateTime now = QDateTime::currentDateTime();
        const QJsonValue expenses = arguments.value(QStringLiteral("expenses"));
        if (expenses.isArray())
            for (const QJsonValue &v : expenses.toArray())
                if (v.isObject())
                    if (auto e = money::expenseFromItem(v.toObject(), source, m_env.ledger->lookups(), now))
                        records << *e;
        if (records.isEmpty())
            co_return std::unexpected(ToolError{QStringLiteral("No transactions given.")});
        const auto added = m_env.ledger->add(records);
        if (!added)
            co_return std::unexpected(
                ToolError{QStringLiteral("Couldn't save your spending, so none of these was added: %1").arg(added.error())});
        changed();
        QJsonObject reply{{"new", *added}, {"saved", int(records.size())}};
        if (const auto undo = recordUndo(context, source ? QFileInfo(*source).fileName() : QString(), source.value_or(QString()), records))
            reply.insert("undo", undo->toString(QUuid::WithoutBraces));
        co_return jsonReply(reply);
    }
};

class SpendingTool final : public MoneyTool
{
public:
    explicit SpendingTool(const MoneyToolEnv &env)
        : MoneyTool("spending", env)
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema(
            {{"period", QJsonObject{{"type", "string"},
                                    {"enum", QJsonArray{"today", "this_week", "this_month", "last_month",
                                                        "last_30_days", "this_year"}}}},
             {"from", stringSchema("ISO, instead of a period.")},
             {"to", stringSchema()},
             {"category", QJsonObject{{"type", "string"}, {"enum", categoryEnum()}}},
             {"merchant", stringSchema("e.g. Uber")}});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        if (m_env.ledger->isEmpty())
            co_return jsonReply(QJsonObject{
                {"empty", true},
                {"next", "No statements yet: ask the user to drop a bank statement (CSV or PDF) or a receipt photo on "
                         "Money, or give you its path for import_statement."}});
        const QDateTime now = QDateTime::currentDateTime();
        auto [from, to] = money::period(stringArg(QStringLiteral("period"), arguments), now);
        if (const auto start = parseWhen(stringArg(QStringLiteral("from"), arguments), now)) {
            from = *start;
            to = parseWhen(stringArg(QStringLiteral("to"), arguments), now).value_or(now);
        }
        std::optional<ExpenseCategory> category;
        if (const auto c = stringArg(QStringLiteral("category"), arguments))
            category = categoryFromRaw(*c);
        const std::optional<QString> merchant = stringArg(QStringLiteral("merchant"), arguments);
        const MoneySummary s = money::summary(from, to, *m_env.ledger, m_env.rates, category, merchant, now);
        const QString title = merchant ? *merchant : category ? categoryTitle(*category) : QStringLiteral("Spent");
        Card card = money::spendingCard(s, title);
        co_await context.show(std::move(card));

        QJsonArray changes, categories, merchants;
        for (const QString &c : s.notableChanges())
            changes << c;
        for (const auto &line : s.byCategory)
            categories << QJsonObject{{"category", categoryTitle(line.category)},
                                      {"spent", cents(line.spent)},
                                      {"before", cents(line.previous)}};
        for (const auto &m : s.merchants)
            merchants << QJsonObject{{"name", m.name}, {"spent", cents(m.spent)}, {"times", m.count}};
        const QString note = s.converted.isEmpty() && s.others.isEmpty()
            ? QString()
            : QStringLiteral("Totals are in %1: spending in other currencies is added at its day's ECB rate; any "
                             "listed under other_currencies had no rate and isn't in the total.")
                  .arg(s.currency);
        co_return jsonReply(QJsonObject{{"spent", cents(s.spent)},
                                        {"before", cents(s.previous)},
                                        {"currency", s.currency},
                                        {"payments", s.count},
                                        {"changes", changes},
                                        {"categories", categories},
                                        {"merchants", merchants},
                                        {"other_currencies", currencyLines(s.others)},
                                        {"note", note}});
    }
};

class ForgetStatement final : public MoneyTool
{
public:
    explicit ForgetStatement(const MoneyToolEnv &env)
        : MoneyTool("forget_statement", env)
    {
    }

    QJsonObject schema() const override { return objectSchema({{"path", stringSchema()}}, {"path"}); }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const auto given = stringArg(QStringLiteral("path"), arguments);
        if (!given)
            co_return std::unexpected(ToolError{QStringLiteral("Which file?")});
        const QString path = money::statementPath(*given, m_home);
        const auto removed = m_env.ledger->takeSource(path);
        if (!removed)
            co_return std::unexpected(
                ToolError{QStringLiteral("Couldn't save your spending, so nothing was removed: %1").arg(removed.error())});
        QJsonObject reply{{"removed", int(removed->size())}};
        if (!removed->isEmpty()) {
            changed();
            // Undo puts the payments back as they were.
            if (const auto record = money::ledgerPutBackRecord(path, *removed)) {
                const QString count = removed->size() == 1 ? QStringLiteral("1 payment")
                                                           : QStringLiteral("%1 payments").arg(removed->size());
                const QUuid undo = context.journal().recordRecords(
                    QStringLiteral("Removed %1 from %2").arg(count, QFileInfo(path).fileName()), {*record});
                context.madeUndoEntry(undo);
                reply.insert("undo", undo.toString(QUuid::WithoutBraces));
            }
        }
        co_return jsonReply(reply);
    }
};

} // namespace

QList<ToolPtr> moneyTools(const MoneyToolEnv &env)
{
    return {std::make_shared<ImportStatement>(env), std::make_shared<SaveExpenses>(env),
            std::make_shared<SpendingTool>(env), std::make_shared<ForgetStatement>(env)};
}

namespace money {

ToolTraits cataloguedTraits(const char *name)
{
    const QString n = QString::fromLatin1(name);
    if (auto traits = ToolCatalogue::traits(n))
        return *traits;
    const auto entry = ToolCatalogue::entry(n);
    return ToolTraits{n, QString(), entry ? entry->risk : Risk::Safe, entry && entry->readOnly};
}

std::optional<MailSense::Reading> statedBalanceReading(const QString &text, const QList<Expense> &records)
{
    const std::optional<StatedBalance> stated = closingBalance(text);
    if (!stated)
        return std::nullopt;
    MailSense::Reading reading;
    reading.kind = QStringLiteral("statement");
    reading.balance = stated->amount;
    QString currency = stated->currency;
    if (currency.isEmpty() && !records.isEmpty())
        currency = records.first().currency;
    if (currency.isEmpty())
        return std::nullopt;
    // The balance is kept under its ISO code ("EUR"), as a reading of a mail gives it.
    reading.currency = currencyCode(currency).value_or(currency);
    return reading;
}

QCoro::Task<std::expected<int, ImportFailure>> importFile(QString path, MoneyStore *ledger,
                                                          std::shared_ptr<TextRecognizer> recognizer, int fewest,
                                                    std::optional<MailSense::Reading> *balance)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    const QDateTime now = QDateTime::currentDateTime();
    const MoneyLookups lookups = ledger->lookups();
    struct Read {
        QList<Expense> records;
        QString unreadable;
        std::optional<MailSense::Reading> balance;
    };
    QFuture<Read> reading = QtConcurrent::run([=] {
        bool locked = false;
        Read read;
        const QString text = fileText(path, extension, recognizer, &locked, &read.unreadable);
        read.records = extension == QLatin1String("csv") ? parseCSV(text, path, lookups, now)
                                                         : parseStatementText(text, path, lookups, now);
        if (extension != QLatin1String("csv"))
            read.balance = statedBalanceReading(text, read.records);
        return read;
    });
    const Read read = co_await reading;
    if (!read.unreadable.isEmpty())
        co_return std::unexpected(ImportFailure{read.unreadable});
    const QList<Expense> &records = read.records;
    if (records.isEmpty())
        co_return std::unexpected(ImportFailure{QStringLiteral("No payments could be read in %1.").arg(QFileInfo(path).fileName())});
    if (records.size() < fewest)
        co_return std::unexpected(ImportFailure{
            QStringLiteral("Only %1 of %2 could be read as payments.")
                .arg(records.size() == 1 ? QStringLiteral("one line") : QStringLiteral("%1 lines").arg(records.size()),
                     QFileInfo(path).fileName())});
    if (balance)
        *balance = read.balance;
    const auto added = ledger->add(records);
    if (!added)
        co_return std::unexpected(ImportFailure{
            QStringLiteral("Couldn't save your spending, so nothing from %1 was added: %2").arg(QFileInfo(path).fileName(), added.error()),
            true});
    co_return *added;
}

UndoJournal::Record ledgerUndoRecord(const QString &from, const QList<QUuid> &added)
{
    QJsonArray ids;
    for (const QUuid &id : added)
        ids << id.toString(QUuid::WithoutBraces);
    return UndoJournal::Record{QString::fromLatin1(kLedgerUndoStore), from,
                               QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))};
}

QList<QUuid> storedIds(const MoneyStore &ledger, const QList<Expense> &records)
{
    QSet<QUuid> wanted;
    for (const Expense &e : records)
        wanted << e.id;
    QList<QUuid> found;
    for (const Expense &e : ledger.stored())
        if (wanted.contains(e.id))
            found << e.id;
    return found;
}

std::optional<UndoJournal::Record> ledgerPutBackRecord(const QString &from, const QList<Expense> &taken)
{
    const auto text = json::encode(taken);
    if (!text)
        return std::nullopt;
    return UndoJournal::Record{QString::fromLatin1(kLedgerUndoStore), from, QString::fromUtf8(*text)};
}

std::expected<void, QString> undoLedgerRecord(MoneyStore &ledger, const UndoJournal::Record &record)
{
    const QByteArray before = record.before.value_or(QString()).toUtf8();
    const QJsonDocument doc = QJsonDocument::fromJson(before);
    if (!doc.isArray())
        return std::unexpected(QStringLiteral("The payments to take out can't be read from the undo record."));
    if (!doc.array().isEmpty() && doc.array().first().isObject()) {
        const auto taken = json::decode<QList<Expense>>(before);
        if (!taken)
            return std::unexpected(QStringLiteral("The payments to put back can't be read from the undo record."));
        const auto put = ledger.putBack(*taken);
        if (!put)
            return std::unexpected(QStringLiteral("Couldn't put the payments back into your spending: %1").arg(put.error()));
        return {};
    }
    QSet<QUuid> added;
    for (const QJsonValue &id : doc.array())
        added << QUuid::fromString(id.toString());
    const auto taken = ledger.takeWhere([&added](const Expense &e) { return added.contains(e.id); });
    if (!taken)
        return std::unexpected(QStringLiteral("Couldn't take the payments out of your spending: %1").arg(taken.error()));
    return {};
}

Card spendingCard(const MoneySummary &s, const QString &title)
{
    Card::ListCard card;
    card.title = title + QStringLiteral(" · ") + formatMoney(s.spent, s.currency);
    if (s.previous > 0)
        card.subtitle = (s.previous <= s.spent ? QStringLiteral("+") : QString(QChar(0x2212)))
            + formatMoney(std::fabs(s.spent - s.previous), s.currency) + QStringLiteral(" vs before");
    else
        card.subtitle = QString::number(s.count) + QStringLiteral(" payments");
    if (const auto note = s.currencyNote())
        card.subtitle += QStringLiteral(" · ") + *note;
    card.symbol = QStringLiteral("creditcard.fill");
    for (const auto &line : s.byCategory) {
        if (!(line.spent > 0))
            continue;
        if (card.rows.size() == 8)
            break;
        Card::ListCard::Row row;
        row.title = categoryTitle(line.category);
        row.subtitle = line.previous > 0 ? QStringLiteral("was ") + formatMoney(line.previous, s.currency) : QString();
        row.trailing = formatMoney(line.spent, s.currency);
        row.icon.value = Card::ListCard::Icon::Symbol{categorySymbol(line.category), categoryHex(line.category)};
        card.rows << row;
    }
    return Card{card};
}

QString statementPath(const QString &given, const QString &home)
{
    QString path = given;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = home + path.mid(1);
    if (QDir::isRelativePath(path))
        path = home + QLatin1Char('/') + path;
    return QDir::cleanPath(path);
}

std::optional<QString> importRefusal(const QString &path, const QString &home)
{
    (void)home;
    const QString hidden = QStringLiteral("Mivel imports statements from the user's own files, not from hidden or "
                                          "program folders.");
    // The path as given and where it really leads: a link into a hidden folder is refused too.
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString data = QFileInfo(dataFolder()).canonicalFilePath();
    for (const QString &candidate : {path, real}) {
        if (candidate.isEmpty())
            continue;
        for (const QString &part : candidate.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            if (part.startsWith(QLatin1Char('.')))
                return hidden;
        if (!data.isEmpty() && (candidate == data || candidate.startsWith(data + QLatin1Char('/'))))
            return hidden;
        for (const char *system : {"/proc/", "/sys/", "/dev/", "/etc/", "/run/", "/var/", "/boot/"})
            if (candidate.startsWith(QLatin1String(system)))
                return hidden;
    }
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("No such file.");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("That isn't a file Mivel can import: it's a folder, device, pipe or socket.");
    const QString extension = QFileInfo(path).suffix().toLower();
    const bool document = extension == QLatin1String("pdf") || pictureExtensions().contains(extension);
    const qint64 cap = document ? kLargestDocumentStatement : kLargestTextStatement;
    if (qint64(info.st_size) > cap)
        return QStringLiteral("That file is too big to be a statement (%1 MB); Mivel imports files up to %2 MB.")
            .arg(qint64(info.st_size) / (1024 * 1024))
            .arg(cap / (1024 * 1024));
    return std::nullopt;
}

std::optional<Expense> expenseFromItem(const QJsonObject &item, const std::optional<QString> &source,
                                       const MoneyLookups &lookups, const QDateTime &now)
{
    const auto dateText = stringArg(QStringLiteral("date"), item);
    std::optional<QDateTime> date = parseWhen(dateText, now);
    if (!date && dateText)
        date = parseDate(*dateText, now);
    const auto merchant = stringArg(QStringLiteral("merchant"), item);
    const auto amount = numberArg(QStringLiteral("amount"), item); // finite only
    if (!date || !merchant || !amount)
        return std::nullopt;
    Expense e;
    e.date = *date;
    e.merchant = merchantName(*merchant);
    e.amount = *amount;
    e.currency = currencySymbol(stringArg(QStringLiteral("currency"), item).value_or(QString()));
    const auto category = stringArg(QStringLiteral("category"), item);
    e.category = (category ? categoryFromRaw(*category) : std::nullopt).value_or(guessCategory(*merchant, lookups));
    e.source = source;
    return e;
}

} // namespace money
} // namespace mivel
