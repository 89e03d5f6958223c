// The Trips and Entry rules sections of Settings › Life: everything the trip features read. The
// trip autopilot's switch, how early to be at the airport, the destination's weather, the hosts
// the trip features reach; the visa check's switch and the passport it checks for. Every control
// writes its setting at once; a host that isn't one says so under its field and stores nothing.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

ColumnLayout {
    id: sections

    // LifeSettings (Mivan/life/lifefeature.h) and TripSettings (Mivan/trips/tripsettings.h).
    property var life: null
    property var trips: null
    property int revision: 0

    objectName: "tripsSettings"
    spacing: 18

    Connections {
        target: sections.life
        function onChanged() { sections.revision++ }
    }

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

    // A switch row over a Boolean "life." key (or the trips feature).
    component SwitchLine: RowLayout {
        id: line
        property string title
        property string detail
        property string key       // a flag key of LifeSettings
        property string feature   // or a feature's raw text
        readonly property bool on: {
            sections.revision
            if (!sections.life)
                return true
            return feature.length > 0 ? sections.life.featureOn(feature) : sections.life.flag(key)
        }
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label { textFormat: Text.PlainText; text: line.title; color: Theme.primary; wrapMode: Text.WordWrap; Layout.fillWidth: true }
            Label { textFormat: Text.PlainText; visible: line.detail.length > 0; text: line.detail; color: Theme.secondary; font.pixelSize: 11; wrapMode: Text.WordWrap; Layout.fillWidth: true }
        }
        ToggleSwitch {
            objectName: "switch"
            Layout.alignment: Qt.AlignTop
            checked: line.on
            onToggled: {
                if (sections.life) {
                    if (line.feature.length > 0)
                        sections.life.setFeatureOn(line.feature, checked)
                    else
                        sections.life.setFlag(line.key, checked)
                }
                checked = Qt.binding(function() { return line.on })
            }
            Accessible.name: line.title
        }
    }

    Section {
        objectName: "tripsSection"
        header: "Trips"
        footer: "Flights and trains from your calendar and booking emails. Directions open in your browser at the host below. The forecast host is asked with the destination airport's position and the travel dates only, and, while \u201cWeather where you are\u201d is on, once a day with where this computer is. The price sites open only when you ask for prices; a change counts from the next chat. An empty field uses the address shown in it."
        SwitchLine {
            objectName: "tripsOn"
            title: sections.life ? sections.life.featureTitle("trips") : "Trip autopilot"
            detail: sections.life ? sections.life.featureDescription("trips") : ""
            feature: "trips"
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label { textFormat: Text.PlainText; text: "Be at the airport"; color: Theme.primary; Layout.fillWidth: true }
            PlainComboBox {
                id: airport
                objectName: "airportMinutes"
                Layout.preferredWidth: 280
                textRole: "label"
                valueRole: "value"
                readonly property int stored: { sections.revision; return sections.life ? sections.life.airportMinutesChoice() : 0 }
                readonly property var choices: {
                    const list = sections.life ? sections.life.airportChoices() : []
                    // a value stored by hand that the list doesn't offer is shown as it is
                    if (stored > 0 && !list.some(c => c.value === stored))
                        list.push({ value: stored, label: stored + " min before" })
                    return list
                }
                model: choices
                currentIndex: {
                    for (let i = 0; i < choices.length; ++i)
                        if (choices[i].value === stored)
                            return i
                    return 0
                }
                onActivated: index => { if (sections.life) sections.life.setAirportMinutesChoice(choices[index].value) }
                Accessible.name: "Be at the airport"
            }
        }
        SwitchLine {
            objectName: "destinationWeather"
            title: "Destination weather"
            detail: "The packing list gets a line on the weather where you're going, from the forecast host below."
            key: "life.weather"
        }
        SwitchLine {
            objectName: "localWeather"
            title: "Weather where you are"
            detail: "Once a day, where this computer is (to about a kilometre, if the desktop's location service allows it) goes to the forecast host below for the last week's highs and rain, which your health insights set beside your days."
            key: "life.localWeather"
        }
        Repeater {
            model: sections.trips ? sections.trips.hostFields : []
            delegate: ColumnLayout {
                id: field
                required property var modelData
                property string problem: ""
                objectName: "host_" + modelData.key
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Label { textFormat: Text.PlainText; text: field.modelData.label; color: Theme.primary; Layout.fillWidth: true }
                    TextField {
                        objectName: "text"
                        Layout.preferredWidth: 280
                        maximumLength: 261
                        placeholderText: field.modelData.placeholder
                        text: sections.trips ? sections.trips.hostText(field.modelData.key) : ""
                        onEditingFinished: if (sections.trips) field.problem = sections.trips.setHostText(field.modelData.key, text)
                        Accessible.name: field.modelData.label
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
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    Section {
        objectName: "entryRulesSection"
        header: "Entry rules"
        footer: "For a trip abroad in the next 90 days, your AI looks up on the web what your passport needs to enter the country, at most three trips a quarter hour; it is sent the two countries, the arrival date and the length of the stay. A visa or permit needed shows on the trip's pass."
        SwitchLine {
            objectName: "visaCheck"
            title: "Check visas and entry permits"
            key: "life.visaCheck"
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label { textFormat: Text.PlainText; text: "Passport"; color: Theme.primary; Layout.fillWidth: true }
            PlainComboBox {
                id: passport
                objectName: "passport"
                Layout.preferredWidth: 280
                textRole: "name"
                valueRole: "code"
                readonly property var choices: sections.life
                    ? [{ code: "", name: "From your documents" }].concat(sections.life.countryChoices())
                    : []
                model: choices
                currentIndex: {
                    sections.revision
                    const code = sections.life ? sections.life.passportText() : ""
                    for (let i = 0; i < choices.length; ++i)
                        if (choices[i].code === code)
                            return i
                    return 0
                }
                onActivated: index => { if (sections.life) sections.life.setPassport(choices[index].code) }
                Accessible.name: "Passport"
            }
        }
    }
}
