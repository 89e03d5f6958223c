import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// The padded glass card most bento cards sit in.
Item {
    default property alias content: column.data
    Column { id: column }
}
