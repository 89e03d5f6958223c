import QtQuick
import QtTest
import Mivel.Ui
import Mivel.SideChat

// The orb, the rim and the sweep.
Item {
    id: host
    width: 500
    height: 400

    PrismOrb {
        id: orb
        size: 24
        Design.still: true
    }
    PrismOrb {
        id: big
        x: 100
        size: 48
    }
    property int underRim: 0
    MouseArea {
        x: 200
        width: 200
        height: 150
        onClicked: host.underRim += 1
    }
    PrismRim {
        id: rim
        x: 200
        width: 200
        height: 150
        radius: 22
    }

    Component {
        id: sweepMaker
        AnswerSweep {
            width: 420
            height: 300
        }
    }

    TestCase {
        name: "SideChatVisuals"
        when: windowShown

        function test_haloFollowsBusy() {
            const halo = findChild(orb, "halo")
            compare(halo.opacity, 0.45)
            orb.busy = true
            compare(halo.opacity, 0.8)
            orb.busy = false
            compare(halo.opacity, 0.45)
        }

        function test_sparklesOnTheGrid() {
            const first = findChild(orb, "sparkle0")
            compare(first.x + first.width / 2, 8)
            compare(first.y + first.height / 2, 9)
            const doubled = findChild(big, "sparkle0")
            compare(doubled.x + doubled.width / 2, 16)
            compare(doubled.width, first.width * 2)
            compare(orb.Accessible.ignored, true)
        }

        function test_theRimTurnsAndKeepsItsRadius() {
            verify(!rim.still)
            const before = rim.turn
            wait(200)
            verify(rim.turn !== before)
            rim.radius = 4
            compare(rim.cornerRadius, 22)
            rim.still = true
            const held = rim.turn
            wait(100)
            compare(rim.turn, held)
            rim.still = false
        }

        function test_clicksPassThroughTheRim() {
            mouseClick(rim, 1, 75)
            mouseClick(rim, 100, 1)
            compare(host.underRim, 2)
        }

        function test_theSweepCrossesOnce() {
            const sweep = createTemporaryObject(sweepMaker, host)
            const band = findChild(sweep, "sweepBand")
            verify(sweep.on)
            tryCompare(band, "x", 420 + 200, 3000)
            compare(band.rotation, 16)
            compare(band.width, 170)
            compare(band.height, 420)
        }
    }
}
