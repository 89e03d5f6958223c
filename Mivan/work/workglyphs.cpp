#include "work/workglyphs.h"

#include "app/graphemes.h"

#include <QRegularExpression>

namespace mivel::work {
KindGlyph kindGlyph(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Agent:
        return {QStringLiteral("terminal"), QStringLiteral("#A78BFA"), {}, QStringLiteral("mac"), QStringLiteral("#8B5CF6")};
    case ItemKind::Meeting:
        return {QStringLiteral("calendar"), QStringLiteral("#38BDF8"), QStringLiteral("calendar"), {}, QStringLiteral("#38BDF8")};
    case ItemKind::Promise:
        return {QStringLiteral("quote.opening"), QStringLiteral("#8B5CF6"), QStringLiteral("quote.bubble.fill"), {}, QStringLiteral("#8B5CF6")};
    case ItemKind::Person:
        return {QStringLiteral("person"), QStringLiteral("#F59E0B"), QStringLiteral("envelope.open.fill"), {}, QStringLiteral("#F59E0B")};
    case ItemKind::Issue:
        return {QStringLiteral("checklist"), QStringLiteral("#818CF8"), QStringLiteral("checklist"), {}, QStringLiteral("#818CF8")};
    case ItemKind::Project:
        break;
    }
    return {QStringLiteral("folder"), QStringLiteral("#94A3B8"), {}, QStringLiteral("work"), QStringLiteral("#38BDF8")};
}

InitialMark initialMark(const QString &name)
{
    return {firstGraphemes(name, 1).toUpper(), QString::fromLatin1(kPalette[nameHash(name, 5) % 8])};
}

AgentMark agentMark(const QString &kind)
{
    if (kind == QLatin1String("Claude Code"))
        return {QStringLiteral("CC"), QStringLiteral("#D97757")};
    if (kind == QLatin1String("Codex"))
        return {QStringLiteral("CX"), QStringLiteral("#10A37F")};
    if (kind == QLatin1String("Cursor Agent"))
        return {QStringLiteral("CU"), QStringLiteral("#A1A1AA")};
    if (kind == QLatin1String("Gemini CLI"))
        return {QStringLiteral("GE"), QStringLiteral("#4285F4")};
    return {firstGraphemes(kind, 2).toUpper(), QStringLiteral("#A78BFA")};
}

QString agentBrand(const QString &name)
{
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("claude")))
        return QStringLiteral("claude");
    if (lower.contains(QLatin1String("codex")) || lower.contains(QLatin1String("gpt")) || lower.contains(QLatin1String("openai")))
        return QStringLiteral("openai");
    if (lower.contains(QLatin1String("gemini")))
        return QStringLiteral("gemini");
    if (lower.contains(QLatin1String("cursor")))
        return QStringLiteral("cursor");
    if (lower.contains(QLatin1String("copilot")))
        return QStringLiteral("copilot");
    return QStringLiteral("other");
}

QString agentBrandTitle(const QString &brand)
{
    if (brand == QLatin1String("claude"))
        return QStringLiteral("Claude");
    if (brand == QLatin1String("openai"))
        return QStringLiteral("OpenAI");
    if (brand == QLatin1String("gemini"))
        return QStringLiteral("Gemini");
    if (brand == QLatin1String("cursor"))
        return QStringLiteral("Cursor");
    if (brand == QLatin1String("copilot"))
        return QStringLiteral("Copilot");
    return QStringLiteral("Agent");
}

QString modelShortName(const QString &model)
{
    const QString lower = model.toLower();
    for (const char *family : {"opus", "sonnet", "haiku", "fable"}) {
        const QString word = QString::fromLatin1(family);
        if (lower.contains(word))
            return word.left(1).toUpper() + word.mid(1);
    }
    static const QRegularExpression gpt(QStringLiteral("gpt-?[0-9.]+"));
    if (const QRegularExpressionMatch m = gpt.match(lower); m.hasMatch())
        return m.captured(0).toUpper();
    if (lower.contains(QLatin1String("codex")))
        return QStringLiteral("Codex");
    return firstGraphemes(model, 12);
}

} // namespace mivel::work
