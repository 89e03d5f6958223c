#include "agent/panel/qml/footermodel.h"

#include "agent/chat/chat.h"
#include "agent/engines/enginesettings.h"
#include "agent/panel/enginelabel.h"
#include "agent/panel/panelstate.h"
#include "agent/panel/qml/panelcontext.h"

namespace mivel {

FooterModel::FooterModel(PanelContext &context)
    : QObject(&context)
    , m_context(context)
{
    connect(&context.state(), &PanelState::healthChanged, this, &FooterModel::engineChanged);
    connect(&context.chat(), &Chat::depthChanged, this, &FooterModel::engineChanged);
    m_recheck.setSingleShot(true);
    m_recheck.setInterval(std::chrono::milliseconds(300));
    if (EngineSettings *settings = engines()) {
        connect(settings, &EngineSettings::changed, this, &FooterModel::engineChanged);
        connect(settings, &EngineSettings::changed, &m_recheck, qOverload<>(&QTimer::start));
    }
    connect(&m_recheck, &QTimer::timeout, this, [this] {
        (void)PanelState::checkHealth(QPointer<PanelState>(&m_context.state()), currentEngine());
    });
    connect(&context.chat(), &Chat::turnsChanged, this, &FooterModel::turnsChanged);
}

EngineSettings *FooterModel::engines() const
{
    // The main panel is given the root's engine settings; a chat that answers with an engine of
    // its own (the side chat's answers) may have none.
    return m_context.services().engines;
}

EnginePtr FooterModel::currentEngine() const
{
    if (m_context.chat().fixedEngine())
        return m_context.chat().fixedEngine();
    EngineSettings *settings = engines();
    return settings ? settings->makeEngine(settings->selected()) : EnginePtr();
}

QString FooterModel::engineLabel() const
{
    const EnginePtr engine = currentEngine();
    return EngineLabel::label(m_context.state().health(), engine.get(), m_context.chat().depth() == Chat::Depth::Deep);
}

bool FooterModel::engineReady() const
{
    return EngineLabel::ready(m_context.state().health());
}

QString FooterModel::engineHelp() const
{
    return EngineLabel::help(m_context.state().health());
}

QString FooterModel::bigWindowHelp() const
{
    return m_context.chat().turns().isEmpty()
        ? QStringLiteral("Open Chats \u2014 the big window, with all your conversations  Shift+Ctrl+O")
        : QStringLiteral("Open this conversation in the big window  Shift+Ctrl+O");
}

bool FooterModel::automationsAvailable() const
{
    return !m_context.services().automationsPage.isEmpty();
}

bool FooterModel::dayAvailable() const
{
    return bool(m_context.services().openToday);
}

bool FooterModel::dashboardAvailable() const
{
    return bool(m_context.services().openDashboard);
}

bool FooterModel::settingsAvailable() const
{
    return bool(m_context.services().openSettings);
}

QVariantList FooterModel::engineMenu() const
{
    QVariantList items;
    EngineSettings *settings = engines();
    if (!settings)
        return items;
    const EngineSettings::Kind selected = settings->selected();
    for (EngineSettings::Kind kind : EngineSettings::allKinds())
        items << QVariantMap{{QStringLiteral("title"), EngineLabel::menuTitle(kind)},
                             {QStringLiteral("checked"), kind == selected},
                             {QStringLiteral("enabled"), true}};
    if (!settingsAvailable())
        return items;
    items << QVariant();
    items << QVariantMap{{QStringLiteral("title"), QStringLiteral("Engine settings\u2026")},
                         {QStringLiteral("checked"), false},
                         {QStringLiteral("enabled"), true}};
    return items;
}

void FooterModel::chooseMenuItem(int index)
{
    const QList<EngineSettings::Kind> kinds = EngineSettings::allKinds();
    if (index >= 0 && index < kinds.size())
        chooseEngine(index);
    else if (index == kinds.size() + 1)
        openEngineSettings();
}

void FooterModel::openEngineSettings()
{
    if (!m_context.services().openSettings)
        return;
    m_context.services().openSettings(QStringLiteral("ai"));
    // The panel floats above other windows: it steps aside for the window it opened.
    m_context.hidePanel();
}

void FooterModel::chooseEngine(int kind)
{
    const QList<EngineSettings::Kind> kinds = EngineSettings::allKinds();
    EngineSettings *settings = engines();
    if (!settings || kind < 0 || kind >= kinds.size())
        return;
    settings->setSelected(kinds[kind]);
    (void)PanelState::checkHealth(QPointer<PanelState>(&m_context.state()), currentEngine());
}

void FooterModel::toggleAutomations()
{
    PanelState &state = m_context.state();
    state.setShowAutomations(!state.showAutomations());
    state.setShowHistory(false);
}

void FooterModel::toggleHistory()
{
    PanelState &state = m_context.state();
    state.setShowHistory(!state.showHistory());
    state.setShowAutomations(false);
}

void FooterModel::openDay()
{
    if (m_context.services().openToday)
        m_context.services().openToday();
}

void FooterModel::openDashboard()
{
    if (m_context.services().openDashboard)
        m_context.services().openDashboard();
}

void FooterModel::openInBigWindow()
{
    m_context.openInBigWindow();
}

void FooterModel::startNewChat()
{
    m_context.chat().reset(true);
    m_context.state().setShowHistory(false);
    m_context.state().requestFocus(); // the composer takes the keyboard for the new request
}

void FooterModel::newChatKey()
{
    m_context.chat().reset(true);
    m_context.state().requestFocus();
}

void FooterModel::stop()
{
    m_context.chat().cancelRun();
}

bool FooterModel::appMenuAvailable() const
{
    return bool(m_context.services().showAppMenu);
}

void FooterModel::openAppMenu()
{
    if (m_context.services().showAppMenu)
        m_context.services().showAppMenu();
}

void FooterModel::openSettings()
{
    if (!m_context.services().openSettings)
        return;
    m_context.services().openSettings(std::nullopt);
    m_context.hidePanel();
}

void FooterModel::closePanel()
{
    m_context.hidePanel();
}

} // namespace mivel
