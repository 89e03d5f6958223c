import QtQuick
import QtTest
import Mivel.Ui

Item {
    id: scene
    width: 400
    height: 300

    Component { id: glass; WeatherGlass { width: 300; height: 120 } }
    Component { id: stillPage; Item { Design.still: true } }

    TestCase {
        name: "WeatherGlass"
        when: windowShown

        function test_looksFromTheBriefsWeather() {
            compare(WeatherLook.look(null), WeatherLook.Clear)
            compare(WeatherLook.look(undefined), WeatherLook.Clear)
            compare(WeatherLook.look({ now: 12, rain: 10, symbol: "cloud.drizzle.fill", summary: "Drizzle" }), WeatherLook.Rain)
            compare(WeatherLook.look({ now: -3, rain: 0, symbol: "sun.max", summary: "Sunny" }), WeatherLook.Frost)
            compare(WeatherLook.look({ now: 31, rain: 0, symbol: "sun.max", summary: "Sunny" }), WeatherLook.Haze)
        }

        function test_rainIsStillDropsOnAStillPage() {
            const page = createTemporaryObject(stillPage, scene)
            const g = glass.createObject(page, { look: WeatherLook.Rain, particlesAvailable: true })
            verify(findChild(g, "stillDrops").visible)
            compare(findChild(g, "stillDrops").dropCount, 30)
            verify(!findChild(g, "rainLayer").active)
            // Turning still off switches to the live emitter.
            page.Design.still = false
            verify(!findChild(g, "stillDrops").visible)
            verify(findChild(g, "rainLayer").active)
            g.destroy()
        }

        function test_liveRainFallsFromTheWholeTopEdge() {
            const g = createTemporaryObject(glass, scene, { look: WeatherLook.Rain, particlesAvailable: true })
            const layer = findChild(g, "rainLayer")
            tryVerify(() => layer.item !== null)
            const emitter = findChild(layer.item, "rainEmitter")
            compare(emitter.width, 300)
            compare(emitter.y, 0)
            g.width = 360
            compare(emitter.width, 360)
        }

        function test_softwareRenderingGetsTheStillFrame() {
            const g = createTemporaryObject(glass, scene, { look: WeatherLook.Rain, particlesAvailable: false })
            verify(findChild(g, "stillDrops").visible)
            verify(!findChild(g, "rainLayer").active)
        }

        function test_otherLooks() {
            const g = createTemporaryObject(glass, scene, { look: WeatherLook.Frost })
            verify(findChild(g, "frost").visible)
            verify(!findChild(g, "haze").visible)
            g.look = WeatherLook.Haze
            verify(findChild(g, "haze").visible)
            verify(!findChild(g, "frost").visible)
            g.look = WeatherLook.Clear
            verify(!findChild(g, "haze").visible && !findChild(g, "frost").visible && !findChild(g, "stillDrops").visible)
            verify(!g.enabled) // takes no pointer input
        }
    }
}
