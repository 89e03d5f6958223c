import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Monitor

// The dashboard's computer page: the header with "Ask your AI", the part picker (Now, Power,
// History) and the part's cards, from the monitor page model. Outside names (apps, processes,
// holds, servers, containers) are plain text. Quitting an app, stopping a server or a container,
// or carrying out a suggestion always asks first.
SectionScroll {
    id: root

    // Given by the monitor area.
    property var monitor: null // MonitorPage
    property var cleanDesk: null // CleanDeskCard, given by the root through the monitor area
    property var agents: null // CodingAgentsCard
    property string focusKey: ""
    property string part: "now"
    // What the confirmation dialog would do, from the model's plan: {title, detail, button}.
    property var asking: null

    function askQuit(appId, force) {
        if (!root.monitor) return
        const plan = root.monitor.askQuit(appId, force)
        root.asking = plan && plan.title ? Object.assign({ appId: appId, force: force }, plan) : null
    }
    function askStopServer(pid) {
        if (!root.monitor) return
        const plan = root.monitor.askStopServer(pid)
        root.asking = plan && plan.title ? plan : null
    }
    function askStopContainer(id) {
        if (!root.monitor) return
        const plan = root.monitor.askStopContainer(id)
        root.asking = plan && plan.title ? plan : null
    }
    function askSuggestion(s) {
        if (s.kind === "stopServer") root.askStopServer(s.pid)
        else if (s.kind === "stopContainer") root.askStopContainer(s.id)
        else root.askQuit(s.appId, false)
    }

    // Adds to the context's path a curve from (xs[0], ys[0]) through the points that bends
    // without overshooting any of them (Fritsch–Carlson tangents): a line never dips below 0 or
    // swings past a peak it didn't reach.
    function traceMonotone(ctx, xs, ys) {
        const n = xs.length
        if (n < 2) return
        const d = []
        for (let i = 0; i < n - 1; ++i) d.push((ys[i + 1] - ys[i]) / Math.max(xs[i + 1] - xs[i], 1e-6))
        const m = [d[0]]
        for (let i = 1; i < n - 1; ++i) m.push(d[i - 1] * d[i] <= 0 ? 0 : (d[i - 1] + d[i]) / 2)
        m.push(d[n - 2])
        for (let i = 0; i < n - 1; ++i) {
            if (d[i] === 0) { m[i] = 0; m[i + 1] = 0; continue }
            const a = m[i] / d[i], c = m[i + 1] / d[i], t = a * a + c * c
            if (t > 9) { const k = 3 / Math.sqrt(t); m[i] = k * a * d[i]; m[i + 1] = k * c * d[i] }
        }
        for (let i = 0; i < n - 1; ++i) {
            const h = (xs[i + 1] - xs[i]) / 3
            ctx.bezierCurveTo(xs[i] + h, ys[i] + m[i] * h, xs[i + 1] - h, ys[i + 1] - m[i + 1] * h, xs[i + 1], ys[i + 1])
        }
    }

    // An app without a desktop entry: the computer for the system's services, the chip for the
    // kernel's threads, a terminal for a program.
    function fallbackSymbol(id) {
        return id === "system" ? "desktopcomputer" : id === "kernel_task" ? "cpu" : "terminal.fill"
    }

    readonly property var tones: ({
        good: { colour: PageKit.statusGreen, symbol: "checkmark.seal.fill" },
        watch: { colour: PageKit.statusAmber, symbol: "exclamationmark.triangle.fill" },
        bad: { colour: PageKit.statusRed, symbol: "flame.fill" }
    })

    // Outside names and figures: plain text, read by screen readers.
    component Words: Text {
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        CutTip {}
    }

    onOnScreenChanged: if (monitor) monitor.onScreen = onScreen
    Component.onCompleted: if (monitor) monitor.onScreen = onScreen
    Component.onDestruction: if (monitor) monitor.onScreen = false
    onFocusKeyChanged: {
        if (focusKey === "battery" || focusKey === "power") part = "power"
        else if (focusKey === "history") part = "history"
        else if (focusKey.length > 0) part = "now"
    }

    PageHeader {
        width: parent ? parent.width : 0
        eyebrow: "Live · every 3 seconds"
        title: "Computer"
        subtitle: root.monitor ? root.monitor.subtitle : ""
        art: "mac"
        artHeight: 150
        GraphiteButton {
            objectName: "askButton"
            text: "Ask your AI"
            symbol: "bubble.left.and.text.bubble.right"
            ToolTip.visible: hovered
            ToolTip.text: "Sends what's running — app names and numbers, nothing else — to your AI in the side chat, to explain or suggest"
            onClicked: if (root.monitor) root.monitor.askAI()
        }
    }

    FloatingBar {
        objectName: "partBar"
        width: parent ? parent.width : 0
        items: [{ value: "now", title: "Now" }, { value: "power", title: "Power & ports" }, { value: "history", title: "History" }]
        Binding on selection { value: root.part }
        onActivated: value => root.part = value
    }

    LoadingCard {
        visible: !root.monitor || !root.monitor.loaded
        width: parent ? parent.width : 0
        text: "Looking at your computer…"
    }

    // ---- Now: the status hero, the gauges and the apps ----
    Column {
        id: nowPart
        visible: root.part === "now" && root.monitor && root.monitor.loaded
        width: parent ? parent.width : 0
        spacing: 20

        // Behind the hero, a glow in its tone's colour from its badge's side.
        Item {
            id: heroFrame
            width: parent.width
            height: hero.height
            // The glow's own outline is the card's rounded rectangle: a clip would only cut it square.
            Item {
                objectName: "heroGlow"
                anchors.fill: parent
                Shape {
                    anchors.fill: parent
                    ShapePath {
                        strokeWidth: -1
                        fillGradient: RadialGradient {
                            centerX: heroFrame.width * 0.08; centerY: heroFrame.height * 0.5
                            focalX: centerX; focalY: centerY
                            centerRadius: 520; focalRadius: 0
                            GradientStop { position: 0; color: Graphite.withOpacity(hero.tone.colour, 0.22) }
                            GradientStop { position: 0.5; color: Graphite.withOpacity(hero.tone.colour, 0.04) }
                            GradientStop { position: 1; color: "transparent" }
                        }
                        PathSvg {
                            readonly property real w: heroFrame.width
                            readonly property real h: heroFrame.height
                            readonly property real r: Math.min(26, w / 2, h / 2)
                            path: "M " + r + " 0 H " + (w - r) + " A " + r + " " + r + " 0 0 1 " + w + " " + r
                                  + " V " + (h - r) + " A " + r + " " + r + " 0 0 1 " + (w - r) + " " + h
                                  + " H " + r + " A " + r + " " + r + " 0 0 1 0 " + (h - r)
                                  + " V " + r + " A " + r + " " + r + " 0 0 1 " + r + " 0 Z"
                        }
                    }
                }
            }
        PageCard {
            id: hero
            objectName: "statusHero"
            width: parent.width
            radius: 26
            padding: 26
            readonly property var d: root.monitor ? root.monitor.diagnosis : ({})
            readonly property var tone: root.tones[d.tone || "good"]
            // A new headline settles the card's content in with a spring that doesn't overshoot;
            // new figures under the same headline change nothing of it.
            property real settle: 1
            readonly property string headline: d.headline || ""
            onHeadlineChanged: if (!hero.Design.still) { settling.stop(); settle = 0; settling.restart() }
            // Response 0.5 s, critically damped: Qt's spring adds `spring` × distance − `damping` ×
            // velocity to the velocity every 16 ms, so ω = 2π / 0.5 gives ω² × 0.016 and 2ω × 0.016.
            SpringAnimation {
                id: settling
                objectName: "heroSettle"
                target: hero; property: "settle"; to: 1
                readonly property real omega: 2 * Math.PI / 0.5
                spring: omega * omega * 0.016
                damping: 2 * omega * 0.016
                epsilon: 0.002
            }
            Row {
                spacing: 28
                width: parent.width
                opacity: 0.4 + 0.6 * hero.settle
                transform: Translate { y: 10 * (1 - hero.settle) }
                Item {
                    width: 96; height: 96
                    Rectangle { anchors.fill: parent; radius: 48; color: Graphite.withOpacity(hero.tone.colour, 0.16); border.width: 2; border.color: Graphite.withOpacity(hero.tone.colour, 0.5) }
                    Symbol {
                        id: toneSymbol
                        objectName: "toneSymbol"
                        anchors.centerIn: parent
                        name: hero.tone.symbol; size: 38; color: hero.tone.colour
                        // One bounce each time the headline changes, not for new figures alone.
                        property string headline: hero.d.headline || ""
                        onHeadlineChanged: if (!toneSymbol.Design.still) bounce.restart()
                        SequentialAnimation {
                            id: bounce
                            NumberAnimation { target: toneSymbol; property: "scale"; to: 1.22; duration: 140; easing.type: Easing.OutQuad }
                            NumberAnimation { target: toneSymbol; property: "scale"; to: 1; duration: 260; easing.type: Easing.OutBack }
                        }
                    }
                }
                Column {
                    width: parent.width - 124
                    spacing: 8
                    Words {
                        objectName: "headline"
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: hero.d.headline || ""
                        textFormat: Text.PlainText
                        color: PageKit.white(1)
                        font.pixelSize: 28
                        font.weight: Font.Medium
                        font.letterSpacing: -0.4
                    }
                    Words {
                        objectName: "detail"
                        width: parent.width
                        text: hero.d.detail || ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: PageKit.white(0.7)
                        font.pixelSize: 14
                        font.weight: Font.Medium
                    }
                    // Side by side; where the card is too narrow for both, the second goes under
                    // the first, and a label longer than the card is cut with its tooltip.
                    Flow {
                        id: suggestionRow
                        objectName: "suggestionRow"
                        visible: (hero.d.suggestions || []).length > 0
                        width: parent.width
                        spacing: 12
                        topPadding: 4
                        Repeater {
                            model: hero.d.suggestions || []
                            GraphiteButton {
                                id: suggestion
                                required property var modelData
                                objectName: "suggestion_" + modelData.kind
                                cornerRadius: 10
                                text: modelData.title
                                Accessible.description: modelData.detail
                                width: Math.min(Math.max(suggestionTitle.implicitWidth, suggestionDetail.implicitWidth) + leftPadding + rightPadding,
                                                suggestionRow.width)
                                implicitHeight: suggestionLabel.implicitHeight + 14
                                contentItem: Column {
                                    id: suggestionLabel
                                    spacing: 1
                                    readonly property real room: suggestion.width - suggestion.leftPadding - suggestion.rightPadding
                                    SizedText {
                                        id: suggestionTitle
                                        objectName: "suggestionTitle"
                                        width: Math.min(implicitWidth, suggestionLabel.room)
                                        text: suggestion.modelData.title
                                        elide: Text.ElideRight
                                        color: suggestion.look.foreground
                                        size: 12.5
                                        weight: Font.DemiBold
                                    }
                                    Words {
                                        id: suggestionDetail
                                        objectName: "suggestionDetail"
                                        width: Math.min(implicitWidth, suggestionLabel.room)
                                        text: suggestion.modelData.detail
                                        elide: Text.ElideRight
                                        color: PageKit.white(0.6)
                                        font.pixelSize: 11
                                    }
                                }
                                onClicked: root.askSuggestion(modelData)
                            }
                        }
                    }
                }
            }
        }

        }

        CleanDeskCard {
            objectName: "cleanDeskCard"
            visible: root.cleanDesk !== null
            width: parent.width
            model: root.cleanDesk
            onScreen: root.onScreen && nowPart.visible
        }

        Grid {
            id: gauges
            objectName: "gauges"
            width: parent.width
            columns: 3
            spacing: 16
            readonly property var g: root.monitor ? root.monitor.gauges : ({})
            readonly property real cell: (width - 2 * spacing) / 3
            readonly property var tints: ({ cpu: MonitorLook.cpu, memory: MonitorLook.memory, gpu: MonitorLook.gpu, network: MonitorLook.network,
                                            disk: MonitorLook.disk, amber: PageKit.statusAmber, red: PageKit.statusRed, green: PageKit.statusGreen })
            Repeater {
                model: gauges.g.tiles || []
                PageCard {
                    id: tile
                    required property var modelData
                    readonly property color tint: gauges.tints[modelData.tint] || MonitorLook.cpu
                    objectName: "gauge_" + modelData.key
                    width: gauges.cell
                    height: 112
                    radius: 20
                    padding: 16
                    // The dial, the texts, room, and the sparkline of the last minutes.
                    Item {
                        width: parent.width
                        height: tile.height - 2 * tile.padding
                        Item {
                            id: dialBox
                            width: 64
                            height: 64
                            anchors.verticalCenter: parent.verticalCenter
                            GlassDial {
                                objectName: "dial"
                                anchors.fill: parent
                                fraction: Math.max(0, Math.min(1, tile.modelData.fraction))
                                tint: tile.tint
                                lineWidth: 7
                                shown: true
                            }
                            // 12 high, not 12.5: drawn from 13, a full dial's "100" meets its needle.
                            Words {
                                objectName: "percent"
                                anchors.horizontalCenter: parent.horizontalCenter
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.verticalCenterOffset: 18
                                text: Math.round(Math.max(0, Math.min(1, tile.modelData.fraction)) * 100)
                                color: Graphite.textSecondary
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                            }
                        }
                        Column {
                            id: texts
                            anchors.left: dialBox.right
                            anchors.leftMargin: 16
                            anchors.right: spark.visible ? spark.left : parent.right
                            anchors.rightMargin: spark.visible ? 16 : 0
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            CutText { objectName: "title"; text: tile.modelData.title; color: PageKit.white(0.55); font.pixelSize: 12; width: parent.width }
                            CutText {
                                objectName: "value"
                                text: tile.modelData.value || ""
                                color: PageKit.white(1)
                                font.pixelSize: 21
                                font.weight: Font.DemiBold
                                width: parent.width
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 15
                            }
                            CutText { objectName: "sub"; text: tile.modelData.sub || ""; color: PageKit.white(0.4); font.pixelSize: 11; width: parent.width }
                            // The CPU tile: one bar per core, standing on the bottom, 5 wide and 2
                            // apart where they fit; thinner and closer, however many cores, where not.
                            Item {
                                id: coreBars
                                objectName: "coreBars"
                                visible: tile.modelData.key === "cpu"
                                width: parent.width
                                height: 22
                                readonly property var loads: visible ? (gauges.g.cores || []) : []
                                readonly property int count: loads.length
                                readonly property real step: count > 0 ? Math.min(7, width / count) : 7
                                readonly property real gap: step * 2 / 7
                                Repeater {
                                    model: coreBars.loads
                                    Rectangle {
                                        required property var modelData
                                        required property int index
                                        readonly property real load: Math.max(0, Math.min(1, modelData))
                                        x: index * coreBars.step
                                        anchors.bottom: parent.bottom
                                        width: coreBars.step - coreBars.gap
                                        height: Math.max(22 * load, 3)
                                        radius: Math.min(2.5, width / 2)
                                        color: Theme.alpha(tile.tint, 0.35 + 0.65 * load)
                                    }
                                }
                            }
                        }
                        Canvas {
                            id: spark
                            objectName: "spark"
                            visible: (tile.modelData.spark || []).length >= 3
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: 84
                            height: 40
                            property var points: tile.modelData.spark || []
                            onPointsChanged: requestPaint()
                            onPaint: {
                                const ctx = getContext("2d")
                                ctx.reset()
                                const n = points.length
                                if (n < 3) return
                                let top = 0
                                for (let i = 0; i < n; ++i) top = Math.max(top, points[i])
                                const scale = Math.max(top * 1.15, 0.05)
                                const xs = [], ys = []
                                for (let i = 0; i < n; ++i) {
                                    xs.push(i * width / (n - 1))
                                    ys.push(height - height * Math.max(0, Math.min(1, points[i] / scale)))
                                }
                                // The area under the line and the line, both bending without overshoot.
                                ctx.beginPath()
                                ctx.moveTo(xs[0], height)
                                ctx.lineTo(xs[0], ys[0])
                                root.traceMonotone(ctx, xs, ys)
                                ctx.lineTo(xs[n - 1], height)
                                ctx.closePath()
                                ctx.fillStyle = Theme.alpha(tile.tint, 0.16)
                                ctx.fill()
                                ctx.strokeStyle = tile.tint
                                ctx.lineWidth = 2
                                ctx.beginPath()
                                ctx.moveTo(xs[0], ys[0])
                                root.traceMonotone(ctx, xs, ys)
                                ctx.stroke()
                            }
                        }
                    }
                }
            }
        }

        PageCard {
            id: appsCard
            objectName: "appsCard"
            width: parent.width
            property string open: ""
            // The keys apps are ranked by, in the picker's and the columns' order.
            readonly property var keys: [{ value: "cpu", label: "CPU" }, { value: "memory", label: "Memory" },
                                         { value: "energy", label: "Energy" }, { value: "network", label: "Network" },
                                         { value: "disk", label: "Disk" }]
            readonly property string sortKey: root.monitor ? root.monitor.sortKey : "cpu"
            // A row's name column takes what the five value cells and the trailing control leave.
            readonly property real rowWidth: width - 2 * padding
            readonly property real nameWidth: rowWidth - 24 - keys.length * (86 + 12) - (30 + 12)
            // The rows hold their places while the pointer is over the card: a sample that ranks
            // the apps anew every few seconds moves no row under a click.
            HoverHandler { id: appsHover }
            RowHold { id: appsHold; active: appsHover.hovered || root.asking !== null }
            Binding {
                target: root.monitor
                when: root.monitor !== null
                property: "holdApps"
                value: appsHold.holding
            }
            Column {
                width: parent.width
                spacing: 12
                Item {
                    width: parent.width
                    height: Math.max(appsHeading.implicitHeight, sortTabs.implicitHeight)
                    CardHeading { id: appsHeading; objectName: "appsHeading"; anchors.verticalCenter: parent.verticalCenter; text: "What's using your computer"; symbol: "square.stack.3d.up.fill"; tint: Theme.sky }
                    PageTabs {
                        id: sortTabs
                        objectName: "appSortTabs"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        items: appsCard.keys
                        selection: appsCard.sortKey
                        onPicked: value => { if (root.monitor) root.monitor.sortKey = value }
                    }
                }
                Words {
                    objectName: "cpuScale"
                    text: "CPU is each app's share of the whole computer, the scale of the CPU gauge."
                    color: PageKit.white(0.55)
                    font.pixelSize: 12
                }
                // The columns' headings, the chosen key's in the primary colour; widths as the rows'.
                Row {
                    objectName: "appHeadings"
                    spacing: 12
                    leftPadding: 12
                    Words {
                        objectName: "heading_app"
                        width: appsCard.nameWidth
                        text: "App"
                        color: Graphite.textSecondary
                        font.pixelSize: 12
                        font.weight: Font.Medium
                    }
                    Repeater {
                        model: appsCard.keys
                        Words {
                            required property var modelData
                            objectName: "heading_" + modelData.value
                            width: 86
                            horizontalAlignment: Text.AlignRight
                            text: modelData.label
                            color: appsCard.sortKey === modelData.value ? PageKit.white(1) : Graphite.textSecondary
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            // What the network figures count, where they leave traffic out.
                            readonly property string help: modelData.value === "network"
                                ? "Each app's TCP traffic with other computers. UDP (such as QUIC) and other users' programs aren't counted." : ""
                            HoverHandler { id: headingHover; enabled: parent.help !== "" }
                            PlainToolTip { visible: headingHover.hovered && parent.help !== ""; text: parent.help }
                        }
                    }
                    Item { width: 30; height: 1 }
                }
                Repeater {
                    objectName: "appRows"
                    model: root.monitor ? root.monitor.apps : []
                    Item {
                        id: appRow
                        required property var modelData
                        objectName: "appRow"
                        // An app that quit while the rows were held: its place, greyed, no controls.
                        readonly property bool gone: modelData.gone === true
                        opacity: gone ? 0.4 : 1
                        enabled: !gone
                        Accessible.name: modelData.name
                        readonly property bool opened: appsCard.open === modelData.id
                        readonly property bool hovering: rowHover.hovered
                        width: appsCard.rowWidth
                        height: rowColumn.implicitHeight + 16
                        Rectangle {
                            anchors.fill: parent
                            radius: 10
                            color: appRow.hovering ? PageKit.white(0.045) : "transparent"
                        }
                        HoverHandler { id: rowHover }
                        // A click anywhere on the row unfolds or folds its processes.
                        TapHandler { onTapped: appsCard.open = appRow.opened ? "" : appRow.modelData.id }
                        Column {
                            id: rowColumn
                            x: 12
                            y: 8
                            width: parent.width - 24
                            spacing: 8
                            Row {
                                spacing: 12
                                height: 30
                                // The icon, the name over its bar against the top app, and
                                // what it is on hovering: its desktop id or its processes.
                                Item {
                                    objectName: "appName"
                                    width: appsCard.nameWidth
                                    height: 30
                                    readonly property string help: appRow.modelData.help || ""
                                    HoverHandler { id: nameHover }
                                    PlainToolTip { visible: nameHover.hovered && parent.help !== ""; text: parent.help }
                                    Row {
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 12
                                        AppIcon { visible: appRow.modelData.icon !== ""; desktopId: appRow.modelData.icon; size: 26; anchors.verticalCenter: parent.verticalCenter }
                                        // No desktop entry: the kernel's chip, or a terminal for a program.
                                        Rectangle {
                                            objectName: "appFallbackIcon"
                                            visible: appRow.modelData.icon === ""
                                            width: 26; height: 26; radius: 7
                                            anchors.verticalCenter: parent.verticalCenter
                                            color: PageKit.white(0.07)
                                            Symbol {
                                                objectName: "appFallbackSymbol"
                                                anchors.centerIn: parent
                                                name: root.fallbackSymbol(appRow.modelData.id)
                                                size: 13
                                                color: Graphite.textSecondary
                                            }
                                        }
                                        Column {
                                            spacing: 4
                                            anchors.verticalCenter: parent.verticalCenter
                                            Words { width: appsCard.nameWidth - 38; text: appRow.modelData.name; textFormat: Text.PlainText; elide: Text.ElideRight; maximumLineCount: 1; color: PageKit.white(1); font.pixelSize: 13; font.weight: Font.DemiBold }
                                            Rectangle {
                                                objectName: "shareTrack"
                                                width: appsCard.nameWidth - 38; height: 4; radius: 2
                                                color: PageKit.white(0.06)
                                                Rectangle {
                                                    objectName: "shareBar"
                                                    width: Math.max(3, parent.width * Math.min(1, appRow.modelData.share || 0))
                                                    height: parent.height; radius: 2
                                                    gradient: Gradient {
                                                        orientation: Gradient.Horizontal
                                                        GradientStop { position: 0; color: Theme.sky }
                                                        GradientStop { position: 1; color: Qt.lighter(Theme.sky, 1.3) }
                                                    }
                                                }
                                            }
                                        }
                                    }
                                }
                                Repeater {
                                    model: appsCard.keys
                                    SizedText {
                                        required property var modelData
                                        readonly property bool chosen: appsCard.sortKey === modelData.value
                                        objectName: "cell_" + modelData.value
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 86
                                        horizontalAlignment: Text.AlignRight
                                        text: { const r = appRow.modelData; return modelData.value === "cpu" ? r.cpuText : modelData.value === "memory" ? r.memoryText
                                                                                  : modelData.value === "energy" ? String(r.energy)
                                                                                  : modelData.value === "network" ? r.networkText : r.diskText }
                                        color: chosen ? PageKit.white(1) : Graphite.textSecondary
                                        size: 12.5
                                        weight: chosen ? Font.Bold : Font.Normal
                                    }
                                }
                                // While hovered, a quit button for an app that can be quit;
                                // otherwise the chevron, turned down while the row is unfolded.
                                Item {
                                    objectName: "trailingControl"
                                    width: 30
                                    height: 30
                                    IconButton {
                                        id: quitButton
                                        objectName: "quitButton"
                                        anchors.centerIn: parent
                                        visible: appRow.hovering && appRow.modelData.canQuit
                                        symbol: "xmark.circle.fill"
                                        help: "Quit…"
                                        onClicked: root.askQuit(appRow.modelData.id, false)
                                    }
                                    Symbol {
                                        objectName: "chevron"
                                        anchors.centerIn: parent
                                        visible: !quitButton.visible
                                        name: "chevron.right"
                                        size: 10
                                        color: Graphite.textTertiary
                                        rotation: appRow.opened ? 90 : 0
                                        Behavior on rotation { enabled: !root.Design.still; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
                                    }
                                }
                            }
                            // The busiest processes, indented: the name and its pid, then its
                            // CPU and memory under the row's CPU and Memory columns.
                            Repeater {
                                model: appRow.opened ? appRow.modelData.processes : []
                                Row {
                                    id: processLine
                                    required property var modelData
                                    objectName: "processLine"
                                    x: 36
                                    height: 18
                                    spacing: 12
                                    // Each line fades in as it comes down from the top edge;
                                    // at once where motion is off.
                                    readonly property bool moving: !root.Design.still && !Appearance.reduceMotion
                                    opacity: moving ? 0 : 1
                                    transform: Translate { id: lineDrop; y: processLine.moving ? -6 : 0 }
                                    Component.onCompleted: if (moving) arrival.start()
                                    ParallelAnimation {
                                        id: arrival
                                        NumberAnimation { target: processLine; property: "opacity"; to: 1; duration: 220; easing.type: Easing.OutCubic }
                                        NumberAnimation { target: lineDrop; property: "y"; to: 0; duration: 220; easing.type: Easing.OutCubic }
                                    }
                                    // The name and figures 11.5 high, the pid 10.5.
                                    Row {
                                        id: processNameRow
                                        width: appsCard.nameWidth - 36
                                        height: 18
                                        spacing: 6
                                        SizedText {
                                            objectName: "processName"
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: Math.min(implicitWidth, processNameRow.width - processPid.width - processNameRow.spacing)
                                            size: 11.5
                                            text: processLine.modelData.name
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                            color: Graphite.textSecondary
                                        }
                                        SizedText {
                                            id: processPid
                                            objectName: "processPid"
                                            anchors.verticalCenter: parent.verticalCenter
                                            size: 10.5
                                            text: String(processLine.modelData.pid)
                                            color: Graphite.textTertiary
                                        }
                                    }
                                    SizedText {
                                        objectName: "processCpu"
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 86
                                        horizontalAlignment: Text.AlignRight
                                        size: 11.5
                                        text: processLine.modelData.cpuText
                                        color: Graphite.textSecondary
                                    }
                                    SizedText {
                                        objectName: "processMemory"
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 86
                                        horizontalAlignment: Text.AlignRight
                                        size: 11.5
                                        text: processLine.modelData.memoryText
                                        color: Graphite.textSecondary
                                    }
                                }
                            }
                        }
                    }
                }
                Words {
                    objectName: "showMore"
                    visible: text.length > 0
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.monitor ? root.monitor.moreText : ""
                    color: MonitorLook.memory
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    // A plain button: clicked, or pressed by a screen reader.
                    Accessible.role: Accessible.Button
                    Accessible.onPressAction: root.monitor.showAll = !root.monitor.showAll
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.monitor.showAll = !root.monitor.showAll }
                }
            }
        }

        CodingAgentsCard { width: parent.width; model: root.agents }
    }

    // ---- Power & ports: the servers card beside the power card, as tall as the taller ----
    Row {
        id: powerRow
        objectName: "powerRow"
        visible: root.part === "power" && root.monitor && root.monitor.loaded
        width: parent ? parent.width : 0
        spacing: 20
        readonly property real cardHeight: Math.max(serversCard.implicitHeight, powerCard.implicitHeight)

    // ---- Servers & ports: the user's listening servers and Docker's containers ----
    PageCard {
        id: serversCard
        objectName: "serversCard"
        width: (powerRow.width - powerRow.spacing) / 2
        height: powerRow.cardHeight
        radius: 22
        padding: 18
        readonly property var c: root.monitor ? root.monitor.servers : ({})
        // The rows stand still under the pointer and while a stop is being confirmed.
        HoverHandler { id: serversHover }
        RowHold { id: rowHold; active: serversHover.hovered || root.asking !== null }
        Binding {
            target: root.monitor
            when: root.monitor !== null
            property: "holdOrder"
            value: rowHold.holding
        }
        Column {
            width: parent.width
            spacing: 12
            // The eyebrow heading of the page's other cards, in indigo.
            CardHeading {
                id: serversHeading
                objectName: "serversHeading"
                text: serversCard.c.heading || "Servers & ports"; symbol: "network"; tint: Theme.indigo
                trailing: serversCard.c.trailing || ""
            }
            // How a stop went when it didn't: the words, Force (which asks first) for a
            // server still running, and OK.
            Item {
                objectName: "serversProblem"
                visible: root.monitor !== null && root.monitor.problem.length > 0
                width: parent.width
                height: visible ? Math.max(serversProblemText.implicitHeight, forceButton.implicitHeight) : 0
                Words {
                    id: serversProblemText
                    objectName: "serversProblemText"
                    width: parent.width - problemButtons.width - 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.monitor ? root.monitor.problem : ""
                    wrapMode: Text.Wrap
                    color: PageKit.statusAmber
                    font.pixelSize: 13
                }
                Row {
                    id: problemButtons
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    GraphiteButton {
                        id: forceButton
                        objectName: "forceStopButton"
                        visible: root.monitor !== null && root.monitor.canForce
                        text: "Force it"
                        onClicked: {
                            const plan = root.monitor.askForce()
                            root.asking = plan && plan.title ? plan : null
                        }
                    }
                    GraphiteButton { objectName: "serversProblemOk"; text: "OK"; onClicked: root.monitor.clearProblem() }
                }
            }
            SizedText {
                objectName: "serversEmpty"
                visible: !!serversCard.c.empty
                width: parent.width
                text: serversCard.c.emptyText || ""
                wrapMode: Text.Wrap
                color: PageKit.white(0.6)
                size: 12.5
            }
            SizedText {
                visible: !serversCard.c.loaded
                text: "Looking for servers…"
                color: PageKit.white(0.6)
                size: 12.5
            }
            Repeater {
                objectName: "serverRows"
                model: serversCard.c.servers || []
                Item {
                    id: serverRow
                    required property var modelData
                    // stopped while the rows were held: its place kept, greyed, until the pointer leaves
                    readonly property bool gone: modelData.gone === true
                    width: parent.width
                    height: 36
                    opacity: gone ? 0.4 : 1
                    enabled: !gone
                    HoverHandler { id: serverHover }
                    PlainToolTip {
                        visible: serverHover.hovered && modelData.help !== ""
                        text: modelData.help
                    }
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        Rectangle {
                            width: 7; height: 7; radius: 3.5
                            anchors.verticalCenter: parent.verticalCenter
                            color: serverRow.modelData.active ? PageKit.statusGreen : PageKit.white(0.25)
                        }
                        Column {
                            spacing: 2
                            SizedText { width: serverRow.width - 140; text: serverRow.modelData.title; elide: Text.ElideRight; maximumLineCount: 1; color: PageKit.white(1); size: 12.5; weight: Font.DemiBold }
                            Words { objectName: "serverPorts"; width: serverRow.width - 140; text: serverRow.modelData.portsLine; elide: Text.ElideRight; maximumLineCount: 1; color: PageKit.white(0.6); font.pixelSize: 11 }
                        }
                    }
                    Words {
                        objectName: "serviceBadge"
                        visible: serverRow.modelData.service
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Service"
                        color: PageKit.white(0.45)
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        HoverHandler { id: badgeHover }
                        PlainToolTip {
                            visible: badgeHover.hovered
                            text: serversCard.c.serviceHelp || ""
                        }
                    }
                    GraphiteButton {
                        objectName: "stopServerButton"
                        controlSize: Graphite.Small
                        visible: !serverRow.modelData.service
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Stop"
                        Accessible.name: "Stop " + serverRow.modelData.title
                        onClicked: root.askStopServer(serverRow.modelData.pid)
                    }
                }
            }
            Words {
                visible: (serversCard.c.containers || []).length > 0
                text: "Docker"
                topPadding: 4
                color: PageKit.white(0.6)
                font.pixelSize: 12
                font.weight: Font.Medium
            }
            Repeater {
                objectName: "containerRows"
                model: serversCard.c.containers || []
                Item {
                    id: containerRow
                    required property var modelData
                    width: parent.width
                    height: 36
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        Symbol { name: "shippingbox.fill"; size: 14; color: Theme.sky; anchors.verticalCenter: parent.verticalCenter }
                        Column {
                            spacing: 2
                            SizedText { width: containerRow.width - 140; text: containerRow.modelData.name; elide: Text.ElideRight; maximumLineCount: 1; color: PageKit.white(1); size: 12.5; weight: Font.DemiBold }
                            Words { width: containerRow.width - 140; text: containerRow.modelData.line; elide: Text.ElideRight; maximumLineCount: 1; color: PageKit.white(0.6); font.pixelSize: 11 }
                        }
                    }
                    GraphiteButton {
                        objectName: "stopContainerButton"
                        controlSize: Graphite.Small
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Stop"
                        Accessible.name: "Stop " + containerRow.modelData.name
                        onClicked: root.askStopContainer(containerRow.modelData.id)
                    }
                }
            }
            Words {
                visible: (serversCard.c.podmanNote || "") !== ""
                text: serversCard.c.podmanNote || ""
                color: PageKit.white(0.5)
                font.pixelSize: 11
            }
        }
    }

        PageCard {
            id: powerCard
            objectName: "powerCard"
            width: (powerRow.width - powerRow.spacing) / 2
            height: powerRow.cardHeight
            radius: 22
            padding: 18
            readonly property var p: root.monitor ? root.monitor.power : ({})
            Column {
                width: parent.width
                spacing: 12
                CardHeading {
                    objectName: "powerHeading"
                    text: "Power"; symbol: "bolt.fill"; tint: PageKit.statusGreen
                    trailing: powerCard.p.cycles || ""
                }
                Row {
                    objectName: "batteryStats"
                    visible: (powerCard.p.stats || []).length > 0
                    spacing: 16
                    Repeater {
                        model: powerCard.p.stats || []
                        Column {
                            required property var modelData
                            objectName: "batteryStat"
                            spacing: 1
                            Words { objectName: "statValue"; text: modelData.value; color: PageKit.white(1); font.pixelSize: 18; font.weight: Font.DemiBold }
                            SizedText { objectName: "statLabel"; text: modelData.label; color: PageKit.white(0.6); size: 10.5 }
                        }
                    }
                }
                Words { text: "Keeping your computer awake"; topPadding: 2; color: PageKit.white(0.6); font.pixelSize: 12; font.weight: Font.Medium }
                Words {
                    objectName: "nothingAwake"
                    visible: (powerCard.p.holds || []).length === 0
                    text: "Nothing. It can sleep when idle."
                    color: PageKit.white(0.6); font.pixelSize: 12
                }
                Repeater {
                    model: powerCard.p.holds || []
                    Item {
                        id: holdRow
                        required property var modelData
                        objectName: "holdRow"
                        width: parent.width
                        height: Math.max(holdName.implicitHeight, 18)
                        Row {
                            spacing: 8
                            anchors.verticalCenter: parent.verticalCenter
                            Symbol { name: "moon.zzz"; size: 13; color: PageKit.white(0.6); anchors.verticalCenter: parent.verticalCenter }
                            SizedText { id: holdName; objectName: "holdName"; text: holdRow.modelData.process; color: PageKit.white(1); size: 12.5; weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter }
                            Words {
                                objectName: "holdReason"
                                width: Math.max(0, holdRow.width - holdName.implicitWidth - holdHeld.implicitWidth - 48)
                                text: holdRow.modelData.reason; textFormat: Text.PlainText
                                elide: Text.ElideRight; maximumLineCount: 1
                                color: PageKit.white(0.6); font.pixelSize: 11
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                        Words { id: holdHeld; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; text: holdRow.modelData.held; color: PageKit.white(0.4); font.pixelSize: 11 }
                    }
                }
                Words { text: "Most energy now"; topPadding: 2; color: PageKit.white(0.6); font.pixelSize: 12; font.weight: Font.Medium }
                Repeater {
                    model: powerCard.p.energy || []
                    Item {
                        id: energyRow
                        required property var modelData
                        objectName: "energyRow"
                        width: parent.width
                        height: 20
                        Row {
                            spacing: 8
                            anchors.verticalCenter: parent.verticalCenter
                            AppIcon { visible: energyRow.modelData.icon !== ""; desktopId: energyRow.modelData.icon; size: 18; anchors.verticalCenter: parent.verticalCenter }
                            // No desktop entry: the kernel's chip, or a terminal for a program, as in the apps' rows.
                            Rectangle {
                                objectName: "energyFallbackIcon"
                                visible: energyRow.modelData.icon === ""
                                width: 18; height: 18; radius: 5
                                anchors.verticalCenter: parent.verticalCenter
                                color: PageKit.white(0.07)
                                Symbol {
                                    objectName: "energyFallbackSymbol"
                                    anchors.centerIn: parent
                                    name: root.fallbackSymbol(energyRow.modelData.id)
                                    size: 10
                                    color: Graphite.textSecondary
                                }
                            }
                            SizedText { objectName: "energyName"; width: energyRow.width - 90; text: energyRow.modelData.name; elide: Text.ElideRight; color: PageKit.white(1); size: 12.5; anchors.verticalCenter: parent.verticalCenter }
                        }
                        Words { anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; text: energyRow.modelData.energy; color: PageKit.white(1); font.pixelSize: 12; font.weight: Font.DemiBold }
                    }
                }
            }
        }
    }

    // ---- History: the last 24 hours and the week's busiest apps ----
    component CardHeading: Row {
        property string text
        property string symbol
        property color tint
        property string trailing: ""
        spacing: 6
        Symbol { name: parent.symbol; size: 12; color: parent.tint; anchors.verticalCenter: parent.verticalCenter }
        Words { text: parent.text; color: parent.tint; font.pixelSize: 12; font.weight: Font.DemiBold; font.capitalization: Font.AllUppercase }
        Words { objectName: "trailing"; visible: text !== ""; text: parent.trailing; color: PageKit.white(0.5); font.pixelSize: 12 }
    }

    PageCard {
        id: historyCard
        objectName: "historyCard"
        visible: root.part === "history" && root.monitor && root.monitor.loaded
        width: parent ? parent.width : 0
        radius: 22
        padding: 18
        readonly property var h: root.monitor ? root.monitor.history : ({})
        Row {
            width: parent.width
            spacing: 20
            Column {
                id: dayColumn
                width: parent.width - 20 - 330
                spacing: 12
                CardHeading {
                    objectName: "dayHeading"
                    text: "The last 24 hours"; symbol: "clock.arrow.circlepath"; tint: Theme.sky
                    trailing: "CPU and memory, hour by hour"
                }
                Item {
                    id: chart
                    objectName: "dayChart"
                    visible: historyCard.h.chart === true
                    width: parent.width
                    height: 140
                    readonly property real axisWidth: 34
                    readonly property real plotWidth: width - axisWidth
                    readonly property real plotHeight: height - 14
                    readonly property var bars: historyCard.h.bars || []
                    // The scale's marks at 0, 50 and 100 %, each with its grid line.
                    Repeater {
                        model: [0, 50, 100]
                        Item {
                            required property int modelData
                            width: chart.width
                            y: chart.plotHeight * (1 - modelData / 100)
                            Rectangle { x: chart.axisWidth; width: chart.plotWidth; height: 1; color: PageKit.white(0.06) }
                            Words {
                                objectName: "axisMark"
                                text: parent.modelData + "%"
                                width: chart.axisWidth - 6
                                horizontalAlignment: Text.AlignRight
                                y: -height / 2
                                color: PageKit.white(0.45); font.pixelSize: 10
                            }
                        }
                    }
                    Repeater {
                        model: chart.bars
                        Item {
                            required property var modelData
                            required property int index
                            objectName: "hourBar"
                            readonly property real slot: chart.plotWidth / 24
                            // an hour's slot starts where it falls across the day, the last ending at the plot's edge
                            x: chart.axisWidth + modelData.at * (chart.plotWidth - slot) + 1
                            width: Math.max(slot - 2, 1)
                            height: chart.plotHeight
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: modelData.cpu * parent.height
                                radius: 3
                                gradient: Gradient {
                                    GradientStop { position: 0; color: Theme.sky }
                                    GradientStop { position: 1; color: Theme.alpha(Theme.sky, 0.35) }
                                }
                            }
                            Words {
                                anchors.top: parent.bottom
                                anchors.horizontalCenter: parent.horizontalCenter
                                visible: index % 4 === 0
                                text: modelData.label
                                color: PageKit.white(0.45); font.pixelSize: 9
                            }
                        }
                    }
                    // Memory: a line over the bars through each hour's point, bending without overshoot.
                    Canvas {
                        id: memoryLine
                        objectName: "memoryLine"
                        x: chart.axisWidth
                        width: chart.plotWidth
                        height: chart.plotHeight
                        onPaint: {
                            const ctx = getContext("2d")
                            ctx.reset()
                            const b = chart.bars
                            if (b.length < 2) return
                            const slot = width / 24
                            const xs = b.map(p => p.at * (width - slot) + slot / 2)
                            const ys = b.map(p => height * (1 - p.memory))
                            const n = xs.length
                            ctx.strokeStyle = MonitorLook.memory
                            ctx.lineWidth = 2
                            ctx.beginPath()
                            ctx.moveTo(xs[0], ys[0])
                            root.traceMonotone(ctx, xs, ys)
                            ctx.stroke()
                            ctx.fillStyle = MonitorLook.memory
                            for (let i = 0; i < n; ++i) { ctx.beginPath(); ctx.arc(xs[i], ys[i], 2.5, 0, 2 * Math.PI); ctx.fill() }
                        }
                        Connections { target: historyCard; function onHChanged() { memoryLine.requestPaint() } }
                        onWidthChanged: requestPaint()
                        Component.onCompleted: requestPaint()
                    }
                }
                Item {
                    visible: historyCard.h.chart !== true
                    width: parent.width
                    height: 120
                    SizedText {
                        objectName: "dayEmpty"
                        width: parent.width
                        text: "History builds up hour by hour while Mivel runs."
                        wrapMode: Text.Wrap
                        color: PageKit.white(0.6); size: 12.5
                    }
                }
            }
            Column {
                id: weekColumn
                width: 330
                spacing: 12
                CardHeading { objectName: "weekHeading"; text: "Busiest this week"; symbol: "trophy.fill"; tint: Theme.amber }
                SizedText {
                    objectName: "weekEmpty"
                    visible: (historyCard.h.busiest || []).length === 0
                    width: parent.width
                    text: "Builds up as Mivel watches."
                    wrapMode: Text.Wrap
                    color: PageKit.white(0.6); size: 12.5
                }
                Repeater {
                    model: historyCard.h.busiest || []
                    Column {
                        required property var modelData
                        objectName: "busyRow"
                        width: weekColumn.width
                        spacing: 4
                        Item {
                            width: parent.width
                            height: Math.max(busyName.implicitHeight, busyTime.implicitHeight)
                            SizedText { id: busyName; objectName: "busyName"; width: parent.width - busyTime.implicitWidth - 8; text: modelData.name; elide: Text.ElideRight; maximumLineCount: 1; color: PageKit.white(1); size: 12.5; weight: Font.DemiBold }
                            SizedText { id: busyTime; objectName: "busyTime"; anchors.right: parent.right; text: modelData.time; color: PageKit.white(0.6); size: 11.5 }
                        }
                        Rectangle {
                            objectName: "busyBar"
                            width: Math.max(3, parent.width * modelData.share)
                            height: 4
                            radius: 2
                            color: Theme.alpha(Theme.amber, 0.75)
                        }
                    }
                }
            }
        }
    }

    Dialog {
        id: confirm
        objectName: "confirmDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // The title names an app: plain text, never markup.
        header: Label {
            objectName: "confirmTitle"
            text: root.asking ? root.asking.title : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            padding: 16
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Label { objectName: "confirmDetail"; width: 420; text: root.asking ? root.asking.detail : ""; textFormat: Text.PlainText; wrapMode: Text.Wrap }
        footer: DialogButtonBox {
            Button {
                contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
                objectName: "confirmButton"
                text: root.asking ? root.asking.button : ""
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: {
                    if (root.monitor) root.monitor.confirm()
                    root.asking = null
                }
            }
            // Asked to quit an app, the user may end it at once instead.
            Button {
                contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
                objectName: "forceQuitButton"
                visible: root.asking !== null && root.asking.appId !== undefined && !root.asking.force
                text: "Force quit"
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: {
                    const appId = root.asking ? root.asking.appId : ""
                    const plan = root.monitor ? root.monitor.askQuit(appId, true) : null
                    if (plan && plan.title) root.monitor.confirm()
                    root.asking = null
                }
            }
            Button { objectName: "cancelButton"; text: "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole; onClicked: { root.asking = null; if (root.monitor) root.monitor.cancel() } }
        }
        // Opened and closed as a question is asked and answered, not bound: closing it clears
        // the question, which would otherwise set its visibility again while it closes.
        Connections {
            target: root
            function onAskingChanged() {
                if (root.asking !== null) confirm.open()
                else confirm.close()
            }
        }
        onClosed: {
            if (root.asking !== null) root.asking = null
            if (root.monitor) root.monitor.cancel()
        }
    }
}
