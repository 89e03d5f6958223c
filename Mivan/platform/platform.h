#pragma once

// The platform layer: one interface per operating-system service the app uses, each with its
// Linux implementation and a test double beside it. Logic depends on the interfaces only.
