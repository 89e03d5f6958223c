import QtQuick
import QtTest
import Mivel.Ui

Item {
    id: scene
    width: 200
    height: 200

    Item {
        id: page
        Design.still: true
        Item {
            id: middle
            Item { id: leaf; property bool still: Design.still; property bool flat: Design.flat }
        }
        Item {
            id: moving
            Design.flat: true
            Item { id: movingChild; property bool still: Design.still; property bool flat: Design.flat }
        }
    }
    Item { id: elsewhere; Item { id: plainChild; property bool still: Design.still } }

    Component { id: late; Item { property bool still: Design.still } }

    TestCase {
        name: "DesignEnvironment"

        function test_inheritsFromTheNearestAncestor() {
            verify(leaf.still)
            verify(!leaf.flat)
            verify(movingChild.still)
            verify(movingChild.flat)
            verify(!plainChild.still)
        }

        function test_changesReachDescendants() {
            page.Design.still = false
            verify(!leaf.still)
            verify(!movingChild.still)
            middle.Design.still = true
            verify(leaf.still)
            page.Design.still = true
        }

        function test_viewsMadeLaterAndMovedViews() {
            const made = late.createObject(middle)
            verify(made.still)
            made.parent = elsewhere
            verify(!made.still)
            made.destroy()
            moving.parent = elsewhere
            verify(!movingChild.still)
            verify(movingChild.flat)
            moving.parent = page
            verify(movingChild.still)
        }
    }
}
