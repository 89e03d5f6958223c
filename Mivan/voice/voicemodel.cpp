#include "voice/voicemodel.h"

#include "app/futurewatch.h"
#include "voice/contentrange.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSaveFile>
#include <QStorageInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace mivel {

namespace {

constexpr auto kComplete = ".complete";

// The file's SHA-256 in lower-case hex; empty when it can't be read.
QByteArray fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

} // namespace

QUrl VoiceRelease::address() const
{
    QString base = folder.toString();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QUrl(base + archive);
}

NeuralSpeech::ModelFiles VoiceRelease::files(const QString &at) const
{
    const auto in = [&at](const QString &name) { return at + QLatin1Char('/') + name; };
    return {in(model), in(voices), in(tokens), in(lexicon)};
}

VoiceRelease VoiceRelease::kokoro(const QUrl &folder)
{
    VoiceRelease release;
    release.folder = folder;
    release.archive = QStringLiteral("kokoro-multi-lang-v1_0.tar.bz2");
    release.top = QStringLiteral("kokoro-multi-lang-v1_0");
    // The release's archive has been published twice with the same model; either is accepted.
    release.known = {
        {349886476, QByteArrayLiteral("60703707bc05ccd48d60e1eb723f38b07d6e474795a0b6a588d7220400e0f7a4")},
        {349906910, QByteArrayLiteral("c5f7e2d2caf082bc1d20fb70334a61d99d20b484500aad32e7cf84c128ea3298")},
    };
    return release;
}

ModelDownload::ModelDownload(VoiceRelease release, QString cache, QNetworkAccessManager &network, QObject *parent)
    : QObject(parent)
    , m_release(std::move(release))
    , m_cache(std::move(cache))
    , m_network(network)
{
}

ModelDownload::~ModelDownload()
{
    cancel();
}

QString ModelDownload::partPath() const
{
    return m_cache + QLatin1Char('/') + m_release.archive + QStringLiteral(".part");
}

QString ModelDownload::installed() const
{
    const QString folder = m_cache + QLatin1Char('/') + m_release.top;
    if (!QFileInfo(folder + QLatin1Char('/') + QLatin1String(kComplete)).isFile())
        return {};
    const NeuralSpeech::ModelFiles files = m_release.files(folder);
    for (const QString &file : {files.model, files.voices, files.tokens, files.lexicon})
        if (!QFileInfo(file).isFile())
            return {};
    return folder;
}

bool ModelDownload::knownSize(qint64 bytes) const
{
    return std::ranges::any_of(m_release.known, [bytes](const VoiceRelease::Archive &a) { return a.bytes == bytes; });
}

void ModelDownload::start()
{
    cancel();
    ++m_run;
    m_failed = false;
    m_answered = false;
    m_total = 0;
    if (const QString folder = installed(); !folder.isEmpty()) {
        succeed(folder);
        return;
    }
    if (!QDir().mkpath(m_cache)) {
        fail(QStringLiteral("Mivel can't make its cache folder %1").arg(m_cache), false);
        return;
    }
    m_part = std::make_unique<QFile>(partPath());
    if (!m_part->open(QIODevice::ReadWrite)) {
        fail(QStringLiteral("Mivel can't write %1: %2").arg(partPath(), m_part->errorString()), false);
        return;
    }
    m_resumedFrom = m_part->size();
    QNetworkRequest request(m_release.address());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kStallMs);
    request.setRawHeader("Accept-Encoding", "identity");
    if (m_resumedFrom > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_resumedFrom) + '-');
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &ModelDownload::answered);
    connect(m_reply, &QNetworkReply::readyRead, this, &ModelDownload::received);
    connect(m_reply, &QNetworkReply::finished, this, &ModelDownload::ended);
}

void ModelDownload::cancel()
{
    ++m_run;
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_tar) {
        QProcess *tar = m_tar;
        m_tar = nullptr;
        tar->disconnect(this);
        tar->kill();
        tar->waitForFinished(2000);
        tar->deleteLater();
        QDir(m_unpackTo).removeRecursively();
    }
    if (m_part) {
        m_part->close();
        m_part.reset();
    }
}

void ModelDownload::answered()
{
    if (!m_reply || m_answered || m_failed)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0 || (status >= 300 && status < 400))
        return; // not yet the final answer (a redirect is followed)
    m_answered = true;
    if (status == 416 && m_resumedFrom > 0 && !m_restarted) {
        // The part is no start of what the host has: begin again from nothing, once.
        m_restarted = true;
        m_part->close();
        QFile::remove(partPath());
        start();
        return;
    }
    if (status == 200) {
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (!knownSize(length)) {
            fail(QStringLiteral("the release offers a file of %1 bytes, not the voice Mivel knows").arg(length), false);
            return;
        }
        m_total = length;
        m_resumedFrom = 0;
        if (!m_part->resize(0) || !m_part->seek(0)) {
            fail(QStringLiteral("Mivel can't write %1: %2").arg(partPath(), m_part->errorString()), false);
            return;
        }
    } else if (status == 206) {
        const std::optional<ContentRange> range = parseContentRange(m_reply->rawHeader("Content-Range"));
        if (!range || range->first != m_resumedFrom || range->last + 1 != range->total || !knownSize(range->total)) {
            fail(QStringLiteral("the release answered with a part that doesn't follow on from the one kept"), false);
            return;
        }
        m_total = range->total;
        m_part->seek(m_resumedFrom);
    } else {
        const QString reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        fail(QStringLiteral("the release answered %1%2").arg(status).arg(reason.isEmpty() ? QString() : QLatin1Char(' ') + reason),
             true);
        return;
    }
    const QStorageInfo disk(m_cache);
    if (disk.isValid() && disk.bytesAvailable() < (m_total - m_resumedFrom) + m_total + (64 << 20)) {
        fail(QStringLiteral("there isn't enough free disk space for it (%1 MB needed)")
                 .arg((2 * m_total - m_resumedFrom) / (1 << 20) + 64),
             true);
        return;
    }
    emit progress(m_resumedFrom, m_total);
}

