import QtQuick
import QtTest
import Mivel.Food

Item {
    id: window
    width: 380
    height: 520

    MealCard {
        id: card
        width: 360
        value: storeHooks.lunch()
    }
    MealCard {
        id: snack
        y: 400
        width: 360
        value: storeHooks.snack()
    }

    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    TestCase {
        name: "MealCard"
        when: windowShown

        function test_1_drawsTheMealAsPlainText() {
            compare(find(card, "title").text, "<b>Pizza</b> margherita")
            compare(find(card, "title").textFormat, Text.PlainText)
            compare(find(card, "subtitle").text, "Lunch \u00B7 " + storeHooks.clock(13, 30))
            compare(find(card, "calories").text, "939")
            compare(card.model.foods.map(f => f.portion), ["350 g", "330 ml"])
            compare(find(card, "extras").text, "Fiber 4 g \u00B7 sugar 41 g \u00B7 salt 3.0 g")
            // The day: both meals of today, against the goals (the fraction of the protein goal
            // dropped, not rounded).
            compare(card.model.day.map(d => d.text), ["1059 / 2000 kcal", "33 / 120 g"])
            // Sodium alone brings the line; the thumbnail falls back to the kind's symbol.
            compare(find(snack, "extras").text, "Fiber 0 g \u00B7 sugar 0 g \u00B7 salt 1.2 g")
            compare(snack.model.symbol, "carrot.fill")
            compare(find(snack, "photo").visible, false)
            verify(Qt.colorEqual(find(snack, "placeholder").color, "#F97316"))
            tryCompare(find(card, "photo"), "status", Image.Ready)
            verify(find(card, "photo").visible)
            // Protein 30 g, carbs 135 g, fat 25 g: 120 of 885 kcal from them.
            fuzzyCompare(card.model.macros[0].share, 120 / 885, 1e-9)
            // Protein violet, carbs amber, fat sky; the day's energy orange and protein violet.
            const tints = [find(card, "macro0"), find(card, "macro1"), find(card, "macro2"),
                           find(card, "dayColumn0"), find(card, "dayColumn1")].map(item => item.tint)
            const expected = ["#8B5CF6", "#F59E0B", "#0EA5E9", "#F97316", "#8B5CF6"]
            for (let i = 0; i < tints.length; ++i)
                verify(Qt.colorEqual(tints[i], expected[i]), "tint " + i + " is " + tints[i])
        }

        // The texts between whole pixels: a sized text lays out the next whole size and draws it
        // scaled down, so what shows is its pixel size times its scale.
        function test_1a_halfSizeTexts_data() {
            return [
                { tag: "kind and time", name: "subtitle", size: 11.5 },
                { tag: "kcal", name: "kcalUnit", size: 10.5 },
                { tag: "a food's calories", name: "foodCalories", size: 11.5 },
                { tag: "a macro's name", name: "macroName", size: 10.5 },
                { tag: "a macro's grams", name: "macroGrams", size: 11.5 },
            ]
        }
        function test_1a_halfSizeTexts(data) {
            const text = find(card, data.name)
            verify(text !== null, "no " + data.name)
            verify(text.visible)
            const drawn = text.label !== undefined ? text.label : text
            fuzzyCompare(drawn.font.pixelSize * drawn.scale, data.size, 1e-6)
        }

        function test_1b_theGlucoseAfterTheMealShowsOnlyWithReadings() {
            verify(find(card, "glucose").visible)
            compare(find(card, "glucoseVerdict").text, "A moderate rise")
            compare(find(card, "glucoseSentence").text, "Rose 46 mg/dL, peaked after 45 min, back near where it started in 1 h 45.")
            compare(find(card, "glucoseSentence").label.textFormat, Text.PlainText)
            compare(card.model.glucose.points.length, 9)
            compare(card.model.glucose.points[3].minute, 45)
            // What hovering each reading says: the meal itself, then the minutes after it, the
            // reading and how far over the level before it stands.
            const said = card.model.glucose.points.map(p => [p.title, p.reading, p.note])
            compare(said[0], ["At the meal", "95 mg/dL", "+0 over before"])
            compare(said[3], ["45 min after", "141 mg/dL", "+46 over before"])
            compare(said[8], ["120 min after", "100 mg/dL", "+5 over before"])
            // The snack at 16:00 has no readings around it: no section.
            compare(find(snack, "glucose").visible, false)
            compare(snack.model.glucose.verdict, undefined)
        }

        function test_1c_hoveringTheGlucoseChartShowsTheNearestReading() {
            const plot = find(card, "glucosePlot")
            const chart = find(card, "glucoseChart")
            verify(plot.height <= 110)
            const at = minute => minute / 180 * (chart.width - 2) + 1
            mouseMove(plot, at(41), chart.height / 2)
            tryCompare(find(card, "bubbleTitle"), "text", "45 min after")
            verify(find(card, "bubble").visible)
            mouseMove(plot, at(2), chart.height / 2)
            tryCompare(find(card, "bubbleTitle"), "text", "At the meal")
            // The hours under the chart.
            const axis = find(card, "glucoseAxis")
            const labels = []
            for (let i = 0; i < axis.children.length; ++i)
                if (axis.children[i].text !== undefined)
                    labels.push(axis.children[i].text)
            compare(labels, ["meal", "1 h", "2 h", "3 h"])
            mouseMove(window, 1, 1)
        }

        function test_2_aRemovalThatCantBeSavedIsShownAndTheMealStays() {
            verify(storeHooks.block())
            mouseClick(find(card, "removeButton"))
            tryCompare(card.model, "busy", false)
            verify(card.model.noteIsProblem)
            verify(find(card, "note").visible)
            verify(find(card, "note").text.indexOf("still there") >= 0, find(card, "note").text)
            compare(find(card, "removeButton").text, "Remove")
            verify(storeHooks.lunchStored())
            verify(storeHooks.photoThere())
            verify(storeHooks.unblock())
        }

        function test_3_removeTakesTheMealAndPhotoAwayAndUndoBringsThemBack() {
            mouseClick(find(card, "removeButton"))
            tryCompare(card.model, "removed", true)
            compare(find(card, "removeButton").text, "Removed")
            compare(find(card, "removeButton").enabled, false)
            compare(card.model.note, "")
            verify(!storeHooks.lunchOnDisk())
            verify(!storeHooks.photoThere())
            compare(card.model.day[0].text, "120 / 2000 kcal")
            const image = grabImage(window)
            image.save(screenshotFolder + "/mealcard.png")

            mouseClick(find(card, "undoButton"))
            tryCompare(card.model, "removed", false)
            verify(storeHooks.lunchOnDisk())
            verify(storeHooks.photoThere())
            compare(find(card, "removeButton").text, "Remove")
            compare(card.model.day[0].text, "1059 / 2000 kcal")
        }

        function test_4_theEditorTakesAnAmountWhenItsEditingEndsAndSavesThroughTheStore() {
            mouseClick(find(card, "editButton"))
            const field = find(card, "amount0")
            verify(field.visible)
            compare(field.text, "350")
            // Typing changes nothing until the editing ends: no 0 or 7 g on the way to 700.
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_7)
            compare(card.model.calories, "939")
            keyClick(Qt.Key_0)
            keyClick(Qt.Key_0)
            compare(card.model.calories, "939")
            keyClick(Qt.Key_Return)
            compare(card.model.calories, "1739")
            verify(card.model.edited)
            compare(storeHooks.lunchCaloriesOnDisk(), 939)

            // A text that isn't an amount is refused; the row keeps its amount. (The rows are
            // made again after a change: the field is looked up afresh.)
            let again = find(card, "amount0")
            again.forceActiveFocus()
            again.selectAll()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Return)
            verify(find(card, "amountProblem").visible)
            compare(find(card, "amount0").text, "700")
            compare(card.model.calories, "1739")

            // A save that fails keeps the edits and says so; the next one works.
            verify(storeHooks.block())
            mouseClick(find(card, "saveButton"))
            tryCompare(card.model, "busy", false)
            verify(card.model.noteIsProblem)
            verify(card.model.edited)
            verify(find(card, "saveButton").visible)
            verify(storeHooks.unblock())
            mouseClick(find(card, "saveButton"))
            tryCompare(card.model, "edited", false)
            compare(card.model.noteIsProblem, false)
            compare(storeHooks.lunchCaloriesOnDisk(), 1739)
            compare(find(card, "editButton").visible, true)
            compare(card.model.day[0].text, "1859 / 2000 kcal")
        }
    }
}
