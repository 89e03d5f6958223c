import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// Every component of the kit on a few pages, for the render check and for people to look at.
// Still: every animated view draws its final state.
Rectangle {
    id: gallery

    property string page: "controls"

    width: 960
    height: 640
    color: Theme.primary.r > 0.5 ? Graphite.canvas : "#F2F2F5"
    Design.still: true

    // --- small controls ---
    Item {
        objectName: "controls"
        anchors.fill: parent
        visible: gallery.page === "controls"

        Column {
            x: 32; y: 32
            spacing: 18

            Row {
                spacing: 10
                IconButton { objectName: "iconButtonOff"; symbol: "gearshape"; help: "Settings"; size: 12 }
                IconButton { objectName: "iconButtonOn"; symbol: "clock.arrow.circlepath"; help: "History"; size: 12; on: true }
                IconButton { symbol: "square.and.pencil"; help: "New chat  ⌘N"; size: 14 }
                IconButton { symbol: "xmark"; help: "Close"; size: 11 }
            }
            Row {
                spacing: 6
                Keycap { text: "⌥" }
                Keycap { text: "Space" }
                Keycap { text: "⌘" }
                Keycap { objectName: "keycapNarrow"; text: "1" }
            }
            Row {
                spacing: 12
                FileIcon { url: "file:///nonexistent/report.pdf"; size: 32 }
                FileIcon { url: "file:///nonexistent/photo.png"; size: 32 }
                FileIcon { url: "file:///nonexistent/notes.txt"; size: 32 }
                FileIcon { url: "file:///tmp"; size: 32 }
                AppIcon { desktopId: "no.such.app"; size: 32 }
            }
            Row {
                spacing: 12
                Repeater {
                    model: ["checkmark.circle.fill", "xmark.circle.fill", "exclamationmark.triangle.fill", "calendar", "airplane",
                            "heart.fill", "house.fill", "magnifyingglass", "sparkles", "trash", "folder.fill", "envelope",
                            "list.bullet.clipboard", "arrow.up.forward.app", "snowflake", "cloud.drizzle.fill"]
                    Symbol { required property string modelData; name: modelData; size: 18; color: Theme.ink }
                }
            }
            ArchivedRow { width: 420; symbol: "archivebox.fill"; title: "Chat saved"; detail: "Trip to Lisbon" }
            ArchivedRow { width: 420; symbol: "archivebox.fill"; title: "No detail here"; detail: "" }
        }
    }

    // --- graphite kit ---
    Rectangle {
        objectName: "graphite"
        anchors.fill: parent
        visible: gallery.page === "graphite"
        color: Graphite.canvas

        Column {
            x: 32; y: 32
            spacing: 18

            Row {
                spacing: 10
                GraphiteButton { objectName: "plainButton"; text: "Plain"; controlSize: Graphite.Small }
                GraphiteButton { objectName: "prominentButton"; text: "Prominent"; prominent: true; controlSize: Graphite.Small }
                GraphiteButton { text: "Regular"; controlSize: Graphite.Regular; symbol: "plus" }
                GraphiteButton { text: "Large prominent"; prominent: true; controlSize: Graphite.Large }
                GraphiteButton { text: "Disabled"; enabled: false }
            }
            Row {
                spacing: 14
                IconWell { symbol: "heart.fill"; tint: "#EF4444" }
                IconWell { symbol: "bolt.fill" }
                IconWell { symbol: "airplane"; tint: "#EC4899" }
                SectionDot { title: "Sleep 7h 20m"; tint: "#6366F1" }
                SectionDot { title: "Steps"; tint: Graphite.good }
                MivelMark { objectName: "mark"; size: 48 }
                MivelMark { size: 24 }
            }
            GlassCard {
                radius: 18
                Column {
                    padding: 16
                    spacing: 6
                    RowHover {
                        width: 360
                        BentoRow { width: 360; symbol: "pills.fill"; tint: "#10B981"; title: "Vitamin D"; detail: "Every morning" }
                    }
                    BentoRow { width: 360; symbol: "figure.run"; tint: "#F97316"; title: "Morning run"; detail: ""
                        trailing: Text { text: "5.2 km"; color: Graphite.textSecondary; font.pixelSize: 13 } }
                }
            }
        }
    }

    // --- bento layout kit ---
    Rectangle {
        objectName: "bento"
        anchors.fill: parent
        visible: gallery.page === "bento"
        color: Graphite.canvas

        FloatingBar {
            objectName: "floatingBar"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12
            items: [{ value: "today", title: "Today" }, { value: "training", title: "Training" }, { value: "sleep", title: "Sleep" }]
            selection: "training"
        }

        BentoLayout {
            objectName: "bentoLayout"
            x: 14; y: 70
            width: 932
            rowHeight: 270
            wide: GlassCard { width: parent.width; height: 270; radius: 20
                Text { x: 18; y: 14; text: "Wide"; color: Graphite.text; font.pixelSize: 16 } }
            side: GlassCard { width: parent.width; height: 270; radius: 20
                BentoScroll {
                    x: 12; y: 12; width: parent.width - 24; height: 246
                    Repeater {
                        model: 8
                        BentoRow { required property int index; width: 276; symbol: "checkmark.circle.fill"; tint: "#0EA5E9"; title: "Item " + (index + 1); detail: "Detail line" }
                    }
                }
            }
            a: GlassCard { width: parent.width; height: 270; radius: 20 }
            b: GlassCard { width: parent.width; height: 270; radius: 20 }
            c: GlassCard { width: parent.width; height: 270; radius: 20 }
        }
    }

    // --- effects ---
    Rectangle {
        objectName: "effects"
        anchors.fill: parent
        visible: gallery.page === "effects"
        color: Graphite.canvas

        Grid {
            x: 24; y: 24
            columns: 4
            spacing: 16
            Repeater {
                model: [WeatherLook.Rain, WeatherLook.Frost, WeatherLook.Haze, WeatherLook.Clear]
                GlassCard {
                    required property int modelData
                    width: 210; height: 140; radius: 18
                    WeatherGlass { anchors.fill: parent; look: modelData; radius: 18 }
                }
            }
        }
        Row {
            x: 24; y: 190
            spacing: 6
            Repeater {
                model: ["today", "health", "work", "life", "trips", "mac", "home"]
                SectionArt { required property string modelData; section: modelData; pictureHeight: 96 }
            }
        }
        StardustText { objectName: "stardust"; x: 40; y: 330; text: "1,284"; size: 46; shown: true }
        MoodHalo { objectName: "halo"; x: 300; y: 300; width: 220; height: 220; color: "#8B5CF6"; listening: true }
        MoodHalo { x: 560; y: 300; width: 220; height: 220; color: "#10B981"; listening: false }
    }

    // --- list and plan cards ---
    Rectangle {
        objectName: "cards"
        anchors.fill: parent
        visible: gallery.page === "cards"
        color: "transparent"

        ListCardView {
            objectName: "listCard"
            x: 24; y: 24
            width: 440
            collapsed: 3
            card: ({
                title: "Files in Downloads", subtitle: "5 found", symbol: "folder.fill",
                rows: [
                    { id: "1", title: "Invoice March.pdf", subtitle: "Downloads · 2 days ago", trailing: "84 KB", icon: { kind: "file", path: "/nonexistent/Invoice March.pdf" }, open: "/nonexistent/Invoice March.pdf" },
                    { id: "2", title: "Flight to Lisbon", subtitle: "Check-in opens tomorrow", trailing: "Fri", icon: { kind: "symbol", name: "airplane", tint: "#EC4899" }, open: "https://example.com/trip" },
                    { id: "3", title: "Terminal", subtitle: "", trailing: "", icon: { kind: "app", desktopId: "no.such.terminal" } },
                    { id: "4", title: "Hidden row", subtitle: "", trailing: "", icon: { kind: "symbol", name: "doc", tint: "#0EA5E9" } },
                    { id: "5", title: "Hidden row two", subtitle: "", trailing: "", icon: { kind: "symbol", name: "doc", tint: "#0EA5E9" } }
                ]
            })
        }
        PlanCardView {
            objectName: "planCard"
            x: 490; y: 24
            width: 440
            plan: ({
                title: "Tidy the Desktop",
                steps: [
                    { title: "Find screenshots older than a week", status: "done" },
                    { title: "Move them to Pictures/Screenshots", status: "running" },
                    { title: "Empty the Trash", status: "skipped" },
                    { title: "Rename the invoices", status: "failed" },
                    { title: "Report what moved", status: "pending" }
                ]
            })
        }
    }

    // --- glass charts ---
    Rectangle {
        objectName: "charts"
        anchors.fill: parent
        visible: gallery.page === "charts"
        color: Graphite.canvas

        Row {
            x: 32; y: 32
            spacing: 18
            GlassColumn { objectName: "column"; height: 220; columnWidth: 18; topValue: 9; shown: true
                parts: [{ value: 1.5, color: "#6366F1", glows: false }, { value: 4, color: "#8B5CF6", glows: true }, { value: 2, color: "#C4B5FD", glows: false }] }
            GlassColumn { height: 220; columnWidth: 18; topValue: 9; fromTop: true; shown: true
                parts: [{ value: 1.5, color: "#6366F1", glows: false }, { value: 4, color: "#8B5CF6", glows: true }, { value: 2, color: "#C4B5FD", glows: false }] }
            GlassColumn { height: 220; columnWidth: 18; topValue: 9; shown: true
                parts: [{ value: 0, color: "#6366F1", glows: false }, { value: -2, color: "#8B5CF6", glows: true }] }
            GlassDial { objectName: "dialHot"; width: 150; height: 150; fraction: 0.8; tint: "#F97316"; lineWidth: 10; shown: true }
            GlassDial { width: 150; height: 150; fraction: 0.35; tint: "#0EA5E9"; lineWidth: 10; shown: true }
            GlassDial { width: 150; height: 150; fraction: 0; tint: "#10B981"; lineWidth: 10; shown: true }
        }
        GlowLine {
            objectName: "glowLine"
            x: 32; y: 290; width: 560; height: 300
            values: [12, 18, 9, 22, 30, 26, 34]
            color: "#8B5CF6"
            label: "34 load"
            shown: true
            titles: ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
            hovered: 3
        }
        GlowLine {
            objectName: "glowLineNegative"
            x: 620; y: 290; width: 300; height: 140
            values: [-4, 3, -8, 6, 2]
            color: "#10B981"
            label: "2"
            shown: true
        }
        GlowLine {
            objectName: "glowLineSingle"
            x: 620; y: 450; width: 300; height: 140
            values: [5]
            color: "#F59E0B"
            label: "5 only"
            shown: true
        }
    }
}
