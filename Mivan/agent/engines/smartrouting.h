#pragma once

#include <QString>

namespace mivel {

// Whether a chat prompt is a short, simple question that the local Ollama model can answer in
// place of the selected engine: at most 90 characters on one line, starting (after polite
// words such as "hey mivan," or "could you") with a simple starter like "where is" or
// "show me", and holding no task word ("draft", "why", " and then", ...).
[[nodiscard]] bool isSimplePrompt(const QString &prompt);

} // namespace mivel
