#pragma once

// What the work views mark items with: the symbol and tint of an item kind (the small tile and
// the large picture of the next move), a person's initial in the colour of their name, and the
// two-letter mark of a coding agent's brand. Colours are "#RRGGBB" texts. Pure; any thread.

#include "work/workcommand.h"

#include <QString>

namespace mivel::work {

struct KindGlyph {
    QString symbol;       // the small tile's symbol
    QString tint;         // its tint
    QString objectSymbol; // the large picture's symbol, or "" where it is a section picture
    QString section;      // the section picture ("mac", "work") drawn instead, else ""
    QString objectTint;   // the large picture's tint (its glow)
};
[[nodiscard]] KindGlyph kindGlyph(ItemKind kind);

struct InitialMark {
    QString text;   // the first user-perceived character, upper-cased ("" for an empty name)
    QString colour; // the palette colour of the unchanged name's hash (seed 5)
    bool operator==(const InitialMark &) const = default;
};
[[nodiscard]] InitialMark initialMark(const QString &name);

struct AgentMark {
    QString letters;
    QString colour;
    bool operator==(const AgentMark &) const = default;
};
// "Claude Code" CC, "Codex" CX, "Cursor Agent" CU, "Gemini CLI" GE (matched exactly); any other
// kind its first two user-perceived characters, upper-cased.
[[nodiscard]] AgentMark agentMark(const QString &kind);

// Which maker's agent a free-form agent or tool name is: "claude", "openai" (codex, gpt,
// openai), "gemini", "cursor", "copilot", in that order of lower-cased substrings; else "other".
[[nodiscard]] QString agentBrand(const QString &name);
// "Claude", "OpenAI", "Gemini", "Cursor", "Copilot", "Agent".
[[nodiscard]] QString agentBrandTitle(const QString &brand);
// A model id's short label: its family (Opus, Sonnet, Haiku, Fable), else its GPT version
// upper-cased ("gpt-4.1-mini" GPT-4.1), else "Codex", else its first 12 user-perceived
// characters as written.
[[nodiscard]] QString modelShortName(const QString &model);

} // namespace mivel::work
