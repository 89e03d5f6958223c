import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// The money part of the life page: the seven cards over one set of figures.
// The page gives it the bento model (LifeBento, made by the life area with the money stores) and
// its width; the bento reports its own height.
Item {
    required property LifeBento bento
}
