#pragma once

// The row of one promise in the morning window's to-do list and the dashboard's promise lists:
// the promise as a task, the other person's reply, to whom, where and when it was said, and the
// two ways to settle it ("Done", "Not needed"). Settling records the verdict through the
// promise marks, hides the row, hands the owner an undo offer (when the owner takes one) and
// asks the dashboard to reload. Running the offer removes the marks and brings the row back.
// Folded out, the row shows the promise card (Mivel.Promises), which settles the promise its
// own way and then only hides the row (`cardSettled`): no undo offer comes from there.
//
// The view (BriefPromiseRow.qml) only draws this model; the hover state is the view's own.

#include "agent/tools/undoable.h"
#include "promises/briefpromise.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <expected>
#include <functional>

namespace mivel::brief {

// Where the verdicts on promises are kept (the signal marks).
class PromiseMarks
{
public:
    virtual ~PromiseMarks() = default;
    // Records "done" (notNeeded false) or "not needed" for the promise; returns the action that
    // removes what was recorded.
    virtual std::function<void()> setMarked(const Promise &promise, bool notNeeded) = 0;
    // The same, or the sentence saying why it couldn't be kept (then nothing was recorded).
    virtual std::expected<std::function<void()>, QString> mark(const Promise &promise, bool notNeeded)
    {
        return setMarked(promise, notNeeded);
    }
};

struct BriefPromiseRowServices {
    PromiseMarks *marks = nullptr; // required
    // Reloads the dashboard (without forcing fresh searches) after a verdict.
    std::function<void()> reloadDashboard;
    // The owner's undo slot; empty when the owner offers no undo (the dashboard's lists).
    std::function<void(Undoable)> settled;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // The process's launch arguments (for the sample runs).
    QStringList arguments;
    std::chrono::milliseconds sampleOpenAfter{3000};
};

class BriefPromiseRowModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString mainText READ mainText CONSTANT)
    // The line as it was said.
    Q_PROPERTY(QString promiseText READ promiseText CONSTANT)
    Q_PROPERTY(QString replyLine READ replyLine CONSTANT)
    // The whole promise, as the folded-out promise card takes it.
    Q_PROPERTY(QVariant promiseValue READ promiseValue CONSTANT)
    Q_PROPERTY(QString sourceLine READ sourceLine NOTIFY sourceLineChanged)
    Q_PROPERTY(QString saidLine READ saidLine NOTIFY sourceLineChanged)
    Q_PROPERTY(bool open READ open NOTIFY openChanged)
    Q_PROPERTY(bool gone READ gone NOTIFY goneChanged)
    // False when a verdict came back undone: the row comes back without its leaving movement.
    Q_PROPERTY(bool animateGone READ animateGone NOTIFY animateGoneChanged)
    // Why the last verdict couldn't be kept (the row stays); empty otherwise.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    BriefPromiseRowModel(Promise promise, BriefPromiseRowServices services, QObject *parent = nullptr);

    [[nodiscard]] const Promise &promise() const { return m_promise; }
    [[nodiscard]] QString mainText() const;
    [[nodiscard]] QString promiseText() const { return m_promise.text; }
    [[nodiscard]] QString replyLine() const;
    [[nodiscard]] QVariant promiseValue() const { return QVariant::fromValue(m_promise); }
    [[nodiscard]] QString sourceLine() const;
    // Only when it was said: "you said this · yesterday".
    [[nodiscard]] QString saidLine() const;
    [[nodiscard]] bool open() const { return m_open; }
    [[nodiscard]] bool gone() const { return m_gone; }
    [[nodiscard]] bool animateGone() const { return m_animateGone; }
    [[nodiscard]] QString problem() const { return m_problem; }

    // "Done" (false) and "Not needed" (true).
    Q_INVOKABLE void settle(bool notNeeded);
    // The folded-out card recorded the verdict itself: the row leaves, offering no undo.
    Q_INVOKABLE void cardSettled();
    Q_INVOKABLE void toggleOpen();
    // The row came into view: a sample promise (its source ends with "(sample)") opens by itself
    // a moment later when Mivel was started with "--show-brief-sample".
    Q_INVOKABLE void cameIntoView();
    // The relative time in the source line moves on; the view asks again when it shows.
    Q_INVOKABLE void refresh();

    // The undo offer's title: "Send the deck — done", "Send the deck — not needed".
    [[nodiscard]] static QString undoTitle(const QString &main, bool notNeeded);

Q_SIGNALS:
    void openChanged();
    void goneChanged();
    void animateGoneChanged(); // sent before goneChanged, so the view knows how to move first
    void sourceLineChanged();
    void problemChanged();

private:
    void setGone(bool gone, bool animated);

    Promise m_promise;
    BriefPromiseRowServices m_services;
    bool m_open = false;
    bool m_gone = false;
    bool m_animateGone = true;
    QString m_problem;
    QString m_sourceLine;
    QString m_saidLine;
    QTimer m_sampleTimer;
};

} // namespace mivel::brief
