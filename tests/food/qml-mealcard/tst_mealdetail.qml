import QtQuick
import QtTest
import Mivel.Food

Item {
    id: window
    width: 480
    height: 900

    MealDetail {
        id: detail
        width: 440
        value: storeHooks.dinner()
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
    function editor() { return find(detail, "mealEditor") }
    function row(i) { return find(editor(), "foodRow" + i) }
    function field(i, name) { return find(row(i), name) }
    TestCase {
        id: test
        name: "MealDetail"
        when: windowShown

        // Types into a field and ends its editing by moving the focus on (Tab), as a user would.
        function type(target, text) {
            target.forceActiveFocus()
            target.selectAll()
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
            keyClick(Qt.Key_Tab)
        }

        function test_1_showsTheMealAsPlainText() {
            verify(find(detail, "heading").text.startsWith("DINNER \u00B7 "), find(detail, "heading").text)
            compare(find(detail, "title").text, "Risotto")
            compare(find(detail, "calories").text, "575")
            // 575 of a 2000 kcal goal.
            compare(find(detail, "dayShare").visible, true)
            compare(detail.model.dayShare, "29% of your day")
            compare(detail.model.pills.map(p => p.text), ["2 g", "2 g", "1.0 g"])
            compare(find(find(detail, "food1"), "portion").text, "150 ml")
            compare(find(find(detail, "food0"), "kcal").text, "450 kcal")
            // A short name with its portion fits whole on a card this wide.
            for (let i = 0; i < 2; ++i) {
                const name = find(find(detail, "food" + i), "name")
                tryVerify(() => name.width > 0)
                compare(name.truncated, false, name.text + " at " + name.width)
            }
            compare(find(detail, "mealNote").text, "<i>Ate late</i>")
            compare(find(detail, "mealNote").textFormat, Text.PlainText)
            // No readings around yesterday's dinner: no glucose part.
            compare(find(detail, "glucose").visible, false)
            compare(find(detail, "photoHeader").visible, false)
            compare(editor(), null)
        }

        function test_2_editsAddsTakesOutAndSavesThroughTheStore() {
            mouseClick(find(detail, "editButton"))
            verify(editor() !== null)
            compare(find(detail, "foods").visible, false)
            compare(find(editor(), "totalCalories").text, "575")

            type(find(editor(), "titleField"), "mushroom risotto")
            mouseClick(find(editor(), "kind_Lunch"))
            compare(editor().model.kind, 1)

            // 300 g to 450 g: the risotto's 450 kcal become 675, live in the totals.
            compare(field(0, "amount").text, "300")
            type(field(0, "amount"), "450")
            compare(field(0, "calories").text, "675")
            compare(find(editor(), "totalCalories").text, "800")

            // A negative number is refused, said, and the field shows what the food has.
            type(field(1, "calories"), "-5")
            verify(find(editor(), "editorProblem").visible)
            verify(find(editor(), "editorProblem").text.indexOf("isn't") >= 0, find(editor(), "editorProblem").text)
            compare(field(1, "calories").text, "125")
            compare(find(editor(), "totalCalories").text, "800")

            // The wine out, a new food in: 100 g of nothing until its numbers are typed.
            mouseClick(field(1, "removeFood"))
            compare(row(1), null)
            mouseClick(find(editor(), "addFood"))
            verify(row(1) !== null)
            compare(field(1, "amount").text, "100")
            compare(field(1, "calories").text, "0")
            type(field(1, "name"), "bread")
            type(field(1, "calories"), "80")
            compare(find(editor(), "editorProblem").visible, false)
            compare(find(editor(), "totalCalories").text, "755")
            grabImage(window).save(screenshotFolder + "/mealdetail-editor.png")

            // A save that fails is said in the editor, which keeps the edits.
            verify(storeHooks.block())
            mouseClick(find(editor(), "saveEdit"))
            tryCompare(detail.model, "busy", false)
            verify(detail.editing)
            verify(editor() !== null)
            verify(find(editor(), "editorProblem").text.indexOf("Couldn't save") >= 0, find(editor(), "editorProblem").text)
            compare(find(editor(), "totalCalories").text, "755")
            verify(storeHooks.unblock())
            compare(storeHooks.dinnerCaloriesInStore(), 575)

            // The next one works: back at the detail, the file holds the corrected meal.
            mouseClick(find(editor(), "saveEdit"))
            tryCompare(detail, "editing", false)
            const saved = storeHooks.dinnerOnDisk()
            compare(saved.title, "mushroom risotto")
            compare(saved.kind, "lunch")
            compare(saved.names, ["Risotto", "bread"])
            compare(saved.amounts, [450, 100])
            compare(saved.calories, 755)
            compare(saved.protein, 18)
            compare(saved.note, "<i>Ate late</i>")
            verify(saved.date)
            compare(find(detail, "calories").text, "755")
            compare(find(detail, "title").text, "mushroom risotto")
            grabImage(window).save(screenshotFolder + "/mealdetail.png")

            // Its Undo stores the meal as it was.
            mouseClick(find(detail, "undoEditButton"))
            tryVerify(() => storeHooks.dinnerOnDisk().calories === 575)
            compare(storeHooks.dinnerOnDisk().names, ["Risotto", "Wine"])
            compare(storeHooks.dinnerOnDisk().kind, "dinner")
            tryCompare(find(detail, "calories"), "text", "575")
            tryCompare(find(detail, "undoEditButton"), "visible", false)
        }

        function test_3_cancelDropsTheEditsAndSaveNeedsANamedFood() {
            mouseClick(find(detail, "editButton"))
            mouseClick(field(0, "removeFood"))
            type(field(0, "name"), " ")
            // Only a blank name left: no Save, and Return does nothing.
            compare(find(editor(), "saveEdit").enabled, false)
            editor().forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(detail.editing)
            mouseClick(find(editor(), "cancelEdit"))
            compare(detail.editing, false)
            compare(storeHooks.dinnerOnDisk().names, ["Risotto", "Wine"])
            compare(find(detail, "calories").text, "575")

            // Return saves as the button does.
            mouseClick(find(detail, "editButton"))
            type(field(1, "amount"), "300")
            editor().forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(detail, "editing", false)
            compare(storeHooks.dinnerOnDisk().amounts, [300, 300])
            compare(storeHooks.dinnerOnDisk().calories, 700)
        }
    }
}
