import QtQuick
import Mivel.Ui
import Mivel.Dashboard

// A test area's page: what the window hands it, read back by the tests.
SectionScroll {
    id: page
    property string name
    property string focusKey
    readonly property bool onScreen: Design.pageOnScreen
    Text { text: page.name; color: PageKit.ink }
    TextInput { objectName: "standInField"; width: 200; height: 20; text: "typed" }
}
