#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>

// After a window and its engine went: the heap's free pages go back to the system. glibc keeps
// what was freed inside its heap (only its top is given back by itself), and a closed window's
// views, models and compiled pages leave tens of megabytes free in the middle of it. So does the
// code and read-only data the window ran: the kernel keeps each page of the executable or a
// library that the process mapped in for the window (64 KB around each first touch) until the
// process ends.

namespace mivel {

// Once no window has closed for kFreedMemorySettle (several windows closing together give back
// once, after the last), on a thread of its own: the image cache is emptied (on the calling
// thread, when the time is up), then the heap's free pages and the clean code and read-only
// data pages of the executable and the libraries (releaseLibraryPages) go back. Main thread. A
// release under way when the app quits is waited for.
void giveBackFreedMemory();
inline constexpr std::chrono::milliseconds kFreedMemorySettle{250};

// Called on the releasing thread after each release, with the bytes of file pages given back;
// for tests. Empty: none.
void setFreedMemoryObserver(std::function<void(std::thread::id, std::size_t)> observer);

// Unmaps the executable's own code and read-only data pages from the process (madvise
// MADV_DONTNEED on its read-only mappings): they stay in the system's file cache, and the code
// still running maps its pages in again as it runs (a minor fault each 64 KB, no reading from
// disk). Only a mapping that holds none of its pages privately is given back (not the relocated
// read-only data, nor code with a debugger's breakpoint): its pages are exactly the file's.
// Returns the bytes given back.
std::size_t releaseProgramCode();

// The same for the read-only segments of every loaded object: the executable, the dynamic
// loader and the libraries, each library first made to stay loaded to the end of the process
// (so that no mapping can be unmapped and another put in its place while the release runs,
// where MADV_DONTNEED would empty it). Never another file's mapping (a font, a cache: those can
// go at any time), a writable or relocated one, one holding private, swapped or locked pages, or
// a device's. Any thread.
std::size_t releaseLibraryPages();

} // namespace mivel
