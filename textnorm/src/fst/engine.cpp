// The grammar engine: compose an input acceptor with a grammar (dead states and epsilon
// arcs are taken out only when the grammar loops on epsilons),
// then one depth-first ordering and one relaxation pass to find the best output.
#include <fst/fstlib.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "../lib/text.hpp"
#include "fst.hpp"

namespace textnorm::grammar {

std::optional<std::string> apply_grammar(const Grammar &g, std::string_view text) noexcept {
  try {
    const auto *grammar = static_cast<const fst::StdVectorFst *>(g.vector_fst.get());
    if (!grammar) return std::nullopt;
    using fst::StdArc;
    fst::StdVectorFst input;
    input.ReserveStates(static_cast<int>(text.size() + 1));
    int prev = input.AddState();
    input.SetStart(prev);
    for (unsigned char b : text) {
      const int next = input.AddState();
      input.AddArc(prev, StdArc(b, b, StdArc::Weight::One(), next));
      prev = next;
    }
    input.SetFinal(prev, StdArc::Weight::One());
    input.SetProperties(fst::kOLabelSorted | fst::kILabelSorted, fst::kOLabelSorted | fst::kILabelSorted);

    fst::StdVectorFst composed;
    fst::ComposeOptions opts(false, fst::SEQUENCE_FILTER);
    fst::Compose(input, *grammar, &composed, opts);
    if (composed.Properties(fst::kError, false)) return std::nullopt;
    if (composed.NumStates() == 0 || composed.Start() == fst::kNoStateId) return std::nullopt;

    // Reverse post-order of a depth-first search from the start. `strict`: false when a
    // cycle is met (only epsilon arcs of the grammar can close one); otherwise the arc
    // closing a cycle is passed over.
    std::vector<int> order;
    const auto topological = [&](bool strict) {
      const int n = composed.NumStates();
      std::vector<char> colour(static_cast<size_t>(n), 0);  // 0 new, 1 on the path, 2 done
      order.clear();
      order.reserve(static_cast<size_t>(n));
      std::vector<std::pair<int, bool>> stack{{composed.Start(), false}};
      while (!stack.empty()) {
        const auto [s, expanded] = stack.back();
        stack.pop_back();
        if (expanded) { colour[static_cast<size_t>(s)] = 2; order.push_back(s); continue; }
        if (colour[static_cast<size_t>(s)] != 0) continue;
        colour[static_cast<size_t>(s)] = 1;
        stack.emplace_back(s, true);
        for (fst::ArcIterator<fst::StdVectorFst> it(composed, s); !it.Done(); it.Next()) {
          const char c = colour[static_cast<size_t>(it.Value().nextstate)];
          if (c == 1 && strict) return false;
          if (c == 0) stack.emplace_back(it.Value().nextstate, false);
        }
      }
      std::reverse(order.begin(), order.end());
      return true;
    };
    // The composition of a linear input with the grammar is acyclic unless the grammar
    // loops on epsilons; only then are dead states and epsilon arcs taken out first.
    if (!topological(true)) {
      fst::Connect(&composed);
      fst::RmEpsilon(&composed);
      if (composed.Properties(fst::kError, false)) return std::nullopt;
      if (composed.NumStates() == 0 || composed.Start() == fst::kNoStateId) return std::nullopt;
      topological(false);
    }
    const int n = composed.NumStates();
    const int start = composed.Start();

    constexpr float INF = std::numeric_limits<float>::infinity();
    std::vector<float> dist(static_cast<size_t>(n), INF);
    struct Back { bool present = false; int prev = 0; int label = 0; };
    std::vector<Back> back(static_cast<size_t>(n));
    dist[static_cast<size_t>(start)] = 0;
    for (int s : order) {
      const float d = dist[static_cast<size_t>(s)];
      if (!(d < INF)) continue;
      for (fst::ArcIterator<fst::StdVectorFst> it(composed, s); !it.Done(); it.Next()) {
        const StdArc &a = it.Value();
        const float cand = d + a.weight.Value();
        const size_t t = static_cast<size_t>(a.nextstate);
        if (dist[t] > cand) {
          dist[t] = cand;
          back[t] = {true, s, a.olabel};
        }
      }
    }
    int best = -1;
    float best_total = INF;
    for (int s = 0; s < n; ++s) {
      const float fw = composed.Final(s).Value();
      if (!(fw < INF)) continue;
      const float total = dist[static_cast<size_t>(s)] + fw;
      if (total < best_total) { best_total = total; best = s; }
    }
    if (best < 0) return std::nullopt;
    std::string bytes;
    // Follow back-pointers; a cycle guard bounds the walk by the number of states.
    int s = best;
    for (int steps = 0; back[static_cast<size_t>(s)].present; ++steps) {
      if (steps > n) return std::nullopt;
      const Back &b = back[static_cast<size_t>(s)];
      if (b.label != 0) bytes += static_cast<char>(b.label & 0xFF);
      s = b.prev;
    }
    std::reverse(bytes.begin(), bytes.end());
    std::string out = repair_utf8(bytes);
    if (out.empty()) return std::nullopt;
    return out;
  } catch (...) {
    return std::nullopt;
  }
}
}  // namespace textnorm::grammar
