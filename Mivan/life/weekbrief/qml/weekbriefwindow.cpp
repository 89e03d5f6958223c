#include "life/weekbrief/qml/weekbriefwindow.h"

#include "app/log.h"
#include "health/qml/healthviews.h"
#include "life/weekbrief/weekbriefview.h"
#include "ui/qmlnetworkguard.h"
#include "ui/uikit.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace mivel {

namespace {

const QUrl kWindow(QStringLiteral("qrc:/qt/qml/Mivel/WeekBrief/WeekBriefWindow.qml"));

} // namespace

WeekBriefWindow::WeekBriefWindow() = default;

WeekBriefWindow::~WeekBriefWindow()
{
    // The window before the engine its view came from.
    delete m_window.data();
    m_engine.reset();
}

void WeekBriefWindow::close()
{
    if (!m_window)
        return;
    m_window->close();
    m_window->deleteLater();
    m_window = nullptr;
}

void WeekBriefWindow::show(const WeekBrief &brief)
{
    close();
    if (!m_engine) {
        m_engine = makeQmlEngine();
        prepareUiKit(*m_engine);
        prepareHealthKit(*m_engine);
    }
    QQmlComponent component(m_engine.get(), kWindow);
    QObject *made = component.createWithInitialProperties({{QStringLiteral("brief"), weekBriefViewData(brief)}});
    m_window = qobject_cast<QQuickWindow *>(made);
    if (!m_window) {
        logLine(QStringLiteral("The week window couldn't be made: ") + component.errorString());
        delete made;
        return;
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

} // namespace mivel
