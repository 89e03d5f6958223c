import QtQuick
import QtQuick.Controls
import QtTest
import Mivel.Ui
import Mivel.Mcp

Item {
    width: 640
    height: 900

    ConnectionsPage {
        id: page
        anchors.fill: parent
        connections: connectionsModel
    }

    TestCase {
        name: "ConnectionsPage"
        when: windowShown

        // The kit's plain-text tooltip an item declares, or null.
        function plainTip(item) {
            for (let i = 0; i < item.data.length; ++i) {
                if (String(item.data[i]).startsWith("PlainToolTip"))
                    return item.data[i]
            }
            return null
        }

        function row(id) {
            const found = findChild(page, "row_" + id)
            verify(found, "a row for " + id)
            return found
        }

        function part(id, name) {
            const found = findChild(row(id), name)
            verify(found, name + " in the row of " + id)
            return found
        }

        function test_headerFooterAndEveryService() {
            compare(findChild(page, "header").text, "Your work, connected")
            verify(findChild(page, "footer").text.indexOf("Mivel never sees your password") >= 0)
            for (const id of ["linear", "sentry", "cloudflare", "notion", "supabase", "stripe", "github", "vercel"])
                row(id)
            compare(part("linear", "name").text, "Linear")
            compare(part("linear", "tile").color, Qt.color("#5E6AD2"))
            // Each tile draws its service's symbol in white, not a letter of its name.
            const symbols = {linear: "checklist", sentry: "exclamationmark.triangle.fill", cloudflare: "cloud.fill",
                             notion: "doc.text.fill", supabase: "cylinder.split.1x2.fill", stripe: "creditcard.fill",
                             github: "chevron.left.forwardslash.chevron.right", vercel: "triangle.fill"}
            for (const id in symbols) {
                const symbol = part(id, "tileSymbol")
                compare(symbol.name, symbols[id], id)
                compare(symbol.color, Qt.color("white"), id)
                verify(symbol.text.length > 0 && symbol.text !== part(id, "name").text[0], id)
                // A glyph of its own, not the neutral mark of a symbol the icon font lacks.
                verify(symbol.text !== Symbols.glyph("no.such.symbol"), id)
            }
        }

        function test_aServiceNotOfferedYetShowsSoonAndNoButton() {
            const soon = part("github", "soonLabel")
            verify(soon.visible)
            compare(soon.text, "Soon")
            const tip = plainTip(soon)
            verify(tip, "Soon has a tooltip")
            verify(!tip.visible)
            mouseMove(soon, soon.width / 2, soon.height / 2)
            tryVerify(() => tip.visible)
            compare(tip.text, "Soon — GitHub needs Mivel's own app first")
            compare(tip.contentItem.textFormat, Text.PlainText)
            mouseMove(page, 5, 5)
            tryVerify(() => !tip.visible)
            verify(!part("github", "connectButton").visible)
            verify(!part("github", "disconnectButton").visible)
            compare(part("github", "status").text,
                    "Pull requests, issues and checks. Soon — GitHub needs Mivel's own app first.")
        }

        function test_aConnectedServiceShowsItsDateToolsAndDisconnect() {
            verify(part("linear", "disconnectButton").visible)
            verify(!part("linear", "connectButton").visible)
            compare(part("linear", "status").text,
                    "Issues assigned to you, projects and comments · connected Mar 5, 2026 · 3 tools")
            compare(part("cloudflare", "status").text, "Workers, DNS, logs and analytics · connected Mar 5, 2026")
        }

        // Disconnect is the glass chip, Connect the prominent one; both are bordered rounded
        // rectangles of radius 8.
        function test_theButtonsAreBorderedRoundedRectangles() {
            const buttons = [[part("linear", "disconnectButton"), false], [part("sentry", "connectButton"), true]]
            for (let i = 0; i < buttons.length; ++i) {
                const button = buttons[i][0]
                compare(button.prominent, buttons[i][1], button.text)
                compare(button.background.radius, 8, button.text)
                compare(button.background.border.width, 1, button.text)
            }
            verify(!Qt.colorEqual(part("linear", "disconnectButton").background.color,
                                  part("sentry", "connectButton").background.color))
        }

        // A status cut to its two lines on a narrow page shows all of it when the pointer rests on it.
        function test_aCutStatusShowsWholeInATooltip() {
            page.anchors.fill = undefined
            page.width = 230
            try {
                const status = part("linear", "status")
                tryVerify(() => status.truncated)
                const tip = findChild(status, "cutTextTip")
                verify(tip, "a cut status has its tooltip")
                mouseMove(status, 10, status.height / 2, 50)
                mouseMove(status, 12, status.height / 2 + 1, 50)
                tryVerify(() => tip.visible, 3000)
                compare(tip.text, "Issues assigned to you, projects and comments · connected Mar 5, 2026 · 3 tools")
            } finally {
                mouseMove(page, 1, 1)
                page.anchors.fill = page.parent
            }
        }

        function test_anExpiredSignInOffersConnectAgain() {
            const button = part("sentry", "connectButton")
            verify(button.visible)
            compare(button.text, "Connect again")
            compare(part("sentry", "status").text, "The sign-in expired — connect again.")
        }

        function test_zDisconnectThenAFailedConnectShowsItsProblemUnderItsRow() {
            mouseClick(part("cloudflare", "disconnectButton"))
            tryVerify(function() { return part("cloudflare", "connectButton").visible }, 10000)
            compare(part("cloudflare", "connectButton").text, "Connect")

            mouseClick(part("notion", "connectButton"))
            const problem = part("notion", "problem")
            tryVerify(function() { return problem.visible }, 10000)
            verify(problem.text.indexOf("Couldn't reach 127.0.0.1") === 0, problem.text)
            verify(Qt.colorEqual(problem.color, Theme.orange))
            verify(!part("linear", "problem").visible)
            verify(part("notion", "connectButton").visible)
            verify(!part("notion", "busyIndicator").visible)
        }
    }
}