void ModelDownload::received()
{
    if (!m_reply || m_failed)
        return;
    if (!m_answered)
        answered();
    if (!m_reply || m_failed || !m_answered || m_total == 0)
        return;
    const QByteArray bytes = m_reply->readAll();
    if (m_part->pos() + bytes.size() > m_total) {
        fail(QStringLiteral("the release sent more than the voice's size"), false);
        return;
    }
    if (m_part->write(bytes) != bytes.size()) {
        fail(QStringLiteral("Mivel can't write %1: %2").arg(partPath(), m_part->errorString()), true);
        return;
    }
    emit progress(m_part->pos(), m_total);
}

void ModelDownload::ended()
{
    if (!m_reply || m_failed)
        return;
    received();
    if (m_failed || !m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError && !(m_answered && m_total > 0 && m_part->pos() == m_total)) {
        fail(reply->errorString(), true);
        return;
    }
    if (!m_answered || m_total == 0) {
        fail(QStringLiteral("the release sent no file"), true);
        return;
    }
    if (m_part->pos() != m_total) {
        fail(QStringLiteral("the connection ended after %1 of %2 MB").arg(m_part->pos() >> 20).arg(m_total >> 20), true);
        return;
    }
    if (!m_part->flush()) {
        fail(QStringLiteral("Mivel can't write %1: %2").arg(partPath(), m_part->errorString()), true);
        return;
    }
    m_part->close();
    verify();
}

void ModelDownload::verify()
{
    const quint64 run = m_run;
    QFuture<QByteArray> hashed = QtConcurrent::run(fileSha256, partPath());
    whenFinished(this, hashed, [this, run](const QByteArray &sha) {
        if (run != m_run)
            return;
        const qint64 size = QFileInfo(partPath()).size();
        const bool known = std::ranges::any_of(m_release.known, [&](const VoiceRelease::Archive &a) {
            return a.bytes == size && a.sha256 == sha;
        });
        if (!known) {
            fail(QStringLiteral("the downloaded file isn't the voice Mivel knows (its checksum doesn't match)"), false);
            return;
        }
        unpack();
    });
}

void ModelDownload::unpack()
{
    m_unpackTo = m_cache + QStringLiteral("/.unpacking-") + m_release.top;
    QDir(m_unpackTo).removeRecursively();
    if (!QDir().mkpath(m_unpackTo)) {
        fail(QStringLiteral("Mivel can't make %1").arg(m_unpackTo), false);
        return;
    }
    QStringList arguments{QStringLiteral("--extract"), QStringLiteral("--bzip2"), QStringLiteral("--no-same-owner"),
                          QStringLiteral("--no-same-permissions"), QStringLiteral("--file"), partPath(),
                          QStringLiteral("--directory"), m_unpackTo, QStringLiteral("--")};
    for (const QString &name : {m_release.model, m_release.voices, m_release.tokens, m_release.lexicon})
        arguments << m_release.top + QLatin1Char('/') + name;
    m_tar = new QProcess(this);
    m_tar->setProgram(QStringLiteral("tar"));
    m_tar->setArguments(arguments);
    m_tar->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_tar, &QProcess::finished, this, &ModelDownload::unpacked);
    connect(m_tar, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            unpacked();
    });
    m_tar->start();
}

void ModelDownload::unpacked()
{
    if (!m_tar)
        return;
    QProcess *tar = m_tar;
    m_tar = nullptr;
    tar->disconnect(this);
    tar->deleteLater();
    if (tar->error() == QProcess::FailedToStart || tar->exitStatus() != QProcess::NormalExit || tar->exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(tar->readAll()).trimmed().section(QLatin1Char('\n'), 0, 0);
        QDir(m_unpackTo).removeRecursively();
        fail(QStringLiteral("it couldn't be unpacked (tar and bzip2 are needed): %1")
                 .arg(said.isEmpty() ? tar->errorString() : said),
             false);
        return;
    }
    const QString unpackedTop = m_unpackTo + QLatin1Char('/') + m_release.top;
    const QString folder = m_cache + QLatin1Char('/') + m_release.top;
    QDir(folder).removeRecursively();
    QSaveFile marker(unpackedTop + QLatin1Char('/') + QLatin1String(kComplete));
    bool placed = marker.open(QIODevice::WriteOnly) && marker.write(m_release.address().fileName().toUtf8() + '\n') > 0
                  && marker.commit();
    placed = placed && QDir().rename(unpackedTop, folder);
    QDir(m_unpackTo).removeRecursively();
    QFile::remove(partPath());
    if (!placed || installed().isEmpty()) {
        QDir(folder).removeRecursively();
        fail(QStringLiteral("it couldn't be put in %1").arg(folder), false);
        return;
    }
    succeed(folder);
}

void ModelDownload::fail(const QString &message, bool keepPart)
{
    const bool wasFailed = m_failed;
    m_failed = true;
    cancel();
    m_restarted = false;
    // An empty part holds nothing to resume.
    if (!keepPart || QFileInfo(partPath()).size() == 0)
        QFile::remove(partPath());
    if (!wasFailed)
        emit finished(std::unexpected(message));
}

void ModelDownload::succeed(const QString &folder)
{
    m_restarted = false;
    emit finished(folder);
}

} // namespace mivel
