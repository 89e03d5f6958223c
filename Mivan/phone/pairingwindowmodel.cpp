#include "phone/pairingwindowmodel.h"

#include "phone/linkservice.h"
#include "platform/modules.h"

#include <QLoggingCategory>

#include <algorithm>
#include <memory>

// The QR code module (modules/qrcodemodule.cpp): ZXing's writer, loaded the first time a
// pairing code is drawn, so that ZXing isn't mapped at every launch.
extern "C" QImage *mivel_qrcode_modules(const QString &text);

namespace mivel::phone {

namespace {

Q_LOGGING_CATEGORY(lcPairingQr, "mivel.phone.pairingqr")

constexpr int kQuietZone = 4;

} // namespace

QImage pairingQr(const QString &text)
{
    const auto make = modules::function<decltype(mivel_qrcode_modules)>(QStringLiteral("qrcode"), "mivel_qrcode_modules");
    if (!make) {
        qCWarning(lcPairingQr).noquote() << "No pairing code can be drawn:" << make.error();
        return {};
    }
    const std::unique_ptr<QImage> matrix((*make)(text));
    if (matrix->isNull())
        return {};
    QImage image(matrix->width() + 2 * kQuietZone, matrix->height() + 2 * kQuietZone, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < matrix->height(); ++y)
        std::copy_n(matrix->constScanLine(y), matrix->width(), image.scanLine(y + kQuietZone) + kQuietZone);
    return image;
}

PairingWindowModel::PairingWindowModel(LinkService &service, std::function<QDateTime()> now, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_now(std::move(now))
{
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &PairingWindowModel::changed);
    connect(&m_service.offer(), &PairingOffer::changed, this, &PairingWindowModel::changed);
    connect(&m_service, &LinkService::pairingProblemChanged, this, &PairingWindowModel::changed);
    connect(&m_service, &LinkService::problemChanged, this, &PairingWindowModel::changed);
    connect(&m_service, &LinkService::keyringCheckedChanged, this, &PairingWindowModel::changed);
}

PairingWindowModel::~PairingWindowModel()
{
    close();
}

PairingWindowModel::State PairingWindowModel::state() const
{
    if (!m_open)
        return State::Closed;
    const PairingOffer &offer = m_service.offer();
    if (offer.justPaired())
        return State::Paired;
    if (!m_service.pairingProblem().isEmpty())
        return State::Failed;
    // A code that ran out stays up, saying so; only a used code (or the fifth wrong one) is gone.
    if (offer.isOpen())
        return m_service.checkingKeyring() ? State::Checking : State::Showing;
    return State::Used;
}

QString PairingWindowModel::codeText() const
{
    const std::optional<QString> code = m_service.offer().code();
    return state() == State::Showing && code ? spacedCode(*code) : QString();
}

QString PairingWindowModel::validityText() const
{
    if (state() != State::Showing)
        return QString();
    // Whole seconds left, counted down from 9:59 the moment the code shows; under a second left,
    // the code has run out.
    const qint64 left = (m_now().msecsTo(m_service.offer().until()) - 1) / 1000;
    if (left < 1 || !m_service.offer().accepts(m_now()))
        return QStringLiteral("This code has expired");
    return QStringLiteral("Works once, for %1:%2").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0'));
}

QString PairingWindowModel::pairingUrl() const
{
    const std::optional<QString> code = m_service.offer().code();
    if (state() != State::Showing || !code)
        return QString();
    return phone::pairingUrl(*code, m_service.macID(), m_service.computerName());
}

QString PairingWindowModel::qrKey() const
{
    return QString::fromLatin1(pairingUrl().toUtf8().toHex());
}

QString PairingWindowModel::pairedText() const
{
    const std::optional<PairedPhone> phone = m_service.offer().justPaired();
    return state() == State::Paired && phone ? QStringLiteral("Paired with %1").arg(phone->name) : QString();
}

QString PairingWindowModel::problem() const
{
    switch (state()) {
    case State::Used:
        return QStringLiteral("The code was used or has expired.");
    case State::Failed:
        return m_service.pairingProblem();
    default:
        return QString();
    }
}

bool PairingWindowModel::offersNewCode() const
{
    const State now = state();
    return now == State::Used || (now == State::Failed && m_service.enabled());
}

QString PairingWindowModel::newCodeText() const
{
    if (!offersNewCode())
        return QString();
    return state() == State::Failed ? QStringLiteral("Try again") : QStringLiteral("New code");
}

QString PairingWindowModel::reachProblem() const
{
    return m_open ? m_service.problem() : QString();
}

void PairingWindowModel::open()
{
    m_open = true;
    m_tick.start();
    m_service.beginPairing();
    Q_EMIT changed();
}

void PairingWindowModel::newCode()
{
    if (!m_open)
        return;
    m_service.beginPairing();
    Q_EMIT changed();
}

void PairingWindowModel::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_tick.stop();
    m_service.offer().withdraw();
    Q_EMIT changed();
}

} // namespace mivel::phone
