import QtQuick
import QtTest
import QtQuick.Templates as T
import Mivel.Ui

// Every control a person can act on carries a name that assistive technology reads out.
Item {
    id: scene
    width: 900
    height: 700

    Column {
        id: everything
        IconButton { symbol: "xmark"; help: "Close" }
        GraphiteButton { text: "Save" }
        FloatingBar { items: [{ value: 1, title: "Today" }, { value: 2, title: "Sleep" }] }
        ListCardView {
            width: 400
            collapsed: 1
            card: ({ title: "Rows", symbol: "doc", rows: [
                { id: "1", title: "One", subtitle: "", trailing: "", icon: { kind: "symbol", name: "doc", tint: "#000" }, open: "https://example.com" },
                { id: "2", title: "Two", subtitle: "", trailing: "", icon: { kind: "symbol", name: "doc", tint: "#000" } }
            ] })
        }
    }

    function controls(item, found) {
        if (item instanceof T.AbstractButton && item.visible)
            found.push(item)
        for (let i = 0; i < item.children.length; ++i)
            controls(item.children[i], found)
        return found
    }

    TestCase {
        name: "Accessibility"
        when: windowShown

        function test_everyControlIsNamed() {
            const found = controls(everything, [])
            verify(found.length >= 6, "found " + found.length)
            for (const control of found)
                verify(control.Accessible.name.length > 0, "unnamed " + control)
        }
    }
}
