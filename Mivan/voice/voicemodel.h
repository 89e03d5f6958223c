#pragma once

// The neural voice's model: where its release archive is published, the archives known to be
// good (size and SHA-256), and the one-time download of it into the app's cache folder.
//
// `ModelDownload` fetches the archive into "<archive>.part" beside its folder, resuming a part
// left by an earlier try with an HTTP Range request; the size the host offers must be one of the
// known archives' before a byte is kept, and the finished file's SHA-256 must be that archive's
// before it is unpacked (tar, with bzip2). Only the files the voice needs are unpacked, into a
// fresh folder that is put in place whole, with ".complete" written last; the archive is then
// removed. A part is kept after a broken connection only, for the next try to resume; it is
// removed when the host offers another size or a range that doesn't follow on, and after a
// checksum that doesn't match, so what is kept is never used unchecked.

#include "platform/neuralspeech.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <expected>
#include <memory>

class QCryptographicHash;
class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QProcess;

namespace mivel {

struct VoiceRelease {
    struct Archive {
        qint64 bytes = 0;
        QByteArray sha256; // lower-case hex
    };

    QUrl folder;          // the release's folder; the archive's address is folder + archive
    QString archive;      // "kokoro-multi-lang-v1_0.tar.bz2"
    QString top;          // the folder the archive unpacks into
    QList<Archive> known; // any of these is the model
    // Inside `top`: the network, the speakers, the phonemes, the English words.
    QString model = QStringLiteral("model.onnx");
    QString voices = QStringLiteral("voices.bin");
    QString tokens = QStringLiteral("tokens.txt");
    QString lexicon = QStringLiteral("lexicon-us-en.txt");

    // The address of the archive.
    [[nodiscard]] QUrl address() const;
    // The model's files in `folder` (where it was unpacked).
    [[nodiscard]] NeuralSpeech::ModelFiles files(const QString &folder) const;

    // The public release of Kokoro v1.0 for sherpa-onnx (53 speakers, 24 kHz).
    static constexpr auto kPublicFolder = "https://github.com/k2-fsa/sherpa-onnx/releases/download/tts-models/";
    [[nodiscard]] static VoiceRelease kokoro(const QUrl &folder = QUrl(QString::fromLatin1(kPublicFolder)));
};

class ModelDownload final : public QObject
{
    Q_OBJECT
public:
    // `cache`: the folder the model is kept in (made when missing).
    ModelDownload(VoiceRelease release, QString cache, QNetworkAccessManager &network, QObject *parent = nullptr);
    ~ModelDownload() override;

    // The unpacked model's folder when an earlier download finished; empty otherwise.
    [[nodiscard]] QString installed() const;
    // Starts (or resumes) the download; `finished` follows once, with the folder or why not.
    void start();
    // Stops a download under way; no `finished` follows, and the part is kept for a resume.
    void cancel();

    [[nodiscard]] QString partPath() const;

    // Longest a connection may stay silent.
    static constexpr int kStallMs = 30000;

signals:
    void progress(qint64 received, qint64 total);
    void finished(const std::expected<QString, QString> &folder);

private:
    void answered();
    void received();
    void ended();
    void verify();
    void unpack();
    void unpacked();
    void fail(const QString &message, bool keepPart);
    void succeed(const QString &folder);
    [[nodiscard]] bool knownSize(qint64 bytes) const;

    VoiceRelease m_release;
    QString m_cache;
    QNetworkAccessManager &m_network;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_part;
    QPointer<QProcess> m_tar;
    QString m_unpackTo;
    qint64 m_total = 0;
    qint64 m_resumedFrom = 0;
    bool m_answered = false;
    bool m_failed = false;
    bool m_restarted = false;
    quint64 m_run = 0;
};

} // namespace mivel
