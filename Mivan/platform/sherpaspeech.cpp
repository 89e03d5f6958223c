#include "platform/sherpaspeech.h"

#include "platform/modules.h"
#include "platform/runtimemessage.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace mivel {

namespace {

// The C library's configuration, as its c-api.h lays it out: only the leading members this app
// sets are declared. The library reads a larger structure (more model families follow the
// Kokoro one), so it is handed a zeroed buffer with this at its start; zero is "the default"
// for every member the app leaves alone.
struct VitsConfig {
    const char *model, *lexicon, *tokens, *dataDir;
    float noiseScale, noiseScaleW, lengthScale;
    const char *dictDir;
};
struct MatchaConfig {
    const char *acousticModel, *vocoder, *lexicon, *tokens, *dataDir;
    float noiseScale, lengthScale;
    const char *dictDir;
};
struct KokoroConfig {
    const char *model, *voices, *tokens, *dataDir;
    float lengthScale;
    const char *dictDir, *lexicon, *lang;
};
struct ModelConfigStart {
    VitsConfig vits;
    int32_t numThreads;
    int32_t debug;
    const char *provider;
    MatchaConfig matcha;
    KokoroConfig kokoro;
};
struct GeneratedAudio {
    const float *samples;
    int32_t n;
    int32_t sampleRate;
};

using CreateTts = const void *(*)(const void *config);
using DestroyTts = void (*)(const void *tts);
using NumSpeakers = int32_t (*)(const void *tts);
using Generate = const GeneratedAudio *(*)(const void *tts, const char *text, int32_t sid, float speed);
using DestroyAudio = void (*)(const GeneratedAudio *audio);

// What the library writes to standard error while one call runs, caught in memory and passed on
// to the real standard error afterwards.
class StandardErrorCatch
{
public:
    StandardErrorCatch()
    {
        std::fflush(stderr);
        m_caught = ::memfd_create("mivel-runtime-words", MFD_CLOEXEC);
        m_saved = m_caught >= 0 ? ::dup(STDERR_FILENO) : -1;
        if (m_saved >= 0)
            ::dup2(m_caught, STDERR_FILENO);
    }
    StandardErrorCatch(const StandardErrorCatch &) = delete;
    StandardErrorCatch &operator=(const StandardErrorCatch &) = delete;
    ~StandardErrorCatch() { finish(); }

    // Ends the catch and answers what was written meanwhile.
    QByteArray finish()
    {
        if (m_saved < 0) {
            if (m_caught >= 0)
                ::close(m_caught);
            m_caught = -1;
            return m_text;
        }
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
        const off_t size = ::lseek(m_caught, 0, SEEK_END);
        // The library says a few lines; a runaway stream is kept to its last 64 KiB.
        const off_t keep = std::min<off_t>(size, 64 * 1024);
        if (keep > 0 && ::lseek(m_caught, size - keep, SEEK_SET) >= 0) {
            m_text.resize(keep);
            const ssize_t got = ::read(m_caught, m_text.data(), static_cast<size_t>(keep));
            m_text.resize(got > 0 ? got : 0);
        }
        ::close(m_caught);
        m_caught = -1;
        if (!m_text.isEmpty())
            (void)!::write(STDERR_FILENO, m_text.constData(), static_cast<size_t>(m_text.size()));
        return m_text;
    }

private:
    int m_caught = -1;
    int m_saved = -1;
    QByteArray m_text;
};

} // namespace

struct SherpaSpeech::Library {
    QLibrary library;
    CreateTts create = nullptr;
    DestroyTts destroy = nullptr;
    NumSpeakers speakers = nullptr;
    Generate generate = nullptr;
    DestroyAudio destroyAudio = nullptr;
};

SherpaSpeech::SherpaSpeech(QStringList folders, int threads)
    : m_folders(std::move(folders))
    , m_threads(threads)
{
}

SherpaSpeech::~SherpaSpeech()
{
    if (m_tts && m_library)
        m_library->destroy(m_tts);
    // The library stays mapped: onnxruntime keeps threads and handlers that outlive a close.
}

