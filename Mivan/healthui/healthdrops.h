#pragma once

// Files dropped on (or chosen for) the health page. Each file goes its way by its name
// (`kindOf`): a ".zip" in any case, or a file named exactly "export.xml", is the phone's health
// export and is imported with the import's own caps; a picture is a meal photo; anything else a
// blood-test report. Only local, regular files are taken: a drop with no such file is refused.
//
// The files are read one at a time, in the order they came; `busy` says how many wait. A report
// is read on this computer by the "import_lab_report" tool run without a chat; its card
// (HealthModel::reading) shows "Reading your blood test" for at least 1.5 s, then the values this
// run saved (the report's rows of this reading's day, never older ones of a report at the same
// path) for min(n, 14) × 0.07 + 1.4 s, then it lets go, and 0.25 s later the blood work lands.
// A photo is read on this computer first: when its text reads as three lab rows or more it is a
// report and goes the report's way before any AI sees it; otherwise, when the AI's one-item read
// of that text (which stores and routes nothing) calls it a lab report, it goes the report's way
// too; else it is read as a meal with the user's AI and logged, and the food lands.
//
// A report the tool can't read on this computer is handed to the user's AI in the side chat
// (`HandOverChat`): the request names the file, the AI is told its full path as quoted data,
// and a file whose name holds quotes, backslashes or control characters goes as a copy under a
// new name. The hand-over never takes the user's work: while the chat's last turn runs it waits
// (1 s at a time, about an hour at most); with a draft typed or files attached in the chat it
// sends nothing and says to send or clear them and drop the file again.

#include "food/meals.h"
#include "food/photoanswer.h"
#include "healthstore/healthrecords.h"
#include "healthui/healthsettings.h"
#include "life/dropreading.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWindow>

#include <chrono>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <variant>


namespace mivel {
struct HandOverChat;
class FilePicker;
class TextRecognizer;
} // namespace mivel

namespace mivel::health {

class HealthModel;
class HealthStore;

class HealthDrops : public QObject
{
    Q_OBJECT
    // A chooser is open ("Add blood test" waits for it).
    Q_PROPERTY(bool picking READ picking NOTIFY pickingChanged)
public:
    enum class Kind { Export, Meal, Report };
    // The way a file goes, by its name.
    [[nodiscard]] static Kind kindOf(const QString &path);

    using MealRead = std::expected<std::variant<food::Meal, food::NotFood>, QString>;
    struct Services {
        std::function<HealthStore &()> store;
        // "import_lab_report" run without a chat on `path`: the tool's reply, or its failure's text.
        std::function<QCoro::Task<std::expected<QString, QString>>(QString path)> importLabReport;
        // A photo read with the user's AI and logged as a meal (HealthArea::readMealPhoto).
        std::function<QCoro::Task<MealRead>(QString path)> readMealPhoto;
        // The phone's health export imported into the store (its caps, its progress).
        std::function<ExportRun(QString path)> importExport;
        // The file's text read on this computer (a picture's recognised text); none: no text.
        std::function<QCoro::Task<std::optional<QString>>(QString path)> documentText;
        // Whether the AI's one-item read of a photo's text calls it a lab report (none: not asked).
        std::function<QCoro::Task<bool>(QString path, QString text)> readsAsLabReport;
        // Where files with names that can't go to the AI as they are get their copies.
        QString copies;
        // Waits (tests give a fake clock); empty: a real timer.
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep;
        std::function<QDateTime()> now;
    };

    // `model` outlives this object.
    HealthDrops(HealthModel &model, Services services, QObject *parent = nullptr);
    ~HealthDrops() override;

    // The side chat the hand-over sends to (none: a report the computer can't read is left with a
    // message), and the desktop's file chooser of "Add blood test" (none: the page's own dialog).
    void useChat(std::shared_ptr<const HandOverChat> chat) { m_chat = std::move(chat); }
    void useFilePicker(std::shared_ptr<FilePicker> picker) { m_picker = std::move(picker); }

