// The Life tab of the settings window: where the user lives (the country the rules follow, with
// what it implies), which of the life features that this build has Mivel looks after, live
// parcel tracking with the home address, and the times to leave for the airport with the
// routing folder and the geocoder they use. Every control writes its setting at once; a text
// field when its editing ends, saying under it what is wrong.
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Mivel.Ui

ColumnLayout {
    id: page

    // LifeSettings (Mivan/life/lifefeature.h).
    property var settings: null
    // LeaveBySettings (Mivan/life/weekbrief/leavebysettings.h): the routing folder and the geocoder.
    property var routes: null
    property int routesRevision: 0
    // The features with a switch here, in the order the features are listed everywhere; the trip
    // autopilot's switch stands with the other trip settings, which the trips area adds to this tab.
    property var features: ["bills", "orders", "receipts", "followUps", "upkeep", "looseEnds", "moneyAlerts", "weekBrief"]
    property int revision: 0
    // Counts the home address's changes (it is kept apart from the settings).
    property int homeRevision: 0

    objectName: "lifeSettingsPage"
    spacing: 18

    Connections {
        target: page.settings
        function onChanged() { page.revision++ }
    }
    Connections {
        target: page.routes
        function onChanged() { page.routesRevision++ }
        function onChooseFolderHere() { folderDialog.open() }
    }
    // planetsplitter may have run since the tab was last shown
    onVisibleChanged: if (visible && page.routes) page.routes.refresh()

    component Section: ColumnLayout {
        id: section
        property string header
        property string footer
        default property alias rows: body.data
        Layout.fillWidth: true
        spacing: 6
        Accessible.role: Accessible.Grouping
        Accessible.name: header
        Label { textFormat: Text.PlainText; text: section.header; font.bold: true; color: Theme.ink; Layout.leftMargin: 4 }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: body.implicitHeight + 24
            radius: 10
            color: Theme.groupFill
            border.color: Theme.outline
            ColumnLayout {
                id: body
                anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top
                anchors.margins: 12
                spacing: 10
            }
        }
        Label {
            textFormat: Text.PlainText
            visible: section.footer.length > 0
            text: section.footer
            color: Theme.secondary
            font.pixelSize: 11
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Layout.leftMargin: 4
        }
    }

    Section {
        header: "Where you live"
        footer: "Rules that change by country follow this. Anything Mivel can't settle from the email itself is asked, not guessed."
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label { text: "Country"; color: Theme.primary; Layout.fillWidth: true }
            PlainComboBox {
                id: country
                objectName: "country"
                Layout.preferredWidth: 280
                textRole: "name"
                valueRole: "code"
                readonly property var choices: page.settings
                    ? [{ code: "", name: page.settings.automaticRegionLabel() }].concat(page.settings.countryChoices())
                    : []
                model: choices
                currentIndex: {
                    page.revision
                    const code = page.settings ? page.settings.regionText() : ""
                    for (let i = 0; i < choices.length; ++i)
                        if (choices[i].code === code)
                            return i
                    return 0
                }
                onActivated: index => { if (page.settings) page.settings.setRegion(choices[index].code) }
                Accessible.name: "Country"
            }
        }
        Label {
            textFormat: Text.PlainText
            objectName: "regionLine"
            text: { page.revision; return page.settings ? page.settings.regionLine() : "" }
            color: Theme.secondary
            font.pixelSize: 11
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }

    Section {
        header: "What Mivel looks after"
        footer: "Read from your mail, your files and your money on this computer. Businesses' emails are read by your AI, in any language; a hosted AI reads what it is sent."
        Repeater {
            model: page.features
            delegate: RowLayout {
                id: row
                objectName: "feature_" + modelData
                required property string modelData
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { textFormat: Text.PlainText; text: page.settings ? page.settings.featureTitle(row.modelData) : ""; color: Theme.primary; wrapMode: Text.WordWrap; Layout.fillWidth: true }
                    Label { textFormat: Text.PlainText; text: page.settings ? page.settings.featureDescription(row.modelData) : ""; color: Theme.secondary; font.pixelSize: 11; wrapMode: Text.WordWrap; Layout.fillWidth: true }
                }
                ToggleSwitch {
                    id: toggle
                    objectName: "switch"
                    Layout.alignment: Qt.AlignTop
                    checked: { page.revision; return page.settings ? page.settings.featureOn(row.modelData) : true }
                    onToggled: {
                        if (page.settings)
                            page.settings.setFeatureOn(row.modelData, checked)
                        // Back to what the settings say.
                        checked = Qt.binding(function() { page.revision; return page.settings ? page.settings.featureOn(row.modelData) : true })
                    }
                    Accessible.name: page.settings ? page.settings.featureTitle(row.modelData) : ""
                }
            }
        }
        RowLayout {
            objectName: "weekDay"
            // The week brief's day, while the brief is on.
            visible: { page.revision; return page.settings ? page.settings.featureOn("weekBrief") : true }
            Layout.fillWidth: true
            spacing: 12
            Label { text: "Week brief on"; color: Theme.primary; Layout.fillWidth: true }
            PlainComboBox {
                id: weekDay
                objectName: "weekDayPicker"
                Layout.preferredWidth: 280
                textRole: "label"
                valueRole: "value"
                readonly property var choices: page.settings ? page.settings.weekdayChoices() : []
                model: choices
                currentIndex: {
                    page.revision
                    const day = page.settings ? page.settings.weekDay() : 1
                    for (let i = 0; i < choices.length; ++i)
                        if (choices[i].value === day)
                            return i
                    return 0
                }
                onActivated: index => { if (page.settings) page.settings.setWeekDay(choices[index].value) }
                Accessible.name: "Week brief on"
            }
        }
        RowLayout {
            objectName: "parcelsToday"
            // The morning's notice of the parcels arriving today, while orders are followed.
            visible: { page.revision; return page.settings ? page.settings.featureOn("orders") : true }
            Layout.fillWidth: true
            spacing: 12
            Label { textFormat: Text.PlainText; text: "Tell me when parcels arrive today"; color: Theme.primary; wrapMode: Text.WordWrap; Layout.fillWidth: true }
            ToggleSwitch {
                objectName: "parcelsTodaySwitch"
                checked: { page.revision; return page.settings ? page.settings.flag("life.parcelsToday") : true }
                onToggled: {
                    if (page.settings)
                        page.settings.setFlag("life.parcelsToday", checked)
                    checked = Qt.binding(function() { page.revision; return page.settings ? page.settings.flag("life.parcelsToday") : true })
                }
                Accessible.name: "Tell me when parcels arrive today"
            }
        }
    }
    Section {
        id: tracking
        objectName: "liveTracking"
        header: "Live parcel tracking"
        footer: "A parcel on the way is asked about at its carrier's address over HTTPS, at most every 10 minutes, with its tracking number only (and your postcode for PostNL). A carrier without an address is never asked; none has one until you set it. Your home address stays on this computer: only a Dutch postcode in it is sent, to PostNL, while no home postcode is set."
        readonly property var carriers: [
            { key: "life.tracking.poste", label: "Poste Italiane and SDA" },
            { key: "life.tracking.colissimo", label: "Colissimo" },
            { key: "life.tracking.inpost", label: "InPost" },
            { key: "life.tracking.postnl", label: "PostNL" }]
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label { textFormat: Text.PlainText; text: "Ask carriers about parcels on the way"; color: Theme.primary; wrapMode: Text.WordWrap; Layout.fillWidth: true }
            ToggleSwitch {
                objectName: "liveTrackingSwitch"
                checked: { page.revision; return page.settings ? page.settings.flag("life.liveTracking") : true }
                onToggled: {
                    if (page.settings)
                        page.settings.setFlag("life.liveTracking", checked)
                    checked = Qt.binding(function() { page.revision; return page.settings ? page.settings.flag("life.liveTracking") : true })
                }
                Accessible.name: "Ask carriers about parcels on the way"
            }
        }
        Repeater {
            // The home address ("home.json", not a setting) sits before the postcode read from it.
            model: tracking.carriers.concat(
                (page.settings && page.settings.keepsHomeAddress ? [{ key: "home", label: "Home address" }] : [])
                .concat([{ key: "life.postcode", label: "Home postcode" }]))
            delegate: ColumnLayout {
                id: field
                required property var modelData
                readonly property bool home: modelData.key === "home"
                property string problem: ""
                objectName: home ? "homeAddress" : "tracking_" + modelData.key
                Layout.fillWidth: true
                spacing: 2
                Connections {
                    target: field.home ? page.settings : null
                    function onHomeAddressChanged() { page.homeRevision++ }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Label { textFormat: Text.PlainText; text: field.modelData.label; color: Theme.primary; Layout.fillWidth: true }
                    TextField {
                        objectName: "text"
                        Layout.preferredWidth: 280
                        // the address's bound (300) is the model's, said under the field; a paste stops at 400
                        maximumLength: field.home ? 400 : 260
                        placeholderText: field.home ? "Street, city"
                                                    : field.modelData.key === "life.postcode" ? "From your home address" : "Not set"
                        text: {
                            if (!page.settings)
                                return ""
                            if (field.home) {
                                page.homeRevision
                                return page.settings.homeAddressText()
                            }
                            page.revision
                            return page.settings.trackingText(field.modelData.key)
                        }
                        onEditingFinished: {
                            if (!page.settings)
                                return
                            field.problem = field.home ? page.settings.setHomeAddress(text)
                                                       : page.settings.setTrackingText(field.modelData.key, text)
                            // the field shows the address as kept, trimmed
                            if (field.home && field.problem === "")
                                page.homeRevision++
                        }
                        Accessible.name: field.modelData.label
                        Accessible.description: field.problem
                    }
                }
                Label {
                    objectName: "problem"
                    textFormat: Text.PlainText
                    visible: field.problem.length > 0
                    text: field.problem
                    color: Theme.red
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
        }
    }

    // A text setting of the leave-by times: the field writes when its editing ends and says under
    // it what is wrong.
    component RouteField: ColumnLayout {
        id: routeField
        property string label
        property string placeholder
        property string value
        property string problem: ""
        // Stores the text; answers "" or what is wrong.
        property var store: function(text) { return "" }
        default property alias extra: fieldRow.data
        Layout.fillWidth: true
        spacing: 2
        RowLayout {
            id: fieldRow
            Layout.fillWidth: true
            spacing: 12
            Label { textFormat: Text.PlainText; text: routeField.label; color: Theme.primary; Layout.fillWidth: true }
            TextField {
                objectName: "text"
                Layout.preferredWidth: 280
                maximumLength: 1000
                placeholderText: routeField.placeholder
                text: routeField.value
                onEditingFinished: routeField.problem = routeField.store(text)
                Accessible.name: routeField.label
                Accessible.description: routeField.problem
            }
        }
        Label {
            objectName: "problem"
            textFormat: Text.PlainText
            visible: routeField.problem.length > 0
            text: routeField.problem
            color: Theme.red
            font.pixelSize: 11
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }

    Section {
        id: leaving
        objectName: "leaveBy"
        header: "Leaving for the airport"
        footer: "On the day of a flight an urgent notice says when to leave home, and the trip pass shows it: the time to be at the airport, less ten minutes, less the drive. The drive is worked out on this computer once per flight, within the day before, as the quickest road route at the roads' usual speeds: traffic and the time of day aren't part of it. Nothing is sent anywhere, except your home address to the geocoder, when you set one."
        readonly property bool on: { page.revision; return page.settings ? page.settings.flag("life.maps") : false }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label { textFormat: Text.PlainText; text: "Tell me when to leave for the airport"; color: Theme.primary; wrapMode: Text.WordWrap; Layout.fillWidth: true }
            ToggleSwitch {
                objectName: "mapsSwitch"
                checked: leaving.on
                onToggled: {
                    if (page.settings)
                        page.settings.setFlag("life.maps", checked)
                    checked = Qt.binding(function() { return leaving.on })
                }
                Accessible.name: "Tell me when to leave for the airport"
            }
        }
        ColumnLayout {
            objectName: "routing"
            visible: leaving.on && page.routes !== null
            Layout.fillWidth: true
            spacing: 10
            Label {
                objectName: "homeLine"
                textFormat: Text.PlainText
                text: { page.homeRevision; page.revision; page.routesRevision; return page.routes ? page.routes.homeLine() : "" }
                color: Theme.secondary
                font.pixelSize: 11
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            RouteField {
                id: folderField
                objectName: "routingFolder"
                label: "Routing folder"
                placeholder: "Not set"
                value: { page.routesRevision; return page.routes ? page.routes.routingFolder : "" }
                store: function(text) { return page.routes ? page.routes.setRoutingFolder(text) : "" }
                Button {
                    objectName: "chooseFolder"
                    text: "Choose\u2026"
                    onClicked: if (page.routes) page.routes.chooseFolder(Window.window)
                    Accessible.name: "Choose the routing folder"
                }
            }
            Label {
                objectName: "folderHelp"
                textFormat: Text.PlainText
                text: "Put Routino's routing data there: download an OpenStreetMap extract of where you drive (a .osm.pbf file), then run planetsplitter --dir=" + (folderField.value.length > 0 ? folderField.value : "<the folder>") + " extract.osm.pbf (Debian's routino package has planetsplitter)."
                color: Theme.secondary
                font.pixelSize: 11
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Label {
                objectName: "folderLine"
                textFormat: Text.PlainText
                visible: text.length > 0
                text: { page.routesRevision; return page.routes ? page.routes.folderLine : "" }
                color: Theme.primary
                font.pixelSize: 11
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            RouteField {
                objectName: "geocoder"
                label: "Geocoder"
                placeholder: "None"
                value: { page.routesRevision; return page.routes ? page.routes.geocoder : "" }
                store: function(text) { return page.routes ? page.routes.setGeocoder(text) : "" }
            }
            Label {
                objectName: "geocoderHelp"
                textFormat: Text.PlainText
                text: "A geocoder finds a street address on the map: the search address of a Nominatim or Photon service (https, or http on this computer). Without one, only a home address written as \"lat,lon\" is routed from."
                color: Theme.secondary
                font.pixelSize: 11
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Label {
                objectName: "lastRoute"
                textFormat: Text.PlainText
                visible: text.length > 0
                text: { page.routesRevision; return page.routes ? page.routes.lastRoute : "" }
                color: Theme.secondary
                font.pixelSize: 11
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
    }

    // Where no desktop folder chooser answers.
    FolderDialog {
        id: folderDialog
        objectName: "routingFolderDialog"
        title: "Routing folder"
        acceptLabel: "Use this folder"
        onAccepted: if (page.routes) folderField.problem = page.routes.setRoutingFolderUrl(selectedFolder)
    }
}
