#include "shell/snapcue.h"

#include "ui/qmlnetworkguard.h"
#include "ui/uikit.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

namespace mivel {

namespace {

Q_LOGGING_CATEGORY(lcCue, "mivel.snapcue")

constexpr auto kCue = R"(import QtQuick
import QtQuick.Window
import Mivel.Ui
import Mivel.Panel

Window {
    id: cue
    required property QtObject dictation
    flags: Qt.ToolTip | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    color: "transparent"
    width: 420
    height: Math.max(44, strip.implicitHeight + 22)
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Theme.windowFill
        border.color: Theme.outline
        border.width: 1
        VoiceStrip {
            id: strip
            objectName: "snapCueStrip"
            dictation: cue.dictation
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            height: implicitHeight
        }
    }
}
)";

} // namespace

SnapCue::SnapCue(QObject *dictation, QObject *parent)
    : QObject(parent)
    , m_dictation(dictation)
{
}

SnapCue::~SnapCue()
{
    delete m_window.data();
}

bool SnapCue::make()
{
    if (m_window)
        return true;
    if (m_failed || !m_dictation)
        return false;
    m_engine = makeQmlEngine();
    prepareUiKit(*m_engine);
    QQmlComponent component(m_engine.get());
    component.setData(QByteArray(kCue), QUrl(QStringLiteral("qrc:/mivel/shell/SnapCue.qml")));
    // Qt 6.4 crashes making a component that failed to load: ask first.
    QObject *object = component.isReady()
        ? component.createWithInitialProperties({{QStringLiteral("dictation"), QVariant::fromValue(m_dictation.data())}})
        : nullptr;
    m_window = qobject_cast<QQuickWindow *>(object);
    if (!m_window) {
        qCWarning(lcCue).noquote() << "Couldn't make the snap cue:" << component.errorString();
        delete object;
        m_failed = true;
        return false;
    }
    return true;
}

void SnapCue::show(const std::optional<QRect> &at)
{
    if (!make())
        return;
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    QPoint place;
    if (at && at->isValid())
        place = QPoint(at->center().x() - kWidth / 2, at->bottom() + 6);
    else
        place = QPoint(area.right() - kWidth - 16, area.top() + 16);
    place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() - kWidth)));
    place.setY(std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() - m_window->height())));
    m_window->setPosition(place);
    m_window->show();
}

void SnapCue::hide()
{
    if (m_window)
        m_window->hide();
}

bool SnapCue::shown() const
{
    return m_window && m_window->isVisible();
}

} // namespace mivel
