#pragma once

// What the pairing window shows: the code of the open offer as "ABCD EFGH" with its countdown
// ("Works once, for 9:59", and once under a second is left "This code has expired", the code
// still up), the pairing link its QR code carries, and the three ends of an offer (paired, used
// up, failed: no code could be made, the link is switched off, or the phone couldn't be kept). Opening the window opens an offer; closing it, however it
// closes, withdraws the offer. A 1 s timer runs only while the window is open.

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace mivel::phone {

class LinkService;

// The QR code of `text` at error correction level M, one pixel per module, with a quiet zone of
// four modules, black on white; a null image when the text doesn't fit a QR code.
[[nodiscard]] QImage pairingQr(const QString &text);

class PairingWindowModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString codeText READ codeText NOTIFY changed)
    Q_PROPERTY(QString validityText READ validityText NOTIFY changed)
    Q_PROPERTY(QString pairingUrl READ pairingUrl NOTIFY changed)
    Q_PROPERTY(QString qrKey READ qrKey NOTIFY changed)
    Q_PROPERTY(QString pairedText READ pairedText NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(QString reachProblem READ reachProblem NOTIFY changed)
    Q_PROPERTY(bool offersNewCode READ offersNewCode NOTIFY changed)
    Q_PROPERTY(QString newCodeText READ newCodeText NOTIFY changed)
public:
    enum class State {
        Closed,  // the window isn't open
        Showing, // the open offer's code, working or run out
        Used,    // the code was used (a phone paired, or five wrong codes)
        Paired,  // a phone paired with it
        Failed,  // no code could be made, or the phone that proved it couldn't be kept
        Checking, // a code is drawn, shown once the keyring is known to keep the phone's key
    };
    Q_ENUM(State)

    PairingWindowModel(LinkService &service, std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); },
                       QObject *parent = nullptr);
    ~PairingWindowModel() override;

    [[nodiscard]] State state() const;
    [[nodiscard]] QString codeText() const;
    [[nodiscard]] QString validityText() const;
    [[nodiscard]] QString pairingUrl() const;
    // The pairing link's UTF-8 bytes in hex, as the QR code's image provider takes it.
    [[nodiscard]] QString qrKey() const;
    [[nodiscard]] QString pairedText() const;
    // Why no code shows, or why the paired phone couldn't be kept.
    [[nodiscard]] QString problem() const;
    // Why phones can't reach this computer at all (the listener or the announcement).
    [[nodiscard]] QString reachProblem() const;
    // Whether "New code" can give one: after a used code, or a failure other than the link
    // being switched off.
    [[nodiscard]] bool offersNewCode() const;
    // The button's words: "New code" after a used code; "Try again" after a failure, since what
    // it does first is ask the keyring (or the random source) again, and a code shows only once
    // that works.
    [[nodiscard]] QString newCodeText() const;

    // The window opened: a fresh offer.
    Q_INVOKABLE void open();
    // "New code".
    Q_INVOKABLE void newCode();
    // The window closed (its button, the title bar, Escape, the app quitting): the offer goes.
    Q_INVOKABLE void close();

    [[nodiscard]] bool ticking() const { return m_tick.isActive(); }

Q_SIGNALS:
    void changed();

private:
    LinkService &m_service;
    std::function<QDateTime()> m_now;
    QTimer m_tick;
    bool m_open = false;
};

} // namespace mivel::phone
