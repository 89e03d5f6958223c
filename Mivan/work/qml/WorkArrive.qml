import QtQuick
import Mivel.Ui
import Mivel.Dashboard

// A block of the work page arriving with the page (the kit's entrance: it rises into place
// 0.07 s after the block before it, once the page is first seen), as wide as the page's column.
// Under `settled` (the page's Design.still, or the desktop's reduced motion) it stands in place
// from the first frame. A hidden block (another part's) stands in place too, so a part picked
// later is simply there and nothing moves out of sight; one that shows before the page is seen
// waits for the page with the others.
Arrive {
    property bool settled: false
    Design.still: settled || !visible
    width: parent ? parent.width : 0
}
