#pragma once

// What the life page's QML asks of C++ beyond the life model: the part bar's items (read afresh
// when a life setting changes), the payments part's rows, the focus keys' parts and scroll
// targets, and the page's actions: files dropped on it, "Add statement" through the file
// picker (the desktop's chooser; when none answers the page shows its own dialog and hands the
// choice back), and removing a statement's payments (asked on the page first; the ledger is
// written off the main thread and the page shows the removal only once it was saved).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "money/expense.h"

#include <QCoro/QCoroTask>

#include <list>

#include <QWindow>

namespace mivel {

class FilePicker;
class LifeDrops;
class LifeModel;
class LifeSettings;
class MoneyStore;

class LifePageActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the life area over the life model")
    // [{raw, title}] of the part bar.
    Q_PROPERTY(QVariantList parts READ parts NOTIFY partsChanged)
    // Whether the forecast card shows in the bills part ("life.moneyAlerts").
    Q_PROPERTY(bool moneyAlerts READ moneyAlerts NOTIFY partsChanged)
    // [{name, tint, detail, amount, share}], the current month's wide name.
    Q_PROPERTY(QVariantList merchants READ merchants NOTIFY rowsChanged)
    Q_PROPERTY(QString monthName READ monthName NOTIFY rowsChanged)
    // [{id, name, letter, tint, detail, amount, positive}] and "12 recent".
    Q_PROPERTY(QVariantList latest READ latest NOTIFY rowsChanged)
    Q_PROPERTY(QString latestNote READ latestNote NOTIFY rowsChanged)
    // [{source, fileName, detail, count}] and "2 on this computer".
    Q_PROPERTY(QVariantList statements READ statements NOTIFY rowsChanged)
    Q_PROPERTY(QString statementsDetail READ statementsDetail NOTIFY rowsChanged)
    // The source whose payments are being removed ("" for none).
    Q_PROPERTY(QString removing READ removing NOTIFY removingChanged)
    // After a statement was removed: "Removed 23 payments of march.csv." until undone or another
    // removal; empty when there is nothing to undo.
    Q_PROPERTY(QString undoText READ undoText NOTIFY undoChanged)
    // Where the page's own file dialog opens: the user's Downloads folder.
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT)
    // Whether the page is on screen (set by the page from the dashboard's value).
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)

public:
    LifePageActions(LifeModel &model, LifeDrops &drops, LifeSettings &settings, MoneyStore &ledger,
                    FilePicker *picker, QObject *parent = nullptr);
    ~LifePageActions() override;

    [[nodiscard]] QVariantList parts() const;
    // The app keeps documents (an area brings the Documents part): the part bar offers it.
    void setDocumentsKept(bool kept)
    {
        if (kept == m_documentsKept)
            return;
        m_documentsKept = kept;
        Q_EMIT partsChanged();
    }
    [[nodiscard]] bool moneyAlerts() const;
    [[nodiscard]] QVariantList merchants() const { return m_merchants; }
    [[nodiscard]] QString monthName() const;
    [[nodiscard]] QVariantList latest() const { return m_latest; }
    [[nodiscard]] QString latestNote() const { return m_latestNote; }
    [[nodiscard]] QVariantList statements() const { return m_statements; }
    [[nodiscard]] QString statementsDetail() const { return m_statementsDetail; }
    [[nodiscard]] QString removing() const { return m_removing; }
    [[nodiscard]] QString undoText() const { return m_undoText; }
    [[nodiscard]] bool onScreen() const { return m_onScreen; }
    [[nodiscard]] QUrl startFolder() const;
    void setOnScreen(bool on)
    {
        if (on == m_onScreen)
            return;
        m_onScreen = on;
        Q_EMIT onScreenChanged();
    }

    // The part holding a focus key ("latest" → "payments") and where the page scrolls for it.
    Q_INVOKABLE QString partForSection(const QString &key) const;
    Q_INVOKABLE QString scrollTarget(const QString &key) const;

    // Local paths dropped on the page; how many were taken.
    Q_INVOKABLE int drop(const QVariantList &paths);
    // "Add statement": the desktop's chooser; pickerUnavailable() when none answers.
    Q_INVOKABLE void pickStatements(QWindow *window = nullptr);
    // The files chosen in the page's own dialog (url values), read as statements.
    Q_INVOKABLE void addStatements(const QVariantList &urls);
    // "Add document": the desktop's chooser for PDFs and pictures, each chosen file read as a
    // dropped document is; pickerUnavailable(true) when none answers.
    Q_INVOKABLE void pickDocuments(QWindow *window = nullptr);
    // The files chosen in the page's own document dialog (url values), read as documents.
    Q_INVOKABLE void addDocuments(const QVariantList &urls);
    // Removes every payment of the statement; statementRemoved tells how it went.
    Q_INVOKABLE void removeStatement(const QString &source);
    // Puts the last removed statement's payments back (the undo bar and Ctrl+Z); undone tells
    // how it went.
    Q_INVOKABLE void undoRemove();

Q_SIGNALS:
    void partsChanged();
    void rowsChanged();
    void removingChanged();
    void onScreenChanged();
    // No chooser answered: the page opens its own dialog, for documents or for statements.
    void pickerUnavailable(bool documents);
    // `error` is empty when the payments were removed and saved.
    void statementRemoved(const QString &source, int removed, const QString &error);
    void undoChanged();
    // `error` is empty when the payments are back and saved.
    void undone(int restored, const QString &error);

public:
    // The orders list is kept (the paperwork area is there): the part bar offers Orders.
    void setOrdersKept(bool kept);

private:
    void rebuildRows();
    QCoro::Task<void> runPick(QString parentWindow, bool documents);
    void readStatements(const QStringList &paths);
    void readDocuments(const QStringList &paths);

    LifeModel &m_model;
    LifeDrops &m_drops;
    LifeSettings &m_settings;
    bool m_ordersKept = false;
    MoneyStore &m_ledger;
    FilePicker *m_picker;
    QVariantList m_merchants;
    QVariantList m_latest;
    QString m_latestNote;
    QVariantList m_statements;
    QString m_statementsDetail;
    QString m_shownMonth; // the month name the rows were last told with
    QString m_removing;
    QList<Expense> m_removed; // the last removed statement's payments, for undo
    QString m_undoText;
    bool m_undoing = false;
    bool m_picking = false;
    bool m_onScreen = false;
    bool m_documentsKept = false;
    std::list<QCoro::Task<void>> m_running;
};

// The life page's parts as the dashboard's section bar offers them in its caption while the life
// page is shown: one item per part of the part bar, in its order, and the label "Life · " with the
// shown part's title ("Money" when the model's part isn't offered, say bills with the bills switch
// off). Choosing sets the life model's part; choosing the part shown changes nothing.
class LifePartMenu : public QObject
{
    Q_OBJECT
    // [{"value": "money", "title": "Money"}, ...]
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString current READ current NOTIFY changed)
    // "Money, payments, subscriptions and bills"
    Q_PROPERTY(QString help READ help NOTIFY changed)

public:
    LifePartMenu(LifeModel &model, LifePageActions &page, QObject *parent = nullptr);

    [[nodiscard]] QVariantList items() const;
    [[nodiscard]] QString label() const;
    // The offered part shown ("money" when the model's part isn't offered).
    [[nodiscard]] QString current() const;
    [[nodiscard]] QString help() const;
    Q_INVOKABLE void choose(const QString &value);

Q_SIGNALS:
    void changed();

private:
    LifeModel &m_model;
    LifePageActions &m_page;
};

} // namespace mivel
