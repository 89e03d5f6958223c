#pragma once

// The command line and the input text of one Codex run ("codex exec").

#include "agent/engines/engine.h"

#include <QString>
#include <QStringList>

namespace mivel {

// Where the run's input text goes.
enum class CodexPromptPlace {
    StandardInput, // the program reads it from standard input ("-")
    LastArgument,  // an older program that takes it only as its last argument
};

// A TOML basic string holding `text` exactly: backslash and double quote escaped, and every
// control character too (as \b \t \n \f \r or \uXXXX), so that any text parses back to itself.
[[nodiscard]] QString tomlQuoted(const QString &text);

// The system instructions and the prompt, as one text.
[[nodiscard]] QString codexPromptText(const EngineRequest &request);

// The arguments of a run, without the program itself.
[[nodiscard]] QStringList codexArguments(const EngineRequest &request, const QString &ownExecutable,
                                         CodexPromptPlace promptPlace);

} // namespace mivel
