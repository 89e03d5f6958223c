import QtQuick

// The turn of one page: `angle` degrees about the vertical axis, about its leading edge while the
// angle is positive and its trailing edge otherwise, and shifted sideways by three points per
// degree. The window's page transitions run `angle` from ±28 to 0 for the page coming in, and
// from 0 to ∓28 for the one going out.
QtObject {
    id: flip

    property Item page: null
    property real angle: 0

    readonly property Rotation turn: Rotation {
        axis { x: 0; y: 1; z: 0 }
        origin.x: flip.angle > 0 || !flip.page ? 0 : flip.page.width
        origin.y: flip.page ? flip.page.height / 2 : 0
        angle: flip.angle
    }
    readonly property Translate shift: Translate { x: flip.angle * 3 }

    onPageChanged: if (page) page.transform = [turn, shift]
}
