// Reads a grammar with the library's own reader and prints what it found, for comparison
// with libfst-tools. With --gz the file is a gzip member; with --load it goes through the
// built-in loading path (which stops the process on damaged data).
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>

#include "../src/fst/fst.hpp"

using namespace textnorm::grammar;

int main(int argc, char **argv) {
  if (argc < 3) {
    std::cerr << "usage: textnorm-fst-dump --plain|--gz|--load|--arcs FILE\n";
    return 2;
  }
  const std::string mode = argv[1];
  std::ifstream in(argv[2], std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (mode == "--load") {
    auto g = load_builtin_grammar(reinterpret_cast<const uint8_t *>(data.data()), data.size());
    std::cout << "loaded\n";
    return 0;
  }
  std::string bytes = data;
  if (mode == "--gz" && !gunzip(reinterpret_cast<const uint8_t *>(data.data()), data.size(), bytes)) {
    std::cerr << "not a gzip member\n";
    return 1;
  }
  ReadError e;
  auto g = read_fst(bytes, e);
  if (!g) {
    std::cerr << "rejected: " << describe(e) << "\n";
    return 1;
  }
  bool sorted = true;
  size_t finals = 0;
  for (size_t i = 0; i < g->states.size(); ++i) {
    const State &s = g->states[i];
    if (s.final_weight != std::numeric_limits<float>::infinity()) ++finals;
    for (uint64_t k = 1; k < g->arc_count(i); ++k)
      if (g->arcs[s.first_arc + k].ilabel < g->arcs[s.first_arc + k - 1].ilabel) sorted = false;
  }
  std::cout << "states " << g->states.size() << "\narcs " << g->arcs.size() << "\nstart " << g->start
            << "\nfinals " << finals << "\nsorted " << (sorted ? "yes" : "no") << "\n";
  if (mode == "--arcs") {
    // The same lines as fstprint without symbol tables: src dst ilabel olabel [weight]
    for (size_t s = 0; s < g->states.size(); ++s)
      for (uint64_t k = 0; k < g->arc_count(s); ++k) {
        const Arc &a = g->arcs[g->states[s].first_arc + k];
        std::cout << "arc " << s << "\t" << a.nextstate << "\t" << a.ilabel << "\t" << a.olabel;
        if (a.weight != 0) std::cout << "\t" << a.weight;
        std::cout << "\n";
      }
  }
  return 0;
}
