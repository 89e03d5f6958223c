#include "agent/panel/qml/codecardmodel.h"

#include "agent/panel/codecardtext.h"

namespace mivel {

CodeCardModel::CodeCardModel(QObject *parent)
    : QObject(parent)
{
}

void CodeCardModel::setLang(const QString &lang)
{
    if (lang == m_lang)
        return;
    m_lang = lang;
    Q_EMIT inputChanged();
    update();
}

void CodeCardModel::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    Q_EMIT inputChanged();
    update();
}

void CodeCardModel::update()
{
    const std::optional<QList<CodeLine>> lines = CodeCardText::commandLines(m_lang, m_code);
    m_hasRows = lines.has_value();
    m_rows.clear();
    m_commands.clear();
    if (lines) {
        static const QColor accent(0x8B, 0x5C, 0xF6);
        for (const CodeLine &line : *lines) {
            const bool command = line.kind == CodeLine::Kind::Command;
            if (command)
                m_commands << line.text;
            m_rows << QVariantMap{{QStringLiteral("kind"), command ? QStringLiteral("command") : QStringLiteral("caption")},
                                  {QStringLiteral("text"), line.text},
                                  {QStringLiteral("html"), command ? CodeCardText::highlightedHtml(line.text, accent) : QString()},
                                  {QStringLiteral("comment"), line.comment.value_or(QString())}};
        }
    }
    Q_EMIT changed();
}

QString CodeCardModel::symbol() const
{
    return m_hasRows ? QStringLiteral("terminal") : QStringLiteral("chevron.left.forwardslash.chevron.right");
}

QString CodeCardModel::languageName() const
{
    return CodeCardText::languageName(m_lang);
}

QString CodeCardModel::countText() const
{
    return m_hasRows && m_commands.size() >= 2 ? QStringLiteral("%1 commands").arg(m_commands.size()) : QString();
}

QString CodeCardModel::copyText() const
{
    return m_hasRows ? m_commands.join(u'\n') : m_code;
}

QString CodeCardModel::copyLabel() const
{
    return m_hasRows && m_commands.size() >= 2 ? QStringLiteral("Copy all") : QStringLiteral("Copy");
}

} // namespace mivel
