// The speech module: CMU PocketSphinx behind Transcriber (voice/transcriber.h).
#include "voice/transcriber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <memory>

namespace {

class PocketsphinxDecoder final : public mivel::Transcriber
{
public:
    explicit PocketsphinxDecoder(QString folder)
        : m_folder(std::move(folder))
    {
    }
    ~PocketsphinxDecoder() override
    {
        if (m_decoder)
            ps_free(m_decoder);
        if (m_config)
            cmd_ln_free_r(m_config);
    }

    std::expected<void, QString> load() override
    {
        if (m_decoder)
            return {};
        const QDir dir(m_folder);
        const QString hmm = dir.filePath(QStringLiteral("en-us"));
        const QString lm = dir.filePath(QStringLiteral("en-us.lm.bin"));
        const QString dict = dir.filePath(QStringLiteral("cmudict-en-us.dict"));
        if (!QFileInfo(hmm + QStringLiteral("/mdef")).isFile() || !QFileInfo(lm).isFile() || !QFileInfo(dict).isFile())
            return std::unexpected(QStringLiteral("the speech model isn't installed: install the \"pocketsphinx-en-us\" package"));
        static const bool quiet = [] {
            err_set_logfp(nullptr); // PocketSphinx's own chatter
            return true;
        }();
        (void)quiet;
        const QByteArray h = QFile::encodeName(hmm), l = QFile::encodeName(lm), d = QFile::encodeName(dict);
        // Narrower beams than the defaults (at most 3000 active HMMs and 5 word exits a frame, a
        // 10-frame phone lookahead): about a third less work for the same words on requests.
        cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", h.constData(), "-lm", l.constData(), "-dict",
                                       d.constData(), "-samprate", "16000", "-maxhmmpf", "3000", "-maxwpf", "5",
                                       "-pl_window", "10", static_cast<char *>(nullptr));
        if (!config)
            return std::unexpected(QStringLiteral("the speech model's settings were refused"));
        ps_decoder_t *decoder = ps_init(config);
        if (!decoder) {
            cmd_ln_free_r(config);
            return std::unexpected(QStringLiteral("the speech model in ") + m_folder + QStringLiteral(" couldn't be loaded"));
        }
        m_config = config;
        m_decoder = decoder;
        return {};
    }

    void begin() override
    {
        if (!m_decoder)
            return;
        if (m_inUtterance)
            ps_end_utt(m_decoder);
        m_inUtterance = ps_start_utt(m_decoder) == 0;
    }

    QString feed(std::span<const qint16> samples) override
    {
        if (!m_decoder || !m_inUtterance || samples.empty())
            return m_decoder && m_inUtterance ? hypothesis() : QString();
        ps_process_raw(m_decoder, samples.data(), samples.size(), FALSE, FALSE);
        return hypothesis();
    }

    QString end() override
    {
        if (!m_decoder || !m_inUtterance)
            return {};
        ps_end_utt(m_decoder);
        m_inUtterance = false;
        return hypothesis();
    }

private:
    QString hypothesis() const
    {
        int32 score = 0;
        const char *text = ps_get_hyp(m_decoder, &score);
        return text ? QString::fromUtf8(text).simplified() : QString();
    }

    QString m_folder;
    cmd_ln_t *m_config = nullptr;
    ps_decoder_t *m_decoder = nullptr;
    bool m_inUtterance = false;
};

} // namespace

// A transcriber over the model in `modelFolder`, not loaded yet; the caller owns it.
extern "C" Q_DECL_EXPORT mivel::Transcriber *mivel_speech_transcriber(const QString &modelFolder)
{
    return new PocketsphinxDecoder(modelFolder);
}
