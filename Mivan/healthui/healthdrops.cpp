#include "healthui/healthdrops.h"

#include "app/skeletondate.h"
#include "healthui/droppedfiles.h"
#include "apps/readfile.h"
#include "healthimport/healthimporttools.h"
#include "healthimport/labreport.h"
#include "healthstore/healthnumbers.h"
#include "healthstore/healthstore.h"
#include "healthui/healthfigures.h"
#include "healthui/healthmodel.h"
#include "life/lifedrops.h"
#include "life/liferouting.h"
#include "platform/filepicker.h"
#include "platform/signalwait.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace mivel::health {

namespace {

using namespace std::chrono_literals;

constexpr auto kCardAtLeast = 1500ms;
constexpr auto kBeforeLanding = 250ms;
constexpr auto kBusyPoll = 1s;
constexpr int kBusyPolls = 3600;
constexpr qsizetype kRevealedRows = 14;

const QString kImporting = QStringLiteral("Importing Apple Health \u2014 big exports take a minute\u2026");

// How long a result stays on show: its rows revealed one after another, then read.
std::chrono::milliseconds resultSpan(qsizetype rows)
{
    return std::chrono::milliseconds(qint64(std::min(rows, kRevealedRows)) * 70 + 1400);
}

// The end of a reading that found something: its card shows the found rows for their span,
// lets go, and a beat later the part lands (the food after a meal, else the blood work).
// `here` says whether the drops still live: nothing is touched once they went.
QCoro::Task<void> showThenLand(HealthModel &model, DropReading reading, bool meal,
                               std::function<QCoro::Task<void>(std::chrono::milliseconds)> wait,
                               std::function<bool()> here)
{
    model.setReading(reading);
    QCoro::Task<void> showing = wait(resultSpan(reading.found ? reading.found->size() : 0));
    co_await std::move(showing);
    if (!here())
        co_return;
    model.setReading(std::nullopt);
    QCoro::Task<void> pausing = wait(kBeforeLanding);
    co_await std::move(pausing);
    if (!here())
        co_return;
    model.land(meal);
}

// The card lets go and the page says why the file wasn't read.
void letGo(HealthModel &model, const QString &message)
{
    model.setReading(std::nullopt);
    model.setMessage(message, true);
}

// The position of a marker's group in the blood work's order; a group not in it comes last.
int groupPosition(const QString &group)
{
    const QList<PanelStyle> &styles = bloodPanelStyles();
    for (qsizetype i = 0; i < styles.size(); ++i)
        if (styles.at(i).name == group)
            return int(i);
    return 99;
}

// Whether a file name can't go into a request as it is: quotes, backslashes and control or
// format characters.
bool needsNewName(const QString &name)
{
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        return c == u'"' || c == u'\'' || c == u'\\' || c == u'`' || c.category() == QChar::Other_Control
               || c.category() == QChar::Other_Format || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
}

// The tool's reply read as JSON; none when it isn't an object.
std::optional<QJsonObject> replyObject(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

HealthDrops::Kind HealthDrops::kindOf(const QString &path)
{
    if (isHealthExport(path))
        return Kind::Export;
    if (isPhotoFile(path))
        return Kind::Meal;
    return Kind::Report;
}

HealthDrops::HealthDrops(HealthModel &model, Services services, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_services(std::move(services))
{
}

HealthDrops::~HealthDrops()
{
    *m_alive = false;
}

void HealthDrops::shutDown()
{
    m_stopped = true;
    m_queue.clear();
}

QDateTime HealthDrops::now() const
{
    return m_services.now ? m_services.now() : QDateTime::currentDateTime();
}

QCoro::Task<void> HealthDrops::wait(std::chrono::milliseconds span)
{
    if (m_services.sleep) {
        QCoro::Task<void> sleeping = m_services.sleep(span);
        co_await std::move(sleeping);
        co_return;
    }
    co_await sleepFor(span);
}

int HealthDrops::drop(const QStringList &paths)
{
    int taken = 0;
    for (const QString &path : droppedFiles(paths)) {
        if (!QFileInfo(path).isFile())
            continue;
        enqueue(kindOf(path), path);
        ++taken;
    }
    if (taken == 0 && !m_stopped)
        m_model.setMessage(paths.isEmpty() ? QStringLiteral("Only files on this computer can be read here.")
                                           : QStringLiteral("Only files on this computer can be read here: drop a blood "
                                                            "test, a meal photo or your phone's health export."),
                              true);
    return taken;
}

void HealthDrops::readLabReport(const QString &path)
{
    enqueue(Kind::Report, path);
}

void HealthDrops::readMealPhoto(const QString &path)
{
    enqueue(Kind::Meal, path);
}

void HealthDrops::importExport(const QString &path)
{
    enqueue(Kind::Export, path);
}

void HealthDrops::addFiles(const QVariantList &urls)
{
    QStringList paths;
    for (const QVariant &v : urls) {
        const QUrl url = v.toUrl();
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    // The chooser asked for blood tests: every chosen file is read as one, a photo or an export
    // too (a photo never goes the meal's way from here).
    for (const QString &path : std::as_const(paths))
        if (QFileInfo(path).isFile())
            enqueue(Kind::Report, QDir::cleanPath(path));
}

void HealthDrops::pickBloodTests(QWindow *window)
{
    startPick(window, Pick::BloodTests);
}

void HealthDrops::pickMealPhotos(QWindow *window)
{
    startPick(window, Pick::Meals);
}

void HealthDrops::pickExports(QWindow *window)
{
    startPick(window, Pick::Exports);
}

void HealthDrops::startPick(QWindow *window, Pick pick)
{
    if (m_picking)
        return;
    if (!m_picker) {
        switch (pick) {
        case Pick::BloodTests: Q_EMIT pickerUnavailable(); break;
        case Pick::Meals: Q_EMIT mealPickerUnavailable(); break;
        case Pick::Exports: Q_EMIT exportPickerUnavailable(); break;
        }
        return;
    }
    m_picking = true;
    Q_EMIT pickingChanged();
    QCoro::connect(runPick(pickerParent(window), pick), this, [] {});
}

void HealthDrops::addMealPhotos(const QVariantList &urls)
{
    for (const QVariant &v : urls) {
        const QUrl url = v.toUrl();
        if (!url.isLocalFile())
            continue;
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (QFileInfo(path).isFile() && kindOf(path) == Kind::Meal)
            enqueue(Kind::Meal, path);
    }
}

void HealthDrops::addExports(const QVariantList &urls)
{
    for (const QVariant &v : urls) {
        const QUrl url = v.toUrl();
        if (!url.isLocalFile())
            continue;
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (QFileInfo(path).isFile())
            enqueue(Kind::Export, path);
    }
}

QCoro::Task<void> HealthDrops::runPick(QString parentWindow, Pick pick)
{
    QPointer self(this);
    FilePickRequest request;
    switch (pick) {
    case Pick::BloodTests:
        request.title = QStringLiteral("Add blood test");
        request.filters = {FilePickRequest::Filter::pdfsAndPhotos(QStringLiteral("Blood test reports"))};
        break;
    case Pick::Meals:
        request.title = QStringLiteral("Add meal");
        request.filters = {FilePickRequest::Filter{QStringLiteral("Meal photos"),
                                                   {QStringLiteral("image/jpeg"), QStringLiteral("image/png"),
                                                    QStringLiteral("image/heic")},
                                                   {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                                    QStringLiteral("*.png"), QStringLiteral("*.heic")}}};
        break;
    case Pick::Exports:
        request.title = QStringLiteral("Import Apple Health");
        request.filters = {FilePickRequest::Filter{QStringLiteral("Health exports"),
                                                   {QStringLiteral("application/zip"), QStringLiteral("application/xml"),
                                                    QStringLiteral("text/xml")},
                                                   {QStringLiteral("*.zip"), QStringLiteral("*.ZIP"),
                                                    QStringLiteral("*.xml"), QStringLiteral("*.XML")}}};
        break;
    }
    request.multiple = true;
    std::shared_ptr<FilePicker> picker = m_picker;
    QCoro::Task<FilePickAnswer> asking = picker->pick(std::move(request), parentWindow);
    const FilePickAnswer answer = co_await std::move(asking);
    if (!self)
        co_return;
    m_picking = false;
    Q_EMIT pickingChanged();
    switch (answer.kind) {
    case FilePickAnswer::Kind::Chosen: {
        QVariantList urls;
        for (const QString &path : answer.paths)
            urls << QUrl::fromLocalFile(path);
        switch (pick) {
        case Pick::BloodTests: addFiles(urls); break;
        case Pick::Meals: addMealPhotos(urls); break;
        case Pick::Exports: addExports(urls); break;
        }
        break;
    }
    case FilePickAnswer::Kind::Cancelled:
        break;
    case FilePickAnswer::Kind::Unavailable:
        switch (pick) {
        case Pick::BloodTests: Q_EMIT pickerUnavailable(); break;
        case Pick::Meals: Q_EMIT mealPickerUnavailable(); break;
        case Pick::Exports: Q_EMIT exportPickerUnavailable(); break;
        }
        break;
    }
}

void HealthDrops::enqueue(Kind kind, const QString &path)
{
    if (m_stopped)
        return;
    m_queue.push_back(Job{kind, path});
    if (!m_running)
        next();
    else
        showWaiting();
}

void HealthDrops::showWaiting()
{
    const int n = waiting();
    const QString text = n == 1 ? QStringLiteral("1 more file to read after this one")
                                : QStringLiteral("%1 more files to read after this one").arg(n);
    if (n == 0) {
        if (m_waitHold != 0)
            m_model.releaseBusy(std::exchange(m_waitHold, 0));
    } else if (m_waitHold == 0) {
        m_waitHold = m_model.holdBusy(text);
    } else {
        m_model.updateBusy(m_waitHold, text);
    }
}

void HealthDrops::next()
{
    if (m_stopped || m_queue.empty()) {
        m_running = false;
        showWaiting();
        return;
    }
    m_running = true;
    Job job = m_queue.front();
    m_queue.pop_front();
    showWaiting();
    QCoro::connect(run(std::move(job)), this, [this] {
        Q_EMIT readingEnded();
        next();
    });
}

DropReading HealthDrops::startReading(const QString &path, bool photo) const
{
    DropReading reading;
    reading.path = path;
    reading.name = QFileInfo(path).fileName();
    reading.started = now();
    reading.doing = photo ? QStringLiteral("Looking at your meal") : QStringLiteral("Reading your blood test");
    reading.noun = photo ? QStringLiteral("foods") : QStringLiteral("results");
    return reading;
}

QCoro::Task<void> HealthDrops::run(Job job)
{
    switch (job.kind) {
    case Kind::Export: {
        auto importing = runExport(job.path);
        co_await std::move(importing);
        co_return;
    }
    case Kind::Meal: {
        const DropReading reading = startReading(job.path, true);
        m_model.setMessage(QString());
        m_model.setReading(reading);
        auto reading_ = runPhoto(reading);
        co_await std::move(reading_);
        co_return;
    }
    case Kind::Report: {
        const DropReading reading = startReading(job.path, false);
        m_model.setMessage(QString());
        m_model.setReading(reading);
        auto reading_ = runReport(reading);
        co_await std::move(reading_);
        co_return;
    }
    }
}

QCoro::Task<void> HealthDrops::runExport(QString path)
{
    QPointer self(this);
    if (!m_services.importExport) {
        m_model.setMessage(QStringLiteral("Health exports can't be imported right now."), true);
        co_return;
    }
    const int hold = m_model.holdBusy(kImporting);
    ExportRun run = m_services.importExport(path);
    const std::expected<QString, QString> done = co_await std::move(run.done);
    if (!self)
        co_return;
    m_model.releaseBusy(hold);
    m_model.setMessage(done ? *done : done.error(), !done);
    m_model.reload();
}

QCoro::Task<void> HealthDrops::holdUntil(const DropReading &reading, std::chrono::milliseconds least)
{
    const qint64 shown = reading.started.msecsTo(now());
    if (shown < least.count())
        co_await wait(std::chrono::milliseconds(least.count() - std::max<qint64>(shown, 0)));
}

QList<DropReading::Found> HealthDrops::markerRows(QList<LabMarker> markers,
                                                 const std::function<QList<LabMarker>(const QString &key)> &history)
{
    markers.removeIf([](const LabMarker &m) { return !std::isfinite(m.value); });
    std::stable_sort(markers.begin(), markers.end(), [](const LabMarker &a, const LabMarker &b) {
        const int pa = groupPosition(a.group);
        const int pb = groupPosition(b.group);
        if (pa != pb)
            return pa < pb;
        return a.name < b.name;
    });
    QList<DropReading::Found> rows;
    for (const LabMarker &m : std::as_const(markers)) {
        DropReading::Found row;
        row.id = m.key;
        row.name = m.name;
        QString value = numberText(m.value);
        if (m.bound == QLatin1String("<") || m.bound == QLatin1String(">"))
            value = *m.bound + u' ' + value;
        row.value = value + u' ' + unitText(m.unit);
        const bool below = m.low && m.value < *m.low;
        const bool above = m.high && m.value > *m.high;
        row.tint = below                  ? QStringLiteral("#FF9F0A")
                   : above                ? QStringLiteral("#FF453A")
                   : (m.low || m.high)    ? QStringLiteral("#30D158")
                                          : QString();
        row.alert = below || above;
        if (history)
            if (const std::optional<MarkerChange> change = markerChange(m, history(m.key))) {
                const QString text = cardChangeText(change->pct);
                if (!text.isEmpty()) {
                    row.change = text;
                    row.better = change->better;
                }
            }
        rows << row;
    }
    return rows;
}

QCoro::Task<void> HealthDrops::runReport(DropReading reading)
{
    QPointer self(this);
    const std::shared_ptr<bool> alive = m_alive;
    const QString path = reading.path;
    std::expected<QString, QString> run = std::unexpected(QStringLiteral("Blood tests can't be read right now."));
    if (m_services.importLabReport) {
        auto running = m_services.importLabReport(path);
        run = co_await std::move(running);
        if (!*alive || !self)
            co_return;
    }
    co_await holdUntil(reading, kCardAtLeast);
    if (!*alive || !self)
        co_return;

    if (!run) {
        letGo(m_model, run.error());
        m_model.reload();
        co_return;
    }
    const std::optional<QJsonObject> reply = replyObject(*run);
    if (reply && reply->value(QStringLiteral("read_automatically")) == QJsonValue(false)) {
        // Not readable on this computer: the user's AI reads it in the side chat.
        m_model.setReading(std::nullopt);
        auto handing = handOver(path);
        co_await std::move(handing);
        if (*alive && self)
            m_model.reload();
        co_return;
    }

    // The markers this run saved: the report's (the tool stores the real path) of the day the
    // reply names, so an older report once kept at the same path stays out.
    const QString key = QFileInfo(path).canonicalFilePath();
    const QString day = reply ? reply->value(QStringLiteral("date")).toString() : QString();
    std::function<HealthStore &()> storeOf = m_services.store;
    const QLocale locale;
    struct Found {
        QList<DropReading::Found> rows;
        QString summary;
    };
    QFuture<Found> collecting = QtConcurrent::run([storeOf, key, day, locale] {
        Found found;
        if (!storeOf || key.isEmpty())
            return found;
        const HealthStore &store = storeOf();
        QList<LabMarker> mine;
        for (const LabMarker &m : store.data().markers)
            if (m.report == key && (day.isEmpty() || mediumDayText(m.date.toTimeZone(store.zone()).date(), locale) == day))
                mine << m;
        found.rows = markerRows(mine, [&store](const QString &k) { return store.markers(k); });
        if (!mine.isEmpty()) {
            QStringList parts;
            if (mine.first().lab && !mine.first().lab->isEmpty())
                parts << *mine.first().lab;
            parts << mediumDayText(mine.first().date.toTimeZone(store.zone()).date(), locale);
            found.summary = parts.join(QStringLiteral(" \u00b7 "));
        }
        return found;
    });
    const Found found = co_await collecting;
    if (!*alive || !self)
        co_return;
    reading.found = found.rows;
    reading.summary = found.summary;
    reading.foundAt = now();
    auto landing = showThenLand(m_model, reading, false, [this](std::chrono::milliseconds span) { return wait(span); },
                                [self, alive] { return *alive && self; });
    co_await std::move(landing);
}

QCoro::Task<void> HealthDrops::runPhoto(DropReading reading)
{
    QPointer self(this);
    const std::shared_ptr<bool> alive = m_alive;
    const QString path = reading.path;

    // A photo of a report is a report: its text is read on this computer before any AI sees the
    // photo, and only then, when it doesn't read as one, asked of the AI.
    QString text;
    if (m_services.documentText) {
        auto reading_ = m_services.documentText(path);
        text = (co_await std::move(reading_)).value_or(QString());
        if (!*alive || !self)
            co_return;
    }
    bool report = false;
    if (!text.trimmed().isEmpty()) {
        QFuture<qsizetype> parsing = QtConcurrent::run([text] { return LabReport::parse(text).size(); });
        report = (co_await parsing) >= kLabRowsForAutomatic;
        if (!*alive || !self)
            co_return;
        if (!report && m_services.readsAsLabReport) {
            auto asking = m_services.readsAsLabReport(path, text);
            report = co_await std::move(asking);
            if (!*alive || !self)
                co_return;
        }
    }
    if (report) {
        DropReading asReport = startReading(path, false);
        asReport.id = reading.id;
        asReport.started = reading.started;
        m_model.setReading(asReport);
        auto reading_ = runReport(asReport);
        co_await std::move(reading_);
        co_return;
    }

    MealRead meal = std::unexpected(QStringLiteral("Meal photos can't be read right now."));
    if (m_services.readMealPhoto) {
        auto reading_ = m_services.readMealPhoto(path);
        meal = co_await std::move(reading_);
        if (!*alive || !self)
            co_return;
    }
    co_await holdUntil(reading, kCardAtLeast);
    if (!*alive || !self)
        co_return;
    if (!meal) {
        letGo(m_model, meal.error());
        co_return;
    }
    if (const auto *notFood = std::get_if<food::NotFood>(&*meal)) {
        letGo(m_model, QStringLiteral("That doesn't look like a meal (%1), so nothing was logged.").arg(notFood->what));
        co_return;
    }
    const food::Meal &logged = std::get<food::Meal>(*meal);
    QList<DropReading::Found> rows;
    for (qsizetype i = 0; i < logged.items.size(); ++i) {
        const food::FoodItem &item = logged.items.at(i);
        DropReading::Found row;
        row.id = QString::number(i);
        row.name = item.name;
        row.value = std::isfinite(item.calories) ? QString::number(std::llround(std::clamp(item.calories, -1e9, 1e9))) + QStringLiteral(" kcal")
                                                 : QStringLiteral("\u2014");
        row.tint = QStringLiteral("#F97316");
        if (item.ml && std::isfinite(*item.ml))
            row.change = QString::number(qint64(std::trunc(std::clamp(*item.ml, -1e9, 1e9)))) + QStringLiteral(" ml");
        else if (item.grams && std::isfinite(*item.grams))
            row.change = QString::number(qint64(std::trunc(std::clamp(*item.grams, -1e9, 1e9)))) + QStringLiteral(" g");
        rows << row;
    }
    const food::Nutrients total = logged.total();
    const auto whole = [](double v) {
        return std::isfinite(v) ? QString::number(std::llround(std::clamp(v, -1e9, 1e9))) : QStringLiteral("\u2014");
    };
    reading.noun = logged.items.size() == 1 ? QStringLiteral("food") : QStringLiteral("foods");
    reading.found = rows;
    reading.summary = logged.title + QStringLiteral(" \u00b7 ") + whole(total.calories) + QStringLiteral(" kcal \u00b7 ")
                      + whole(total.protein) + QStringLiteral(" g protein");
    reading.foundAt = now();
    auto landing = showThenLand(m_model, reading, true, [this](std::chrono::milliseconds span) { return wait(span); },
                                [self, alive] { return *alive && self; });
    co_await std::move(landing);
}

std::function<QCoro::Task<std::optional<QString>>(QString)> HealthDrops::onDeviceText(std::shared_ptr<TextRecognizer> recognizer)
{
    return [recognizer](QString path) { return ReadFile::documentText(std::move(path), recognizer); };
}

std::optional<QString> HealthDrops::plainNamed(const QString &path, const QString &folder, const QDateTime &now)
{
    const QFileInfo info(path);
    if (!needsNewName(info.fileName()))
        return path;
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return std::nullopt;
    const QDateTime before = now.addDays(-30);
    for (const QFileInfo &old : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        if (old.fileName().startsWith(QLatin1String("blood-test-")) && old.lastModified() < before)
            QFile::remove(old.filePath());
    QString suffix;
    for (const QChar c : info.suffix())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            suffix += c.toLower();
    const QString made = QDir(folder).filePath(QStringLiteral("blood-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces)
                                               + (suffix.isEmpty() ? QString() : u'.' + suffix));
    if (!QFile::copy(path, made))
        return std::nullopt;
    return made;
}

QString HealthDrops::handOverRequest(const QString &path)
{
    return QStringLiteral("Add the blood test results in ") + quotedPathForRequest(QFileInfo(path).fileName())
           + QStringLiteral(" to my health dashboard.");
}

QString HealthDrops::handOverContext(const QString &path)
{
    return QStringLiteral("The user dropped this blood test report on the health page; it is on this computer: ")
           + quotedPathForRequest(path)
           + QStringLiteral(". Read it with import_lab_report; it couldn't be read automatically, so read every result "
                            "(name, value, unit, reference range) from the text it gives and save them with "
                            "save_lab_results.");
}

QCoro::Task<void> HealthDrops::handOver(QString path)
{
    QPointer self(this);
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<const HandOverChat> chat = m_chat;
    const QString name = QFileInfo(path).fileName();
    if (!chat || !chat->startFresh) {
        m_model.setMessage(QStringLiteral("Mivel couldn't read %1 itself, and there's no chat to hand it to: add it in "
                                          "the side chat once it's running.")
                               .arg(name),
                           true);
        co_return;
    }
    m_model.setMessage(QStringLiteral("Mivel is reading this one with your AI \u2014 see the side chat."));
    for (int polls = 0; polls < kBusyPolls && chat->isRunning && chat->isRunning(); ++polls) {
        co_await wait(kBusyPoll);
        if (!*alive || !self)
            co_return;
    }
    if (chat->isRunning && chat->isRunning()) {
        m_model.setMessage(QStringLiteral("Your AI was busy for an hour \u2014 drop %1 again to read it with it.").arg(name), true);
        co_return;
    }
    // Sending would take what the user is typing or attached with it: ask them instead.
    if (chat->hasDraft && chat->hasDraft()) {
        m_model.setMessage(QStringLiteral("You have a message or files waiting in the side chat \u2014 send or clear "
                                          "them, then drop %1 again.")
                               .arg(name),
                           true);
        co_return;
    }
    const std::optional<QString> sent = plainNamed(path, m_services.copies, now());
    if (!sent) {
        m_model.setMessage(QStringLiteral("Mivel couldn't make a copy of %1 to hand to your AI: rename it and drop it again.").arg(name),
                           true);
        co_return;
    }
    if (chat->showPanel)
        chat->showPanel();
    chat->startFresh(handOverRequest(*sent), handOverContext(*sent));
}

} // namespace mivel::health
