import QtQuick
import QtQuick.Layouts
import Mivel.Panel

// What goes with the request: the app it's about, then the attachments. One line.
Item {
    id: root

    required property PanelContext context
    readonly property ComposerModel composer: context.composer

    clip: true
    implicitHeight: chips.implicitHeight

    RowLayout {
        id: chips
        spacing: 6
        ContextChip {
            objectName: "contextChip"
            visible: root.context.contextChip.shown
            model: root.context.contextChip
        }
        Repeater {
            model: root.composer.attachments
            AttachmentChip {
                required property var modelData
                path: modelData.path
                name: modelData.name
                url: modelData.url
                onRemove: root.composer.removeAttachment(modelData.path)
            }
        }
    }
}
