import QtQuick
import Mivel.Dashboard

// The insights section's entrance: a card transparent, 18 points low and blurred with radius 4
// until shown, then springing in without overshoot (0.6 s, damping 1) 0.08 s after the card
// before it; no change of scale.
Arrive {
    objectName: "insightArrive"
    blurRadius: 4
    smaller: 1
    damping: 1
    step: 0.08
}
