// The grammar engine: compose an input acceptor with a grammar, then one depth-first
// ordering and one relaxation pass to find the best output.
//
// The composition is our own: the input is a chain of bytes without epsilons, so a state
// of the composed machine is a pair (input position, grammar state), and it is built
// breadth-first in the order OpenFST's composition (sorted matchers, sequence filter)
// numbers its states and arcs: first the grammar's arcs reading no input, then those
// reading the next byte, each in the grammar's arc-sorted order, leaving out the states that
// certainly lead nowhere (a chain of states writing a token's opening text to one that cannot
// read the next byte), which changes neither the best path nor how ties break. Only when the
// composition meets a cycle (possible only for a grammar looping on epsilons) is it done
// again with OpenFST, trimmed and freed of epsilon arcs.
#include <fst/fstlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <vector>

#include "../lib/text.hpp"
#include "fst.hpp"

namespace textnorm::grammar {
namespace {
constexpr float INF = std::numeric_limits<float>::infinity();

struct ComposedArc {
  int32_t olabel;
  float weight;
  int32_t next;
};

// The composed machine in compressed rows: arcs of state s are arcs[begin[s] .. begin[s+1]).
struct Composed {
  std::vector<uint32_t> begin;
  std::vector<ComposedArc> arcs;
  std::vector<float> final_weight;
  int32_t start = 0;
  int size() const { return static_cast<int>(final_weight.size()); }
};

// Open-addressing map from (position, grammar state) to composed state id.
class PairIds {
 public:
  // Empty, room for `expected` pairs (the rows kept from an earlier text are reused).
  void reset(size_t expected) {
    size_t cap = 64;
    while (cap < expected * 2) cap <<= 1;
    keys_.assign(cap, 0);
    ids_.resize(cap);
    count_ = 0;
  }
  void release() {
    std::vector<uint64_t>().swap(keys_);
    std::vector<int32_t>().swap(ids_);
    count_ = 0;
  }
  // The id of the pair, or `fresh` after recording it; `added` tells which.
  int32_t find_or_add(uint32_t pos, uint32_t q, int32_t fresh, bool &added) {
    if ((count_ + 1) * 2 > keys_.size()) grow();
    const uint64_t key = ((static_cast<uint64_t>(pos) << 32) | q) + 1;
    size_t i = hash(key) & (keys_.size() - 1);
    while (keys_[i] != 0) {
      if (keys_[i] == key) { added = false; return ids_[i]; }
      i = (i + 1) & (keys_.size() - 1);
    }
    keys_[i] = key;
    ids_[i] = fresh;
    ++count_;
    added = true;
    return fresh;
  }