std::expected<void, QString> SherpaSpeech::load()
{
    if (m_tried) {
        if (!m_loadProblem.isEmpty())
            return std::unexpected(m_loadProblem);
        return {};
    }
    m_tried = true;
    const QStringList folders = m_folders.isEmpty() ? modules::folders() : m_folders;
    QString path;
    for (const QString &folder : folders) {
        const QString candidate = folder + QLatin1Char('/') + QLatin1String(kLibrary);
        if (QFileInfo::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        m_loadProblem = QStringLiteral("The neural voice's runtime (%1) is missing from Mivel's installation.")
                            .arg(QLatin1String(kLibrary));
        return std::unexpected(m_loadProblem);
    }
    auto library = std::make_unique<Library>();
    library->library.setFileName(path);
    library->library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library->library.load()) {
        m_loadProblem = QStringLiteral("The neural voice's runtime can't run on this computer: %1")
                            .arg(library->library.errorString());
        return std::unexpected(m_loadProblem);
    }
    library->create = reinterpret_cast<CreateTts>(library->library.resolve("SherpaOnnxCreateOfflineTts"));
    library->destroy = reinterpret_cast<DestroyTts>(library->library.resolve("SherpaOnnxDestroyOfflineTts"));
    library->speakers = reinterpret_cast<NumSpeakers>(library->library.resolve("SherpaOnnxOfflineTtsNumSpeakers"));
    library->generate = reinterpret_cast<Generate>(library->library.resolve("SherpaOnnxOfflineTtsGenerate"));
    library->destroyAudio
        = reinterpret_cast<DestroyAudio>(library->library.resolve("SherpaOnnxDestroyOfflineTtsGeneratedAudio"));
    if (!library->create || !library->destroy || !library->speakers || !library->generate || !library->destroyAudio) {
        m_loadProblem = QStringLiteral("The neural voice's runtime (%1) lacks the speech functions Mivel uses.").arg(path);
        return std::unexpected(m_loadProblem);
    }
    m_library = std::move(library);
    return {};
}

std::expected<void, QString> SherpaSpeech::open(const ModelFiles &files)
{
    if (auto loaded = load(); !loaded)
        return loaded;
    if (m_tts) {
        m_library->destroy(m_tts);
        m_tts = nullptr;
    }
    const QByteArray model = QFile::encodeName(files.model);
    const QByteArray voices = QFile::encodeName(files.voices);
    const QByteArray tokens = QFile::encodeName(files.tokens);
    const QByteArray lexicon = QFile::encodeName(files.lexicon);
    alignas(8) std::array<unsigned char, 4096> config {};
    ModelConfigStart start {};
    start.numThreads = m_threads;
    start.kokoro.model = model.constData();
    start.kokoro.voices = voices.constData();
    start.kokoro.tokens = tokens.constData();
    start.kokoro.lexicon = lexicon.isEmpty() ? nullptr : lexicon.constData();
    std::memcpy(config.data(), &start, sizeof start);
    StandardErrorCatch caught;
    m_tts = m_library->create(config.data());
    const QByteArray written = caught.finish();
    if (!m_tts) {
        const QString words = runtimeMessage(written);
        return std::unexpected(words.isEmpty() ? QStringLiteral("the voice model couldn't be opened") : words);
    }
    return {};
}

std::expected<NeuralSpeech::Sound, QString> SherpaSpeech::synthesize(const QByteArray &text, int speaker, float speed)
{
    if (!m_tts)
        return std::unexpected(QStringLiteral("no voice model is open"));
    const int32_t count = m_library->speakers(m_tts);
    if (speaker < 0 || speaker >= count)
        return std::unexpected(QStringLiteral("the voice model has no speaker %1 (it has %2)").arg(speaker).arg(count));
    StandardErrorCatch caught;
    const GeneratedAudio *audio = m_library->generate(m_tts, text.constData(), speaker, speed);
    const QByteArray written = caught.finish();
    if (!audio || audio->n <= 0 || audio->sampleRate <= 0) {
        if (audio)
            m_library->destroyAudio(audio);
        const QString words = runtimeMessage(written);
        return std::unexpected(words.isEmpty() ? QStringLiteral("the voice model made no sound for this text") : words);
    }
    Sound sound;
    sound.sampleRate = audio->sampleRate;
    sound.samples.assign(audio->samples, audio->samples + audio->n);
    m_library->destroyAudio(audio);
    return sound;
}

} // namespace mivel
