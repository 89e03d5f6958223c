#include "life/lifedrops.h"

#include "app/skeletondate.h"

#include "agent/tools/quietcontext.h"
#include "agent/tools/toolregistry.h"
#include "life/lifemodel.h"
#include "mail/filecheck.h"
#include "money/lockedfiles.h"
#include "money/moneystore.h"
#include "money/moneytext.h"

#include <QCoro/QCoroFuture>
#include "platform/signalwait.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrent>

#include <cmath>

namespace mivel {

namespace {

using namespace std::chrono_literals;

// The kinds the file intake's router reads.
bool routedFileKind(const QString &suffix)
{
    static const QStringList kinds{QStringLiteral("pdf"), QStringLiteral("csv"), QStringLiteral("jpg"),
                                   QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("heic")};
    return kinds.contains(suffix.toLower());
}

constexpr auto kCardAtLeast = 1500ms;
constexpr auto kGather = 1500ms;
constexpr auto kBusyPoll = 1s;
constexpr int kBusyPolls = 3600;
constexpr qsizetype kRows = 14;

const QString kNotRead = QStringLiteral("\"read_automatically\":false");

QString dayText(const QDateTime &when)
{
    return formattedDay(when.toLocalTime().date(), DayForm::DayMonth);
}

QString codeOf(const QString &currency)
{
    return currencyCode(currency).value_or(currency.trimmed());
}

QString itOrThem(qsizetype n)
{
    return n == 1 ? QStringLiteral("it") : QStringLiteral("them");
}

// The files that can't be read, each named with why, as the Downloads notice names them.
QString unreadLine(const QStringList &unread)
{
    return unread.join(QStringLiteral("; ")) + QStringLiteral(". Nothing was done with %1.").arg(itOrThem(unread.size()));
}

QCoro::Task<QuietRun> runQuietly(ToolRegistry registry, UndoJournal *journal, QString name, QJsonObject arguments)
{
    auto context = std::make_shared<QuietContext>(*journal, QStringLiteral("the life page"));
    const ToolReply reply = co_await registry.run(name, arguments, context);
    co_return QuietRun{reply.text, reply.isError};
}

} // namespace

std::function<QCoro::Task<QuietRun>(QString, QJsonObject)> quietToolRunner(const ToolRegistry &registry,
                                                                           UndoJournal &journal)
{
    return [registry, journal = &journal](QString name, QJsonObject arguments) {
        return runQuietly(registry, journal, std::move(name), std::move(arguments));
    };
}

LifeDrops::LifeDrops(LifeModel &model, MoneyStore &ledger, LifeDropServices services, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_ledger(ledger)
    , m_services(std::move(services))
{
}

LifeDrops::~LifeDrops()
{
    *m_alive = false;
}

QDateTime LifeDrops::now() const
{
    return m_services.now ? m_services.now() : QDateTime::currentDateTime();
}

QCoro::Task<void> LifeDrops::wait(std::chrono::milliseconds span)
{
    if (m_services.sleep) {
        QCoro::Task<void> sleeping = m_services.sleep(span);
        co_await std::move(sleeping);
        co_return;
    }
    co_await sleepFor(span);
}

int LifeDrops::dropUrls(const QVariantList &urls)
{
    QList<QUrl> list;
    for (const QVariant &v : urls)
        list << v.toUrl();
    return drop(list);
}

int LifeDrops::drop(const QList<QUrl> &urls)
{
    int taken = 0;
    int documents = 0;
    QStringList unread;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (!info.isFile())
            continue;
        // An empty file, one that isn't what its name says or one too large goes nowhere, the AI
        // included.
        if (const std::optional<QString> why = whyUnreadable(info.filePath())) {
            unread << info.fileName() + u' ' + *why;
            continue;
        }
        if (isStatementFile(url)) {
            readStatement(url);
            ++taken;
        } else if (routedFileKind(info.suffix())) {
            readRouted(url);
            ++taken;
        } else {
            ++documents;
        }
    }
    QString message;
    if (documents > 0)
        // Documents are kept, but only from the files the router reads.
        message = taken == 0 && unread.isEmpty()
                      ? (documents == 1 ? QStringLiteral("That file can't be read here: drop a PDF, a photo or a bank export.")
                                        : QStringLiteral("Those files can't be read here: drop PDFs, photos or bank exports."))
                      : QStringLiteral("Only the PDFs, photos and bank exports are read.");
    else if (taken == 0 && unread.isEmpty() && !urls.isEmpty())
        message = QStringLiteral("Only files on this computer can be read here.");
    if (!unread.isEmpty())
        message = unreadLine(unread) + (message.isEmpty() ? QString() : u' ' + message);
    if (!message.isEmpty())
        m_model.setMessage(message, true);
    return taken;
}

int LifeDrops::readEach(const QStringList &paths, void (LifeDrops::*read)(const QUrl &))
{
    int taken = 0;
    QStringList unread;
    for (const QString &path : paths) {
        if (const std::optional<QString> why = whyUnreadable(path)) {
            unread << QFileInfo(path).fileName() + u' ' + *why;
            continue;
        }
        (this->*read)(QUrl::fromLocalFile(path));
        ++taken;
    }
    if (!unread.isEmpty())
        m_model.setMessage(unreadLine(unread), true);
    return taken;
}

int LifeDrops::readStatements(const QStringList &paths)
{
    return readEach(paths, &LifeDrops::readStatement);
}

int LifeDrops::readDocuments(const QStringList &paths)
{
    return readEach(paths, &LifeDrops::readRouted);
}

DropReading LifeDrops::startReading(const QUrl &url, const QString &notPhoto)
{
    DropReading reading;
    reading.path = QDir::cleanPath(url.toLocalFile());
    reading.name = QFileInfo(reading.path).fileName();
    reading.started = now();
    reading.doing = isPhotoFile(reading.path) ? QStringLiteral("Reading your receipt") : notPhoto;
    return reading;
}

void LifeDrops::showReading(const DropReading &reading)
{
    m_model.setReading(reading);
    m_model.setMessage(QString());
    ++m_running;
}

void LifeDrops::readStatement(const QUrl &url)
{
    const DropReading reading = startReading(url, QStringLiteral("Reading your statement"));
    showReading(reading);
    QCoro::connect(runStatement(reading), this, [] {});
}

QCoro::Task<void> LifeDrops::runStatement(DropReading reading)
{
    QPointer self(this);
    QElapsedTimer shown;
    shown.start();
    const QString path = reading.path;

    QuietRun run{QStringLiteral("Statements can't be read here."), true};
    if (m_services.runTool) {
        QJsonObject arguments{{QStringLiteral("path"), path}};
        QCoro::Task<QuietRun> running = m_services.runTool(QStringLiteral("import_statement"), arguments);
        run = co_await std::move(running);
        if (!self)
            co_return;
    }
    const auto left = kCardAtLeast - std::chrono::milliseconds(shown.elapsed());
    if (left > 0ms) {
        co_await wait(std::chrono::duration_cast<std::chrono::milliseconds>(left));
        if (!self)
            co_return;
    }

    if (run.failed) {
        m_model.clearReading(reading.id);
        // A locked PDF went to the locked files: its password is typed on this page.
        QFuture<bool> checking = QtConcurrent::run([path] { return isPasswordLockedPdf(path); });
        const bool locked = co_await checking;
        if (!self)
            co_return;
        m_model.setMessage(locked ? QStringLiteral("%1 is locked with a password: type it under Locked files on this "
                                                   "page and Mivel reads it.")
                                        .arg(reading.name)
                                  : run.text,
                           true);
        m_model.reload();
        --m_running;
        Q_EMIT readingEnded();
        co_return;
    }
    if (run.text.contains(kNotRead)) {
        m_model.clearReading(reading.id);
        m_model.setMessage(QStringLiteral("Mivel couldn't read this one itself: it goes to your AI in the side chat."));
        handToAI(QUrl::fromLocalFile(path), false);
        m_model.reload();
        --m_running;
        Q_EMIT readingEnded();
        co_return;
    }

    // The payments went in but the closing balance the statement states couldn't be saved: told
    // once the payments have landed.
    const QString unsaved = QJsonDocument::fromJson(run.text.toUtf8())
                                .object()
                                .value(QStringLiteral("balance_not_saved"))
                                .toString();
    auto landing = landPayments(reading);
    co_await std::move(landing);
    if (self && !unsaved.isEmpty())
        m_model.setMessage(unsaved, true);
}

QCoro::Task<void> LifeDrops::landPayments(DropReading reading)
{
    QPointer self(this);
    const QString path = reading.path;
    // The payments saved from this file, newest first (the ledger is read off the main thread).
    MoneyStore *ledger = &m_ledger;
    QFuture<QList<Expense>> collecting = QtConcurrent::run([ledger, path] {
        QList<Expense> mine;
        for (const Expense &e : ledger->all())
            if (e.source == path)
                mine << e;
        return mine;
    });
    const QList<Expense> payments = co_await collecting;
    if (!self)
        co_return;
    const QList<DropReading::Found> rows = paymentRows(payments);
    reading.noun = payments.size() == 1 ? QStringLiteral("payment") : QStringLiteral("payments");
    reading.found = rows;
    reading.summary = paymentsLine(payments);
    reading.foundAt = now();
    m_model.setReading(reading);

    // The card reveals its rows one after another and is read; then it lets go and the payments
    // land in the money part.
    const auto reveal = std::chrono::milliseconds(qint64(std::min<qsizetype>(rows.size(), kRows)) * 70 + 1400);
    co_await wait(reveal);
    if (!self)
        co_return;
    m_model.clearReading(reading.id);
    co_await wait(250ms);
    if (!self)
        co_return;
    m_model.reload();
    m_model.noteMoneyLanded();
    m_model.show(lifePartRaw(LifePart::Money), QStringLiteral("money"));
    --m_running;
    Q_EMIT readingEnded();
}

void LifeDrops::endReading()
{
    --m_running;
    Q_EMIT readingEnded();
}

void LifeDrops::readRouted(const QUrl &url)
{
    DropReading reading = startReading(url, QStringLiteral("Reading your document"));
    // What goes through the router is read as a document, a photo of one included.
    reading.doing = QStringLiteral("Reading your document");
    reading.noun = QStringLiteral("details");
    showReading(reading);
    QCoro::connect(runRouted(reading), this, [] {});
}

std::optional<LifeDrops::Filed> LifeDrops::filedRows(const FileRouteOutcome &outcome)
{
    auto row = [](const QString &id, const QString &name, const QString &value, const QString &tint) {
        DropReading::Found found;
        found.id = id;
        found.name = name;
        found.value = value;
        found.tint = tint;
        return found;
    };
    if (const auto *trip = std::get_if<FileOutcome::Trip>(&outcome))
        return Filed{{row(QStringLiteral("trip"), QStringLiteral("Trip"), trip->text, QStringLiteral("#38BDF8"))},
                     QStringLiteral("Added to your trips")};
    if (const auto *bill = std::get_if<FileOutcome::Bill>(&outcome))
        return Filed{{row(QStringLiteral("bill"), QStringLiteral("Bill"), bill->text, QStringLiteral("#F59E0B"))},
                     QStringLiteral("Added to your bills · Mivel reminds you before it's due")};
    if (const auto *receipt = std::get_if<FileOutcome::Receipt>(&outcome))
        return Filed{{row(QStringLiteral("receipt"), QStringLiteral("Receipt"), receipt->text, QStringLiteral("#30D158"))},
                     QStringLiteral("Kept with your receipts")};
    if (const auto *document = std::get_if<FileOutcome::Document>(&outcome)) {
        const QString day = formattedDay(document->date.toLocalTime().date(), DayForm::DayMonthYear);
        // Red once run out, orange inside a month, green beyond.
        const QString status = document->daysLeft < 0    ? QStringLiteral("#FF453A")
                               : document->daysLeft < 30 ? QStringLiteral("#FF9F0A")
                                                         : QStringLiteral("#30D158");
        DropReading::Found left = row(QStringLiteral("left"), QStringLiteral("Time left"), document->left, status);
        left.alert = document->due;
        return Filed{{row(QStringLiteral("kind"), QStringLiteral("Document"),
                          document->kind.isEmpty() ? document->name : document->kind, QStringLiteral("#6366F1")),
                      row(QStringLiteral("expires"), QStringLiteral("Runs out"), day, status), left,
                      row(QStringLiteral("remind"), QStringLiteral("Reminder"), QStringLiteral("In good time"),
                          QStringLiteral("#30D158"))},
                     document->name + QStringLiteral(" · only the date is kept, never its number")};
    }
    if (const auto *lab = std::get_if<FileOutcome::Lab>(&outcome))
        return Filed{{row(QStringLiteral("lab"), QStringLiteral("Results"), QString::number(lab->markers), QStringLiteral("#EC4899"))},
                     lab->lab.value_or(QStringLiteral("Blood test"))};
    return std::nullopt;
}

QCoro::Task<void> LifeDrops::runRouted(DropReading reading)
{
    QPointer self(this);
    QElapsedTimer shown;
    shown.start();
    const QString path = reading.path;
    // Without the file intake nothing files it here: the user's AI reads it, as one no router placed.
    FileRouteOutcome outcome = FileOutcome::Nothing{};
    if (m_services.routeFile) {
        auto routing = m_services.routeFile(path);
        outcome = co_await std::move(routing);
        if (!self)
            co_return;
    }
    const auto left = kCardAtLeast - std::chrono::milliseconds(shown.elapsed());
    if (left > 0ms) {
        co_await wait(std::chrono::duration_cast<std::chrono::milliseconds>(left));
        if (!self)
            co_return;
    }
    if (std::holds_alternative<FileOutcome::Statement>(outcome)) {
        reading.doing = QStringLiteral("Reading your statement");
        auto landing = landPayments(reading);
        co_await std::move(landing);
        co_return;
    }
    if (const auto *unsaved = std::get_if<FileOutcome::Unsaved>(&outcome)) {
        // Read, but nothing of it could be kept: the page says so; the file is read again later.
        m_model.clearReading(reading.id);
        m_model.setMessage(unsaved->error + QStringLiteral(". Mivel tries it again later."), true);
        m_model.reload();
        endReading();
        co_return;
    }
    if (std::holds_alternative<FileOutcome::Locked>(outcome)) {
        m_model.clearReading(reading.id);
        m_model.setMessage(QStringLiteral("%1 is locked with a password: type it under Locked files on this page and "
                                          "Mivel reads it.")
                               .arg(reading.name),
                           true);
        m_model.reload();
        endReading();
        co_return;
    }
    std::optional<Filed> filed = filedRows(outcome);
    if (!filed) {
        // Nothing filed it (or a blood test that needs the user): the user's AI reads it.
        m_model.clearReading(reading.id);
        m_model.setMessage(QStringLiteral("No date on it that Mivel could read — your AI will ask."));
        handToAI(QUrl::fromLocalFile(path), true);
        endReading();
        co_return;
    }
    // A kept document: the page shows its documents once the card has flown.
    const bool document = std::holds_alternative<FileOutcome::Document>(outcome);
    auto showing = showFiled(reading, std::move(*filed));
    co_await std::move(showing);
    if (self && document)
        m_model.noteDocumentLanded();
}

QCoro::Task<void> LifeDrops::showFiled(DropReading reading, Filed filed)
{
    QPointer self(this);
    const qsizetype count = filed.rows.size();
    reading.noun = count == 1 ? QStringLiteral("detail") : QStringLiteral("details");
    reading.found = filed.rows;
    reading.summary = filed.summary;
    reading.foundAt = now();
    m_model.setReading(reading);
    const auto reveal = std::chrono::milliseconds(qint64(std::min<qsizetype>(count, kRows)) * 70 + 1400);
    co_await wait(reveal);
    if (!self)
        co_return;
    m_model.clearReading(reading.id);
    m_model.reload();
    endReading();
}

QList<DropReading::Found> LifeDrops::paymentRows(const QList<Expense> &newestFirst)
{
    QList<DropReading::Found> rows;
    for (const Expense &e : newestFirst.mid(0, kRows)) {
        DropReading::Found row;
        row.id = e.id.toString(QUuid::WithoutBraces);
        row.name = e.merchant;
        row.value = e.amount < 0 ? moneyString(std::fabs(e.amount), e.currency)
                                 : QStringLiteral("+") + moneyString(e.amount, e.currency);
        row.tint = categoryHex(e.category);
        row.change = categoryTitle(e.category);
        rows << row;
    }
    return rows;
}

std::optional<QString> LifeDrops::paymentsLine(const QList<Expense> &newestFirst)
{
    if (newestFirst.isEmpty())
        return std::nullopt;
    const Expense &newest = newestFirst.front();
    const Expense &oldest = newestFirst.back();
    QString line;
    if (newestFirst.size() == 1)
        line = newest.merchant + QStringLiteral(" · ");
    line += dayText(oldest.date);
    if (newestFirst.size() >= 2)
        line += QStringLiteral(" – ") + dayText(newest.date);
    // Money spent per currency (compared by code: "€" and "EUR" are one), the newest payment's
    // currency first; never one total over several currencies.
    QStringList order{codeOf(newest.currency)};
    QHash<QString, double> spent{{order.front(), 0.0}};
    for (const Expense &e : newestFirst) {
        if (!(e.amount < 0) || !std::isfinite(e.amount))
            continue;
        const QString code = codeOf(e.currency);
        if (!spent.contains(code))
            order << code;
        spent[code] += std::fabs(e.amount);
    }
    QStringList parts;
    for (const QString &code : order)
        if (code == order.front() || spent.value(code) > 0)
            parts << moneyString(spent.value(code), code);
    line += QStringLiteral(" · ") + parts.join(QStringLiteral(" + ")) + QStringLiteral(" spent");
    return line;
}

void LifeDrops::handToAI(const QUrl &url, bool document)
{
    m_forAI.append(HandOverItem{url, document});
    if (m_handingOver)
        return;
    m_handingOver = true;
    QCoro::connect(runHandOver(), this, [] {});
}

QCoro::Task<void> LifeDrops::runHandOver()
{
    QPointer self(this);
    // Files dropped together leave together.
    co_await wait(kGather);
    if (!self)
        co_return;
    const HandOverChat &chat = m_services.chat;
    for (int polls = 0; polls < kBusyPolls && chat.isRunning && chat.isRunning(); ++polls) {
        co_await wait(kBusyPoll);
        if (!self)
            co_return;
    }
    const QList<HandOverItem> items = std::exchange(m_forAI, {});
    m_handingOver = false;
    if (items.isEmpty())
        co_return;
    const QString some = itOrThem(items.size());
    if (!chat.startFresh) {
        m_model.setMessage(QStringLiteral("There's no chat to hand this to — drop %1 again once Mivel's side chat is running.").arg(some), true);
        co_return;
    }
    if (chat.isRunning && chat.isRunning()) {
        m_model.setMessage(QStringLiteral("Your AI was busy for an hour — drop ") + some + QStringLiteral(" again to read with it."), true);
        co_return;
    }
    // Sending would take what the user is typing or attached with it, or throw it away: ask them instead.
    if (chat.hasDraft && chat.hasDraft()) {
        m_model.setMessage(QStringLiteral("You have a message or files waiting in the side chat — send or clear them, then drop ") + some
                           + QStringLiteral(" again."),
                           true);
        co_return;
    }
    if (chat.showPanel)
        chat.showPanel();
    chat.startFresh(handOverRequest(items), handOverContext(items));
}

} // namespace mivel
