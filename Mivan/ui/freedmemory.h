#pragma once

#include <cstddef>

// After a window and its engine went: the heap's free pages go back to the system. glibc keeps
// what was freed inside its heap (only its top is given back by itself), and a closed window's
// views, models and compiled pages leave tens of megabytes free in the middle of it. So does the
// program's code the window ran: the kernel keeps each page of the executable it mapped in for
// the window (64 KB around each first touch) until the process ends.

namespace mivel {

// On the next turn of the event loop (several calls in one turn give back once); main thread.
// Gives back the free heap and the executable's code pages (releaseProgramCode).
void giveBackFreedMemory();

// Unmaps the executable's own code and read-only data pages from the process (madvise
// MADV_DONTNEED on its read-only mappings): they stay in the system's file cache, and the code
// still running maps its pages in again as it runs (a minor fault each 64 KB, no reading from
// disk). Only a mapping that holds none of its pages privately is given back (not the relocated
// read-only data, nor code with a debugger's breakpoint): its pages are exactly the file's.
// Returns the bytes given back.
std::size_t releaseProgramCode();

} // namespace mivel
