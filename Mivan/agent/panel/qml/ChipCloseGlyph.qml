import QtQuick
import Mivel.Ui

// The small close mark of the chips and the status-icon notice.
Symbol {
    property real glyphSize: 8
    name: "xmark"
    size: glyphSize
    font.bold: true
    color: Theme.ink
}