 private:
  static size_t hash(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<size_t>(k);
  }
  void grow() {
    std::vector<uint64_t> keys(keys_.size() * 2, 0);
    std::vector<int32_t> ids(keys.size());
    for (size_t j = 0; j < keys_.size(); ++j) {
      if (keys_[j] == 0) continue;
      size_t i = hash(keys_[j]) & (keys.size() - 1);
      while (keys[i] != 0) i = (i + 1) & (keys.size() - 1);
      keys[i] = keys_[j];
      ids[i] = ids_[j];
    }
    keys_.swap(keys);
    ids_.swap(ids);
  }
  std::vector<uint64_t> keys_;
  std::vector<int32_t> ids_;
  size_t count_ = 0;
};

struct Back { bool present = false; int32_t prev = 0; int32_t label = 0; };

// Each thread's rows for one composition and its best path, kept from one text to the next:
// allocating and faulting them in again took about a third of a sentence's time. Rows grown
// past a long text's worth are given back after it.
struct Scratch {
  Composed composed;
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  PairIds ids;
  std::vector<int32_t> order;
  std::vector<char> colour;
  std::vector<std::pair<int32_t, bool>> stack;
  std::vector<float> dist;
  std::vector<Back> back;
  void trim() {
    if (composed.arcs.capacity() <= (size_t{1} << 16) && pairs.capacity() <= (size_t{1} << 16)) return;
    composed = Composed{};
    std::vector<std::pair<uint32_t, uint32_t>>().swap(pairs);
    ids.release();
    std::vector<int32_t>().swap(order);
    std::vector<char>().swap(colour);
    std::vector<std::pair<int32_t, bool>>().swap(stack);
    std::vector<float>().swap(dist);
    std::vector<Back>().swap(back);
  }
};
thread_local Scratch scratch;

// The arcs of a grammar as composition reads them: its wide rows or its packed ones.
struct WideArcs {
  const Arc *arcs;
  static int32_t ilabel(const Arc &a) { return a.ilabel; }
  static int32_t olabel(const Arc &a) { return a.olabel; }
  static int32_t next(const Arc &a) { return a.nextstate; }
  float weight(const Arc &a) const { return a.weight; }
};
struct PackedArcs {
  const PackedArc *arcs;
  const float *weights;
  static int32_t ilabel(const PackedArc &a) { return a.ilabel; }
  static int32_t olabel(const PackedArc &a) { return a.olabel; }
  static int32_t next(const PackedArc &a) { return a.nextstate(); }
  float weight(const PackedArc &a) const { return weights[a.weight]; }
};

// Whether the grammar state `q`, reached at input position `pos`, is certainly a dead end:
// it follows a chain of states that each write a byte without reading any (the opening text
// of a token, a word's letters) to a state that cannot read the byte at `pos` and cannot end
// there. Such a state reaches no final state, so leaving it out of the composition (with
// every state of its chain) takes no path away that could be the best one, and keeps the
// order of all the others: the same best path, ties broken the same way.
template <typename Rows>
bool dead_end(const Grammar &g, const Rows &rows, std::string_view text, uint32_t pos, int32_t q) {
  using Row = std::remove_cv_t<std::remove_pointer_t<decltype(rows.arcs)>>;
  const bool at_end = pos == text.size();
  for (int steps = 0;; ++steps) {
    const State &st = g.states[static_cast<size_t>(q)];
    if (at_end && st.final_weight < INF) return false;
    const Row *a = rows.arcs + st.first_arc;
    const uint32_t count = g.arc_count(static_cast<size_t>(q));
    const Row *const end = a + count;
    if (a == end) return true;
    if (Rows::ilabel(*a) == 0) {
      // One arc reading nothing: go on along the chain (a bounded walk: a grammar may loop).
      if (count != 1 || steps == 64) return false;
      q = Rows::next(*a);
      continue;
    }
    if (at_end) return true;
    const int32_t label = static_cast<unsigned char>(text[pos]);
    a = std::lower_bound(a, end, label, [](const Row &x, int32_t l) { return Rows::ilabel(x) < l; });
    return a == end || Rows::ilabel(*a) != label;
  }
}

// Builds the composition of the byte chain `text` with the grammar, leaving out the states
// that are certainly dead ends (`dead_end`).
template <typename Rows>
void compose(const Grammar &g, const Rows &rows, std::string_view text, Composed &c) {
  const uint32_t n = static_cast<uint32_t>(text.size());
  std::vector<std::pair<uint32_t, uint32_t>> &pairs = scratch.pairs;  // id -> (position, grammar state)
  pairs.clear();
  // A sentence through a classify grammar makes about a hundred states a byte, one through a
  // small grammar (verbalize) about one; the guess is bounded for long texts.
  const size_t per_byte = g.states.size() > 65536 ? 128 : 8;
  const size_t guess = std::min<size_t>(text.size() * per_byte + 64, size_t{1} << 17);
  PairIds &ids = scratch.ids;
  ids.reset(guess);
  pairs.reserve(guess);
  c.begin.reserve(guess);
  c.final_weight.reserve(guess);
  c.arcs.reserve(guess);
  bool added;
  ids.find_or_add(0, static_cast<uint32_t>(g.start), 0, added);
  pairs.emplace_back(0, static_cast<uint32_t>(g.start));
  const auto target = [&](uint32_t pos, int32_t q) {
    const int32_t id = ids.find_or_add(pos, static_cast<uint32_t>(q), static_cast<int32_t>(pairs.size()), added);
    if (added) pairs.emplace_back(pos, static_cast<uint32_t>(q));
    return id;
  };
  using Row = std::remove_cv_t<std::remove_pointer_t<decltype(rows.arcs)>>;
  for (size_t id = 0; id < pairs.size(); ++id) {
    const auto [pos, q] = pairs[id];
    c.begin.push_back(static_cast<uint32_t>(c.arcs.size()));
    const State &st = g.states[q];
    c.final_weight.push_back(pos == n ? st.final_weight : INF);
    const Row *a = rows.arcs + st.first_arc;
    const uint32_t count = g.arc_count(q);
    const Row *const end = a + count;
    // A state that only writes a byte on its way leads where the state it was reached from
    // leads: it is no dead end when that one was none.
    const bool chain = count == 1 && !(st.final_weight < INF);
    for (; a < end && Rows::ilabel(*a) == 0; ++a)
      if (chain || !dead_end(g, rows, text, pos, Rows::next(*a)))
        c.arcs.push_back({Rows::olabel(*a), rows.weight(*a), target(pos, Rows::next(*a))});
    if (pos == n) continue;
    const int32_t label = static_cast<unsigned char>(text[pos]);
    a = std::lower_bound(a, end, label, [](const Row &x, int32_t l) { return Rows::ilabel(x) < l; });
    for (; a < end && Rows::ilabel(*a) == label; ++a)
      if (!dead_end(g, rows, text, pos + 1, Rows::next(*a)))
        c.arcs.push_back({Rows::olabel(*a), rows.weight(*a), target(pos + 1, Rows::next(*a))});
  }
  c.begin.push_back(static_cast<uint32_t>(c.arcs.size()));
}

// Reverse post-order of a depth-first search from the start. `strict`: false when a cycle
// is met; otherwise the arc closing a cycle is passed over.
bool topological(const Composed &c, std::vector<int32_t> &order, bool strict) {
  const int n = c.size();
  std::vector<char> &colour = scratch.colour;  // 0 new, 1 on the path, 2 done
  colour.assign(static_cast<size_t>(n), 0);
  order.clear();
  order.reserve(static_cast<size_t>(n));
  std::vector<std::pair<int32_t, bool>> &stack = scratch.stack;
  stack.assign(1, {c.start, false});
  while (!stack.empty()) {
    const auto [s, expanded] = stack.back();
    stack.pop_back();
    if (expanded) { colour[static_cast<size_t>(s)] = 2; order.push_back(s); continue; }
    if (colour[static_cast<size_t>(s)] != 0) continue;
    colour[static_cast<size_t>(s)] = 1;
    stack.emplace_back(s, true);
    for (uint32_t k = c.begin[static_cast<size_t>(s)]; k < c.begin[static_cast<size_t>(s) + 1]; ++k) {
      const char col = colour[static_cast<size_t>(c.arcs[k].next)];
      if (col == 1 && strict) return false;
      if (col == 0) stack.emplace_back(c.arcs[k].next, false);
    }
  }
  std::reverse(order.begin(), order.end());
  return true;
}

// One relaxation pass in `order`, the first best final state, and its output bytes.
std::optional<std::string> best_output(const Composed &c, const std::vector<int32_t> &order) {
  const int n = c.size();
  std::vector<float> &dist = scratch.dist;
  dist.assign(static_cast<size_t>(n), INF);
  std::vector<Back> &back = scratch.back;
  back.assign(static_cast<size_t>(n), Back{});
  dist[static_cast<size_t>(c.start)] = 0;
  for (int32_t s : order) {
    const float d = dist[static_cast<size_t>(s)];
    if (!(d < INF)) continue;
    for (uint32_t k = c.begin[static_cast<size_t>(s)]; k < c.begin[static_cast<size_t>(s) + 1]; ++k) {
      const ComposedArc &a = c.arcs[k];
      const float cand = d + a.weight;
      const size_t t = static_cast<size_t>(a.next);
      if (dist[t] > cand) {
        dist[t] = cand;
        back[t] = {true, s, a.olabel};
      }
    }
  }
  int best = -1;
  float best_total = INF;
  for (int s = 0; s < n; ++s) {
    const float fw = c.final_weight[static_cast<size_t>(s)];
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
}

// Whether the arcs that read and write nothing close a cycle through an arc of negative weight
// (or of a weight that is no number). Epsilon removal's shortest distances don't settle on a
// cycle that pays back more than it costs: each lap round it is cheaper again, for ever or, in
// float, until the sum stops changing at 2^24 and more. Distances can't tell such a cycle apart
// from one whose other arcs cost more, once other arcs of huge weight meet it, so any negative
// arc inside a cycle of empty arcs counts; such loops have no place in a grammar.
bool has_negative_epsilon_cycle(const fst::StdVectorFst &f) {
  std::vector<fst::StdArc::StateId> component;
  uint64_t properties = 0;
  fst::SccVisitor<fst::StdArc> visitor(&component, nullptr, nullptr, &properties);
  fst::DfsVisit(f, &visitor, fst::EpsilonArcFilter<fst::StdArc>(), false);
  const int n = f.NumStates();
  for (int s = 0; s < n; ++s)
    for (fst::ArcIterator<fst::StdVectorFst> it(f, s); !it.Done(); it.Next()) {
      const fst::StdArc &a = it.Value();
      if (a.ilabel != 0 || a.olabel != 0) continue;
      const float w = a.weight.Value();
      if (!(std::isnan(w) || w < 0)) continue;
      if (component[static_cast<size_t>(s)] == component[static_cast<size_t>(a.nextstate)]) return true;
    }
  return false;
}

// A composition with a cycle: OpenFST composes, trims and removes epsilons.
std::optional<std::string> apply_looping(const fst::StdVectorFst &grammar, std::string_view text) {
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
  fst::Compose(input, grammar, &composed, opts);
  if (composed.Properties(fst::kError, false)) return std::nullopt;
  fst::Connect(&composed);
  if (has_negative_epsilon_cycle(composed)) return std::nullopt;
  fst::RmEpsilon(&composed);
  if (composed.Properties(fst::kError, false)) return std::nullopt;
  if (composed.NumStates() == 0 || composed.Start() == fst::kNoStateId) return std::nullopt;
  Composed c;
  const int n = composed.NumStates();
  c.start = composed.Start();
  for (int s = 0; s < n; ++s) {
    c.begin.push_back(static_cast<uint32_t>(c.arcs.size()));
    c.final_weight.push_back(composed.Final(s).Value());
    for (fst::ArcIterator<fst::StdVectorFst> it(composed, s); !it.Done(); it.Next())
      c.arcs.push_back({it.Value().olabel, it.Value().weight.Value(), it.Value().nextstate});
  }
  c.begin.push_back(static_cast<uint32_t>(c.arcs.size()));
  std::vector<int32_t> order;
  topological(c, order, false);
  return best_output(c, order);
}
}  // namespace

std::optional<std::string> apply_grammar(const Grammar &g, std::string_view text) noexcept {
  try {
    if (!g.arc_sorted || g.start < 0 || g.states.empty()) return std::nullopt;
    // Texts come from C strings and grammar outputs, which never hold a byte 0 (the
    // epsilon label).
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    Composed &c = scratch.composed;
    c.begin.clear();
    c.arcs.clear();
    c.final_weight.clear();
    c.start = 0;
    if (g.is_packed()) compose(g, PackedArcs{g.packed.data(), g.weights.data()}, text, c);
    else compose(g, WideArcs{g.arcs.data()}, text, c);
    std::vector<int32_t> &order = scratch.order;
    if (topological(c, order, true)) {
      auto out = best_output(c, order);
      scratch.trim();
      return out;
    }
    scratch.trim();
    const void *loop_fst = epsilon_loop_fst(g);
    if (!loop_fst) return std::nullopt;
    return apply_looping(*static_cast<const fst::StdVectorFst *>(loop_fst), text);
  } catch (...) {
    return std::nullopt;
  }
}
}  // namespace textnorm::grammar