    // The page's drop: local paths (FileDrop's). Each regular file is queued its way; the answer
    // is how many were taken (0: the drop is refused and the message says why).
    Q_INVOKABLE int drop(const QStringList &paths);
    // "Add blood test": the desktop's chooser for PDFs and pictures; every chosen file, a picture
    // too, is read as a report (never as a meal). `pickerUnavailable` asks the page for its dialog.
    Q_INVOKABLE void pickBloodTests(QWindow *window = nullptr);
    // The page's own dialog's answer (file URLs).
    Q_INVOKABLE void addFiles(const QVariantList &urls);
    // The food part's "Add meal": the desktop's chooser for photos, each read as a meal (a photo
    // of a report still goes the report's way); `mealPickerUnavailable` asks for the page's dialog.
    Q_INVOKABLE void pickMealPhotos(QWindow *window = nullptr);
    // That dialog's answer: the pictures among the file URLs.
    Q_INVOKABLE void addMealPhotos(const QVariantList &urls);
    // "Import from Apple Health": the desktop's chooser for the phone's exports (zip and XML),
    // each chosen file imported in turn; `exportPickerUnavailable` asks for the page's dialog.
    Q_INVOKABLE void pickExports(QWindow *window = nullptr);
    // That dialog's answer: every chosen file is imported as an export.
    Q_INVOKABLE void addExports(const QVariantList &urls);

    // Queue one file as a report, a photo or an export (tests, the chooser).
    void readLabReport(const QString &path);
    void readMealPhoto(const QString &path);
    void importExport(const QString &path);

    // How many files wait behind the one being read; whether one is read.
    [[nodiscard]] int waiting() const { return int(m_queue.size()); }
    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] bool picking() const { return m_picking; }

    // The found rows of a report's markers, in blood-work group order, then by name; `history`
    // gives a key's results oldest first.
    [[nodiscard]] static QList<DropReading::Found>
    markerRows(QList<LabMarker> markers, const std::function<QList<LabMarker>(const QString &key)> &history);
    // The request the side chat shows for a report, and what the AI is told beside it (the path as
    // quoted data, the tools).
    [[nodiscard]] static QString handOverRequest(const QString &path);
    [[nodiscard]] static QString handOverContext(const QString &path);
    // `path` itself when its name may go to the AI as it is; else a copy in `folder` under a new
    // name with the same extension (none when it can't be made). Copies made there more than 30
    // days before `now` are removed first.
    [[nodiscard]] static std::optional<QString> plainNamed(const QString &path, const QString &folder,
                                                           const QDateTime &now);
    // A file's text read on this computer (a PDF's text, a picture's recognised rows).
    [[nodiscard]] static std::function<QCoro::Task<std::optional<QString>>(QString path)>
    onDeviceText(std::shared_ptr<TextRecognizer> recognizer);

    // Stops: nothing more starts, and what runs lets go at its next step.
    void shutDown();

Q_SIGNALS:
    void pickerUnavailable();
    void mealPickerUnavailable();
    void exportPickerUnavailable();
    void pickingChanged();
    // A file's reading ended (landed, failed or handed over).
    void readingEnded();

private:
    struct Job {
        Kind kind;
        QString path;
    };
    void enqueue(Kind kind, const QString &path);
    void next();
    void showWaiting();
    QCoro::Task<void> run(Job job);
    QCoro::Task<void> runReport(DropReading reading);
    QCoro::Task<void> runPhoto(DropReading reading);
    QCoro::Task<void> runExport(QString path);
    QCoro::Task<void> handOver(QString path);
    enum class Pick { BloodTests, Meals, Exports };
    void startPick(QWindow *window, Pick pick);
    QCoro::Task<void> runPick(QString parentWindow, Pick pick);
    QCoro::Task<void> wait(std::chrono::milliseconds span);
    QCoro::Task<void> holdUntil(const DropReading &reading, std::chrono::milliseconds least);
    [[nodiscard]] DropReading startReading(const QString &path, bool photo) const;
    [[nodiscard]] QDateTime now() const;

    HealthModel &m_model;
    Services m_services;
    std::shared_ptr<const HandOverChat> m_chat;
    std::shared_ptr<FilePicker> m_picker;
    std::deque<Job> m_queue;
    bool m_running = false;
    bool m_picking = false;
    bool m_stopped = false;
    int m_waitHold = 0; // the model's busy hold of "n more files" (0: none)
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mivel::health
