import QtQuick
import QtQuick.Dialogs
import Mivel.Dashboard

// A page with a file chooser, as the life page has for "Add statement".
SectionScroll {
    id: page
    property string name
    property string focusKey
    property alias chooser: chooser
    FileDialog {
        id: chooser
        title: "Add statement"
        fileMode: FileDialog.OpenFiles
    }
}
