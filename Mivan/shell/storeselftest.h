#pragma once

#include <QStringList>

// The stores' self-test: `mivel --selftest-stores` writes every store of the data folder as fast
// as the app does at its busiest, through each store's own code, and `mivel
// --selftest-stores-check` only reads them. A harness kills the writer at random moments, fills
// its disk or makes its folder read-only, and checks what the next start finds.
//
// Both first open every store and say what they find, one line each on standard output:
//
//   store <name> ok | store <name> failed <why>
//   have <name> <seq> <seq> ...      the sequence numbers of its records that read back whole
//   bad <name> <seq> <why>           a record that is there but not as it was written
//   aside <file>                     a file a store set aside as unusable
//   litter <file>                    a temporary file a write left behind
//   ready
//
// then the writer, round after round over every store, one line per write:
//
//   ack <name> <seq>                 the store said the write is saved
//   fail <name> <seq> <why>          the store said it isn't
//
// Every line is flushed as it is printed. A test run (the test-run data folder and settings),
// no window, no display needed; it runs until killed.
namespace mivel {

// True for "--selftest-stores" and "--selftest-stores-check".
[[nodiscard]] bool isStoreSelfTest(const QStringList &arguments);

// Runs the self-test the arguments ask for; the exit status.
int runStoreSelfTest(int argc, char **argv);

} // namespace mivel
