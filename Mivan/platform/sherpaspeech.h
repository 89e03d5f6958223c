#pragma once

// NeuralSpeech over sherpa-onnx's C library (libsherpa-onnx-c-api.so with its libonnxruntime.so,
// from the npm package sherpa-onnx-linux-x64), loaded with dlopen the first time the neural voice
// is prepared, so that launching the app maps neither. The library is looked for in the folders
// the modules are (platform/modules.h), or in the one folder given.
//
// The library reports why it refused a model only on its standard error, so `open` and
// `synthesize` catch what it writes there while they run (the lines are passed on to the real
// standard error afterwards) and answer its last message, without the source location the
// library puts before it (`runtimeMessage`).

#include "platform/neuralspeech.h"

#include <QStringList>

#include <memory>

namespace mivel {

class SherpaSpeech final : public NeuralSpeech
{
public:
    static constexpr auto kLibrary = "libsherpa-onnx-c-api.so";

    // `folders`: where the library is looked for; empty: the modules' folders.
    explicit SherpaSpeech(QStringList folders = {}, int threads = 2);
    ~SherpaSpeech() override;

    [[nodiscard]] std::expected<void, QString> load() override;
    [[nodiscard]] std::expected<void, QString> open(const ModelFiles &files) override;
    [[nodiscard]] std::expected<Sound, QString> synthesize(const QByteArray &text, int speaker,
                                                           float speed) override;

private:
    struct Library;
    QStringList m_folders;
    int m_threads;
    std::unique_ptr<Library> m_library;
    bool m_tried = false;
    QString m_loadProblem;
    const void *m_tts = nullptr;
};

} // namespace mivel
