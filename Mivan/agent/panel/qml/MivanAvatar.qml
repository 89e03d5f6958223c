import QtQuick
import Mivel.Ui
import Mivel.Panel

// The assistant's mark beside its answer, pulsing while the turn runs.
Item {
    id: root

    property bool working: false
    property var context

    ViewWatch { id: watch; target: root; context: root.context }

    implicitWidth: 24
    implicitHeight: 26

    MivelMark {
        id: mark
        y: 2
        size: 24
        opacity: 1
        visible: watch.inside

        SequentialAnimation on opacity {
            running: root.working && !Appearance.reduceMotion
            loops: Animation.Infinite
            alwaysRunToEnd: false
            NumberAnimation { to: 0.6; duration: 800; easing.type: Easing.InOutQuad }
            NumberAnimation { to: 1; duration: 800; easing.type: Easing.InOutQuad }
            onRunningChanged: if (!running) mark.opacity = 1
        }
        Binding on opacity {
            when: root.working && Appearance.reduceMotion
            value: 0.6
        }
    }
}
