#pragma once

// The microphone for dictation. `AudioInput` is one capture's sound source: it starts on the
// default input and hands over the sound as 16 kHz mono 16-bit samples (what the transcriber
// takes) with the level of each buffer. `QtAudioInput` is the desktop's default input through
// QtMultimedia (PulseAudio or PipeWire), its bytes read by `PcmConverter`; the tests use a
// double.

#include "voice/dictationpcm.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <expected>
#include <memory>
#include <vector>

class QAudioSource;
class QIODevice;

namespace mivel {

class AudioInput : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts capturing; the input's format, or the problem in the user's words.
    virtual std::expected<PcmFormat, QString> start() = 0;
    virtual void stop() = 0;
    // A name of the device for the log.
    [[nodiscard]] virtual QString deviceName() const = 0;

Q_SIGNALS:
    void sound(const QVector<qint16> &samples, float level);
    // The device went away or stopped with an error.
    void failed(const QString &reason);
};

class QtAudioInput final : public AudioInput
{
    Q_OBJECT
public:
    explicit QtAudioInput(QObject *parent = nullptr);
    ~QtAudioInput() override;
    std::expected<PcmFormat, QString> start() override;
    void stop() override;
    [[nodiscard]] QString deviceName() const override { return m_name; }

private:
    void read();

    QAudioSource *m_source = nullptr;
    QIODevice *m_io = nullptr;
    std::unique_ptr<PcmConverter> m_converter;
    QString m_name;
};

} // namespace mivel
