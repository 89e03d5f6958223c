#pragma once

// The row of pills at the top of the home page: everything off, one per mode, one per home
// shortcut, and put back. The row keeps nothing of its own: the page hands it what it offers and
// which pill is lit (`active`: "off", a mode's id in upper-case canonical form, or "shortcut:" and
// a name), and hears the four presses. Pressing a pill never lights it; the page does once the
// action has finished.
//
// The modes come through `ModeSource`, so whatever keeps the user's modes can feed the row; until
// one does, the row offers shortcuts only.

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantList>

#include <optional>

namespace mivel {

struct HomeMode {
    QUuid id;
    QString name;
    QString symbol;
    bool operator==(const HomeMode &) const = default;
};

// What keeps the modes that work the home (those with a home step), in stored order.
class ModeSource
{
public:
    virtual ~ModeSource() = default;
    [[nodiscard]] virtual QList<HomeMode> homeModes() const = 0;
};

struct ModePill {
    enum class Kind { AllOff, Mode, Shortcut, PutBack };
    Kind kind = Kind::Mode;
    QString title;
    QString symbol;
    QString tooltip;
    bool lit = false;
    QUuid mode;       // Kind::Mode
    QString shortcut; // Kind::Shortcut: the bare name
};

// The pills in row order. A shortcut named twice gets one pill.
[[nodiscard]] QList<ModePill> modePills(const QList<HomeMode> &modes, const QStringList &shortcuts, bool hasDevices,
                                        const std::optional<QString> &active, bool canPutBack);

class HomeModesRow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList pills READ pills NOTIFY changed)

public:
    using QObject::QObject;

    void show(const QList<HomeMode> &modes, const QStringList &shortcuts, bool hasDevices,
              const std::optional<QString> &active, bool canPutBack);
    [[nodiscard]] QVariantList pills() const;
    [[nodiscard]] const QList<ModePill> &shown() const { return m_pills; }

    // A press on the pill at `index` of `pills`.
    Q_INVOKABLE void press(int index);

Q_SIGNALS:
    void changed();
    void allOff();
    void putBack();
    void run(const QUuid &mode);
    void runShortcut(const QString &name);

private:
    QList<ModePill> m_pills;
};

} // namespace mivel
