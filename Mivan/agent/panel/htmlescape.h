#pragma once

#include <QString>
#include <QStringView>

namespace mivel {

// Text made safe inside HTML and its attributes: "&", "<", ">" and '"' as entities. The answer
// views build rich text from model output, so nothing it writes may become markup.
[[nodiscard]] QString htmlEscaped(QStringView text);

} // namespace mivel
