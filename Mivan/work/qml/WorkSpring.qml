import QtQuick

// A spring given as its response (the period of the undamped swing, in seconds) and damping
// fraction (1: critically damped, the quickest settle that never overshoots). Qt's spring steps
// every 16 ms, adding `spring` × distance − `damping` × velocity to the velocity each step and
// moving by velocity × 0.016; with ω = 2π / response that is a stiffness of ω² and a damping of
// 2·fraction·ω per second, both scaled by the step.
SpringAnimation {
    property real response: 0.3
    property real dampingFraction: 1

    readonly property real omega: 2 * Math.PI / Math.max(0.05, response)
    spring: omega * omega * 0.016
    damping: 2 * dampingFraction * omega * 0.016
    epsilon: 0.002
}
