import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// The money part of the life page: seven cards over one set of figures in three rows (spent and
// the ring; the week, budgets and wallet; the calendar and safe to spend) on the bento's
// three-column grid. Until there are figures over some payment it is an empty area 800 points tall.
Item {
    id: root

    required property LifeBento bento
    // The last measured width; columns never get narrower than 300 points.
    property real measuredWidth: Bento.startWidth
    readonly property real columnWidth: Bento.columnWidth(measuredWidth)
    readonly property real wideWidth: Bento.wideWidth(measuredWidth)

    implicitWidth: Bento.secondRowWidth(measuredWidth)
    readonly property bool filled: bento.ready && bento.hasRecords
    implicitHeight: filled ? 392 + 392 + 360 + 2 * Bento.gap : 800

    onWidthChanged: if (width > 0) measuredWidth = width
    Component.onCompleted: {
        if (width > 0)
            measuredWidth = width
        // The first frame shows filled cards: the first figures are built at once.
        bento.firstFigures()
    }

    Column {
        objectName: "grid"
        visible: root.filled
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Bento.gap

        Row {
            spacing: Bento.gap
            LifeSpentCard { objectName: "spentCard"; bento: root.bento; width: root.wideWidth; height: 392 }
            LifeRingCard { objectName: "ringCard"; bento: root.bento; width: root.columnWidth; height: 392 }
        }
        Row {
            spacing: Bento.gap
            LifeWeekCard { objectName: "weekCard"; bento: root.bento; width: root.columnWidth; height: 392 }
            LifeBudgetsCard { objectName: "budgetsCard"; bento: root.bento; width: root.columnWidth; height: 392 }
            LifeWalletCard { objectName: "walletCard"; bento: root.bento; width: root.columnWidth; height: 392 }
        }
        Row {
            spacing: Bento.gap
            SpendingCalendar { objectName: "calendarCard"; bento: root.bento; width: root.wideWidth; height: 360 }
            SafeToSpend { objectName: "safeCard"; bento: root.bento; width: root.columnWidth; height: 360 }
        }
    }
}
