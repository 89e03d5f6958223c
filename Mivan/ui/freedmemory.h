#pragma once

// After a window and its engine went: the heap's free pages go back to the system. glibc keeps
// what was freed inside its heap (only its top is given back by itself), and a closed window's
// views, models and compiled pages leave tens of megabytes free in the middle of it.

namespace mivel {

// On the next turn of the event loop (several calls in one turn give back once); main thread.
void giveBackFreedMemory();

} // namespace mivel
