// fuzz-sources: ../textnorm/src/fst/mod.cpp ../textnorm/src/fst/engine.cpp ../textnorm/src/lib/text.cpp
// fuzz-std17: ../textnorm/src/fst/mod.cpp ../textnorm/src/fst/engine.cpp
// fuzz-libs: -lfst -lz
// fuzz-options: -max_len=16384
//
// libFuzzer target for the text-normalization library's grammar loader: a gzip member (first
// byte odd) or the bare OpenFST binary form of a grammar, read as a built-in grammar file is,
// then prepared for composition and applied to a short text. A grammar that reads has every
// arc and its start inside its states, and an error names why one didn't; the packing
// reader of built-in grammars refuses the same bytes and reads the same arcs and answers.
#include "../../textnorm/src/fst/fst.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace textnorm::grammar;
    if (size < 1)
        return 0;
    std::string bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    if (data[0] % 2 == 1) {
        std::string out;
        if (!gunzip(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), out))
            return 0;
        if (out.size() > (size_t(64) << 20))
            std::abort(); // the reader must refuse to inflate without bound
        bytes = std::move(out);
    }
    ReadError error = ReadError::none;
    std::optional<Grammar> grammar = read_fst(bytes, error);
    // The packing reader (built-in grammars) refuses exactly what the plain one does.
    ReadError packed_error = ReadError::none;
    std::optional<Grammar> packed = read_fst(bytes, packed_error, true);
    if (packed.has_value() != grammar.has_value() || packed_error != error)
        std::abort();
    if (!grammar) {
        if (error == ReadError::none || describe(error) == nullptr)
            std::abort();
        return 0;
    }
    const size_t states = grammar->states.size();
    if (grammar->start < -1 || (grammar->start >= 0 && size_t(grammar->start) >= states))
        std::abort();
    // Each state's arcs start where the one before it ends, inside the grammar's arcs.
    for (size_t s = 0; s < states; ++s) {
        const size_t first = grammar->states[s].first_arc;
        if (first > grammar->arcs.size() || (s > 0 && first < grammar->states[s - 1].first_arc))
            std::abort();
    }
    for (const Arc &arc : grammar->arcs)
        if (arc.nextstate < 0 || size_t(arc.nextstate) >= states)
            std::abort();
    prepare_for_composition(*grammar);
    prepare_for_composition(*packed);
    // and reads the same states and, packed or not, the same arcs in the sorted order.
    if (packed->states.size() != states || packed->arc_total() != grammar->arcs.size())
        std::abort();
    for (size_t s = 0; s < states; ++s)
        if (packed->states[s].first_arc != grammar->states[s].first_arc ||
            packed->arc_count(s) != grammar->arc_count(s))
            std::abort();
    for (size_t k = 0; k < grammar->arcs.size(); ++k) {
        const Arc a = packed->arc(k), &b = grammar->arcs[k];
        if (a.ilabel != b.ilabel || a.olabel != b.olabel || a.nextstate != b.nextstate ||
            std::memcmp(&a.weight, &b.weight, sizeof(float)) != 0)
            std::abort();
    }
    if (states + grammar->arcs.size() < 4096) {
        const char *text = data[0] & 2 ? "twelve dollars" : "3:30pm";
        if (apply_grammar(*grammar, text) != apply_grammar(*packed, text))
            std::abort();
    }
    return 0;
}
