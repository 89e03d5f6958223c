#pragma once

// A neural text-to-speech runtime: its library loaded once, then one model opened from its files,
// then text turned into mono float samples. Loading and synthesis take seconds, so every call is
// made on a worker thread, one at a time (the caller serialises them); none touches Qt objects.
//
// `load` answers, in the user's words, why the runtime can't run on this computer (its library
// missing or refusing to load); `open` and `synthesize` answer the runtime's own words when it
// refuses a model or a text.

#include <QByteArray>
#include <QString>

#include <expected>
#include <vector>

namespace mivel {

class NeuralSpeech
{
public:
    // The files of a Kokoro-family model, as found in its unpacked release folder.
    struct ModelFiles {
        QString model;   // the network ("model.onnx")
        QString voices;  // the speakers' style vectors ("voices.bin")
        QString tokens;  // the phoneme table ("tokens.txt")
        QString lexicon; // words to phonemes ("lexicon-us-en.txt")
    };

    struct Sound {
        int sampleRate = 0;
        std::vector<float> samples; // mono, -1 to 1
    };

    virtual ~NeuralSpeech() = default;

    // Loads the runtime's library the first time (later calls answer the first one's result).
    [[nodiscard]] virtual std::expected<void, QString> load() = 0;
    // Opens a model, closing the one open before.
    [[nodiscard]] virtual std::expected<void, QString> open(const ModelFiles &files) = 0;
    // `text` said by speaker `speaker` of the open model at `speed` (1 is the model's own).
    [[nodiscard]] virtual std::expected<Sound, QString> synthesize(const QByteArray &text, int speaker,
                                                                   float speed) = 0;
};

} // namespace mivel
