import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Panel

// The input at the top of the panel: the request's text with the send button, the voice strip
// (speaking, listening or a voice problem), the mention candidates while an "@" word is typed,
// the chips of what goes with the request, and the toolbar (attach, the three access switches,
// the microphone, the depth). The text, attachments, switches and
// depth all live in the chat. Return submits (Shift+Return starts a new line), Tab completes a
// mention, and the field takes focus whenever the panel opens.
FocusScope {
    id: root

    required property PanelContext context
    readonly property var chat: context.chat
    readonly property ComposerModel composer: context.composer
    readonly property alias field: field

    implicitHeight: column.implicitHeight
    implicitWidth: column.implicitWidth

    function takeFocus() {
        field.takeFocus()
    }

    Connections {
        target: root.context.state
        function onFocusTickChanged() { root.takeFocus() }
    }
    Component.onCompleted: takeFocus()

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 10

        RowLayout {
            spacing: 10
            Layout.fillWidth: true

            MivelMark { size: 20; Layout.alignment: Qt.AlignVCenter }

            ComposerField {
                id: field
                objectName: "composerField"
                draft: root.chat.draft
                onEdited: (text) => root.chat.draft = text
                onSubmitted: root.composer.submit()
                completeOnTab: () => root.composer.completeMention()
                // A paste too long for the field goes with the request as a text file.
                takePaste: () => root.composer.takePaste()
                placeholderText: "Ask Mivel, or type / for quick commands"
                fontSize: 17
                fontWeight: Font.Medium
                verticalPadding: 0
                maxLines: 5
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
            }

            SendButton {
                objectName: "sendButton"
                running: root.composer.running
                ready: root.composer.sendReady
                symbol: root.composer.sendSymbol
                help: root.composer.sendHelp
                onClicked: root.composer.sendOrStop()
                Layout.alignment: Qt.AlignVCenter
            }
        }

        // Speaking, listening, or why listening couldn't start.
        VoiceStrip {
            objectName: "voiceStrip"
            dictation: root.context.dictation
            Layout.fillWidth: true
            Layout.leftMargin: 25
            Layout.preferredHeight: implicitHeight
        }

        // Made the first time a mention is typed, and kept.
        ShownLoader {
            objectName: "mentionPicker"
            shown: root.composer.mentions !== null && root.composer.mentions.count > 0
            file: "qrc:/qt/qml/Mivel/Agent/MentionPicker.qml"
            initial: ({mentions: root.composer.mentions})
            Layout.fillWidth: true
            Layout.leftMargin: 19
        }

        // What goes with the request: the app it's about, then the attachments. One line that
        // neither wraps nor scrolls: the context chip's detail gives up room first, then the
        // attachments' names, down to a few letters each; attachments that still don't fit fold
        // into a last "+N" chip that lists them, each removable there.
        Item {
            id: chipsRoom
            objectName: "chips"
            visible: root.composer.chipsShown
            clip: true
            implicitHeight: chips.implicitHeight
            Layout.fillWidth: true
            Layout.leftMargin: 25

            // How many attachment chips stand in the row, the room of their names, and the
            // context chip's. Worked out from the chips' own widths, which don't depend on it.
            // Counts the chips made, so the fit is worked out again once each one is there.
            property int made: 0
            readonly property var fit: {
                void made
                const wanted = []
                for (let i = 0; i < attachmentChips.count; ++i) {
                    const chip = attachmentChips.itemAt(i)
                    if (!chip)
                        return { shown: 0, nameRoom: 0, contextRoom: width }
                    wanted.push({ others: chip.othersWidth, name: Math.min(120, chip.nameWidth) })
                }
                return fitChips(width, chips.spacing, contextChip.visible, contextChip.leastWidth,
                                contextChip.detailWidth, wanted, moreChip.widestWidth)
            }

            // The largest count of attachment chips, in list order, that fits with every name at
            // its least (a few letters, or the whole name if shorter) and, when some are left
            // out, the "+N" chip; then one room for all their names, as wide as the row allows
            // up to each name's own width; then what is left for the context chip's detail.
            function fitChips(room, spacing, hasContext, contextLeast, contextDetail, wanted, moreWidth) {
                const leastName = 40
                const n = wanted.length
                const leastOf = (w) => w.others + Math.min(w.name, leastName)
                const used = (k) => {
                    let sum = hasContext ? contextLeast : 0
                    let items = hasContext ? 1 : 0
                    for (let i = 0; i < k; ++i)
                        sum += leastOf(wanted[i])
                    items += k
                    if (k < n) {
                        sum += moreWidth
                        items += 1
                    }
                    return sum + Math.max(0, items - 1) * spacing
                }
                let shown = n
                while (shown > 0 && used(shown) > room)
                    --shown
                const spare = Math.max(0, room - used(shown))
                // The names' common room: each name takes the room up to its own width.
                const taken = (cap) => {
                    let sum = 0
                    for (let i = 0; i < shown; ++i) {
                        const least = Math.min(wanted[i].name, leastName)
                        sum += Math.max(0, Math.min(wanted[i].name, Math.max(least, cap)) - least)
                    }
                    return sum
                }
                let low = leastName, high = 120
                if (taken(high) <= spare) {
                    low = high
                } else {
                    for (let step = 0; step < 24; ++step) {
                        const mid = (low + high) / 2
                        if (taken(mid) <= spare) low = mid; else high = mid
                    }
                }
                const nameRoom = Math.floor(low)
                const detailRoom = Math.max(0, Math.min(contextDetail, spare - taken(nameRoom)))
                return { shown: shown, nameRoom: nameRoom, contextRoom: contextLeast + detailRoom }
            }

            RowLayout {
                id: chips
                spacing: 6
                ContextChip {
                    id: contextChip
                    objectName: "contextChip"
                    visible: root.context.contextChip.shown
                    model: root.context.contextChip
                    room: chipsRoom.fit.contextRoom
                }
                Repeater {
                    id: attachmentChips
                    model: root.composer.attachments
                    onItemAdded: chipsRoom.made++
                    AttachmentChip {
                        required property var modelData
                        required property int index
                        visible: index < chipsRoom.fit.shown
                        nameRoom: chipsRoom.fit.nameRoom
                        path: modelData.path
                        name: modelData.name
                        url: modelData.url
                        onRemove: root.composer.removeAttachment(modelData.path)
                    }
                }
                MoreChip {
                    id: moreChip
                    objectName: "moreChip"
                    visible: chipsRoom.fit.shown < attachmentChips.count
                    attachments: root.composer.attachments
                    first: chipsRoom.fit.shown
                    most: attachmentChips.count
                    onRemove: (path) => root.composer.removeAttachment(path)
                }
            }
        }

        Text {
            objectName: "pasteProblem"
            visible: text.length > 0
            text: root.composer.pasteProblem
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.red
            Layout.fillWidth: true
            Layout.leftMargin: 25
        }

        RowLayout {
            objectName: "toolbar"
            spacing: 4
            Layout.fillWidth: true
            Layout.leftMargin: 19

            IconButton {
                objectName: "attachButton"
                symbol: "plus"
                help: "Attach files or folders"
                size: 13
                on: false
                onClicked: root.context.attach()
            }
            ModeToggle {
                objectName: "webToggle"
                title: "Web"
                symbol: "globe"
                on: root.chat.allowWeb
                help: "Search and read the web"
                onToggled: (on) => root.chat.allowWeb = on
            }
            ModeToggle {
                objectName: "computerToggle"
                title: "Computer"
                symbol: "macbook"
                on: root.chat.allowComputer
                help: "Act on this computer: files, apps, storage"
                onToggled: (on) => root.chat.allowComputer = on
            }
            ModeToggle {
                objectName: "filesToggle"
                title: "Files"
                symbol: "doc.text"
                on: root.chat.allowFiles
                help: "Read what's inside your files"
                onToggled: (on) => root.chat.allowFiles = on
            }
            Item { Layout.fillWidth: true }
            MicButton {
                objectName: "micButton"
                dictation: root.context.dictation
                chat: root.chat
            }
            DepthButton {
                objectName: "depthButton"
                visible: root.composer.depthShown
                composer: root.composer
            }
        }
    }
}
