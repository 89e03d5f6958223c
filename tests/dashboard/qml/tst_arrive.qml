import QtQuick
import QtTest
import Mivel.Ui
import Mivel.Dashboard

Item {
    id: scene
    width: 400
    height: 300

    Component { id: arrive; Arrive { width: 100; height: 40; Rectangle { width: 100; height: 40 } } }
    Component { id: stillPage; Item { width: 400; height: 300; Design.still: true } }

    TestCase {
        name: "Arrive"
        when: windowShown

        function test_beforeItsTurnAPartIsHiddenLowAndSmaller() {
            const a = createTemporaryObject(arrive, scene, { shown: false })
            compare(a.opacity, 0)
            compare(a.lift, 18)
            compare(a.grow, 0.97)
            compare(a.blur, 6)
            a.shown = true
            tryCompare(a, "opacity", 1, 3000)
            tryCompare(a, "lift", 0, 3000)
            tryCompare(a, "grow", 1, 3000)
            tryCompare(a, "blur", 0, 3000)
        }

        function test_stillStandsInPlaceFromTheFirstFrameWhateverShownIs() {
            const page = createTemporaryObject(stillPage, scene)
            const a = arrive.createObject(page, { shown: false })
            compare(a.opacity, 1)
            compare(a.lift, 0)
            compare(a.grow, 1)
            compare(a.blur, 0)
            a.destroy()
        }

        function test_eachPartWaitsSevenHundredthsOfASecondMore() {
            const late = createTemporaryObject(arrive, scene, { shown: false, index: 9 })
            late.shown = true
            wait(450)
            compare(late.lift, 18, "index 9 starts 0.63 s later")
            tryCompare(late, "lift", 0, 4000)
        }
    }
}
