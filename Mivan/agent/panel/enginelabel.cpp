#include "agent/panel/enginelabel.h"

#include <QStringList>

namespace mivel {

bool EngineLabel::ready(const std::optional<EngineHealth> &health)
{
    return !health || health->ready;
}

QString EngineLabel::label(const std::optional<EngineHealth> &health, const Engine *engine, bool deep)
{
    if (health && !health->ready)
        return health->summary;
    if (!engine)
        return {};
    const QString separator = QStringLiteral(" \u00B7 ");
    if (engine->id() == QLatin1String("claude") || engine->id() == QLatin1String("anthropic"))
        return engine->name() + separator + (deep ? QStringLiteral("Opus") : QStringLiteral("Sonnet"));
    QStringList parts;
    if (!engine->name().isEmpty())
        parts << engine->name();
    const QList<EngineModel> models = engine->models();
    if (!models.isEmpty() && !models.first().label.isEmpty())
        parts << models.first().label;
    return parts.join(separator);
}

QString EngineLabel::help(const std::optional<EngineHealth> &health)
{
    if (health && health->fix)
        return *health->fix;
    return QStringLiteral("Which AI answers");
}

QString EngineLabel::menuTitle(EngineSettings::Kind kind)
{
    switch (kind) {
    case EngineSettings::Kind::ClaudeCode: return QStringLiteral("Claude Code (your subscription)");
    case EngineSettings::Kind::Codex: return QStringLiteral("Codex CLI (your ChatGPT subscription)");
    case EngineSettings::Kind::Anthropic: return QStringLiteral("Anthropic API key");
    case EngineSettings::Kind::OpenAI: return QStringLiteral("OpenAI API key");
    case EngineSettings::Kind::Gemini: return QStringLiteral("Google Gemini API key");
    case EngineSettings::Kind::Ollama: return QStringLiteral("Ollama (on this computer)");
    }
    return {};
}

} // namespace mivel
