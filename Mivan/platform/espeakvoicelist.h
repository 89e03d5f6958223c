#pragma once

// The voices of espeak-ng's `--voices` listing: a header line, then one line a voice (priority,
// language, age/gender, name, file, other languages). Names have "_" for spaces; the file is the
// voice's id. Variants are left out, and so is a voice whose file is under "mb/" unless
// `mbrolaInstalled` says its MBROLA database is there. Anything else in the listing is skipped.

#include "platform/systemvoice.h"

#include <QByteArray>
#include <QList>

#include <functional>

namespace mivel {

[[nodiscard]] QList<SystemVoice::Choice> parseEspeakVoices(const QByteArray &listing,
                                                           const std::function<bool(const QString &file)> &mbrolaInstalled);

} // namespace mivel
