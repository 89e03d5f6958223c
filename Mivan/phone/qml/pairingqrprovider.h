#pragma once

// The pairing window's QR code as images of "image://pairingqr/<hex of the UTF-8 text>": the
// code at one pixel per module, scaled by the largest whole number that fits the size asked for
// (without smoothing, so every module stays a sharp square).

#include <QQuickImageProvider>

class QQmlEngine;

namespace mivel::phone {

inline constexpr auto kPairingQrProvider = "pairingqr";

class PairingQrProvider final : public QQuickImageProvider
{
public:
    PairingQrProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

// The QR code of `text` at one pixel per module scaled by the largest whole number that keeps
// it within `fit` (any size when `fit` is empty); a null image when there is no code.
[[nodiscard]] QImage scaledPairingQr(const QString &text, const QSize &fit);

// Adds the provider to an engine that loads the phone views (once per engine).
void preparePhoneViews(QQmlEngine &engine);

} // namespace mivel::phone
