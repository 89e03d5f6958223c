#include "agent/panel/qml/contextchipmodel.h"

#include "agent/chat/chat.h"
#include "agent/panel/qml/fronticonprovider.h"
#include "agent/panel/qml/panelcontext.h"

#include <QFileInfo>

namespace mivel {

ContextChipModel::ContextChipModel(PanelContext &context)
    : QObject(&context)
    , m_context(context)
{
    connect(&context.chat(), &Chat::frontChanged, this, [this] {
        readIcon();
        Q_EMIT frontChanged();
    });
    connect(&context.chat(), &Chat::shareContextChanged, this, &ContextChipModel::onChanged);
    readIcon();
}

void ContextChipModel::readIcon()
{
    const std::optional<FrontApp> &front = m_context.chat().front();
    const auto &icon = m_context.services().frontIcon;
    const QImage image = front && icon ? icon(*front, kIconPixels) : QImage();
    m_iconSource = image.isNull() ? QString() : FrontIconProvider::put(image);
}

bool ContextChipModel::shown() const
{
    return m_context.chat().front().has_value();
}

QString ContextChipModel::name() const
{
    const std::optional<FrontApp> &front = m_context.chat().front();
    return front ? front->name : QString();
}

QString ContextChipModel::detail() const
{
    const std::optional<FrontApp> &front = m_context.chat().front();
    if (!front)
        return {};
    if (front->document)
        return QFileInfo(*front->document).fileName();
    return front->windowTitle.value_or(QString());
}

bool ContextChipModel::on() const
{
    return m_context.chat().shareContext();
}

void ContextChipModel::setOn(bool on)
{
    m_context.chat().setShareContext(on);
}

QString ContextChipModel::help() const
{
    return on() ? QStringLiteral("Mivel tells the AI which app and window you're in (name, title and file, as text, "
                                 "no screenshot), so \"this\" means it.")
                : QStringLiteral("Not shared: the AI won't know which app or window you're in.");
}

QString ContextChipModel::buttonSymbol() const
{
    return on() ? QStringLiteral("xmark") : QStringLiteral("plus");
}

QString ContextChipModel::buttonHelp() const
{
    return on() ? QStringLiteral("Don't tell Mivel about this window") : QStringLiteral("Let Mivel know which app you're in");
}

} // namespace mivel
