#pragma once

// The confirmation card's view model: which of its four looks to draw, and its texts.
//
//   ConfirmCardModel { state: item.state }

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class ConfirmState;

class ConfirmCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *state READ state WRITE setState NOTIFY stateChanged)
    // "open", "approved", "declined" or "autopilot"
    Q_PROPERTY(QString look READ look NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY stateChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY stateChanged)
    Q_PROPERTY(bool destructive READ destructive NOTIFY stateChanged)
    // "trash.fill" for a destructive request, else "exclamationmark.triangle.fill"
    Q_PROPERTY(QString tileSymbol READ tileSymbol NOTIFY stateChanged)
    // The first five items, the home folder written "~"
    Q_PROPERTY(QStringList shownItems READ shownItems NOTIFY stateChanged)
    // "and 7 more", or empty
    Q_PROPERTY(QString moreLine READ moreLine NOTIFY stateChanged)
    // What the request reaches: "It writes files and uses the network.", or empty
    Q_PROPERTY(QString touchesLine READ touchesLine NOTIFY stateChanged)
    // The answered line: the title without "?", after "Cancelled: " when declined
    Q_PROPERTY(QString answeredText READ answeredText NOTIFY changed)
    // "checkmark", "xmark" or "bolt.fill"; empty while open
    Q_PROPERTY(QString answeredSymbol READ answeredSymbol NOTIFY changed)
    // How long an open card must have been on screen before a key answers it, in milliseconds.
    Q_PROPERTY(int keyDelay READ keyDelay CONSTANT)

public:
    explicit ConfirmCardModel(QObject *parent = nullptr);

    [[nodiscard]] QObject *state() const;
    void setState(QObject *state);

    [[nodiscard]] QString look() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString detail() const;
    [[nodiscard]] QString confirmLabel() const;
    [[nodiscard]] bool destructive() const;
    [[nodiscard]] QString tileSymbol() const;
    [[nodiscard]] QStringList shownItems() const;
    [[nodiscard]] QString moreLine() const;
    [[nodiscard]] QString touchesLine() const;
    [[nodiscard]] QString answeredText() const;
    [[nodiscard]] QString answeredSymbol() const;

    static constexpr int kKeyDelay = 800;
    [[nodiscard]] int keyDelay() const { return kKeyDelay; }

    // Whether an open card may take the focus from `focused` (the window's focused item): never
    // from a field that takes typing, empty or not, so the words and the Return meant for the
    // message being written stay in the composer.
    Q_INVOKABLE bool mayTakeFocusFrom(QObject *focused) const;

    // The card is on screen: keys may answer it keyDelay after the first time.
    Q_INVOKABLE void noteShown();
    // Whether a key may answer the card now: it is open, has been on screen for keyDelay, and
    // the key isn't one held down since before (`autoRepeat`). A Return typed for something else
    // as the card appears is swallowed; a click answers at any time.
    Q_INVOKABLE bool keyMayAnswer(bool autoRepeat) const;

    // The buttons: approve (Return) and cancel (Escape); both answer by the user, once.
    Q_INVOKABLE void approve();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void stateChanged();
    void changed();

private:
    QPointer<ConfirmState> m_state;
    QElapsedTimer m_shown;
};

} // namespace mivel
