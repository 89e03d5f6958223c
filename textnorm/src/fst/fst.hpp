// (Compiled as C++17 where libfst is included: its 1.7.9 headers predate C++20.)
// Built-in grammars: loading (gzip + OpenFST binary reader), the engine and the pipeline.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textnorm::grammar {

struct Arc {
  int32_t ilabel, olabel;
  float weight;
  int32_t nextstate;
};
// A state's arcs run from its `first_arc` to the next state's (`Grammar::arc_count`).
struct State {
  float final_weight;  // +infinity when not final
  uint32_t first_arc;
};
// The loaded form of an arc when every label is a byte, a grammar holds at most 256 distinct
// arc weights and 2^24 states (every built-in grammar): its weight is an index into the
// grammar's table of distinct arc weights and its next state takes three bytes (6 bytes, where
// an Arc takes 16: the largest grammars hold millions of arcs).
struct PackedArc {
  uint8_t ilabel, olabel;
  uint8_t weight;
  uint8_t next_high;
  uint16_t next_low;
  int32_t nextstate() const { return static_cast<int32_t>(next_high) << 16 | next_low; }
};
static_assert(sizeof(PackedArc) == 6);
// The OpenFST vector form of a grammar with epsilon loops, built once on first need.
struct EpsilonLoopForm {
  std::once_flag once;
  std::shared_ptr<const void> vector_fst;
};
// An immutable transducer as read from the OpenFST binary form.
struct Grammar {
  uint64_t properties = 0;
  int64_t start = -1;
  std::vector<State> states;
  std::vector<Arc> arcs;  // as read; emptied by `pack_arcs` when it packs them
  // Set by `pack_arcs`: the arcs in the same order as PackedArc rows, with their weights.
  std::vector<PackedArc> packed;
  std::vector<float> weights;
  bool is_packed() const { return !packed.empty(); }
  size_t arc_total() const { return is_packed() ? packed.size() : arcs.size(); }
  uint32_t arc_count(size_t s) const {
    const size_t end = s + 1 < states.size() ? states[s + 1].first_arc : arc_total();
    return static_cast<uint32_t>(end - states[s].first_arc);
  }
  Arc arc(size_t k) const {
    if (!is_packed()) return arcs[k];
    const PackedArc &p = packed[k];
    return {p.ilabel, p.olabel, weights[p.weight], p.nextstate()};
  }
  std::string isymbols, osymbols;  // raw symbol-table bytes when the flags announce them
  // Set by loading: each state's arcs are in the order of OpenFST's input-label arc sort
  // (input label, then output label), the order that composition reads them in.
  bool arc_sorted = false;
  // A composition loops only where some cycle of the grammar reads no input; then the
  // grammar's OpenFST form, built on that first need, trims it and removes its epsilons.
  std::shared_ptr<EpsilonLoopForm> loop_form;
};

enum class ReadError { none, magic, fst_type, arc_type, version, flags, truncated, bad_state, bad_arc };
const char *describe(ReadError e) noexcept;

// gzip (RFC 1952) member to bytes; false on any reader error.
bool gunzip(const uint8_t *data, size_t size, std::string &out);
// Parses the OpenFST binary form; `error` says why a file was rejected. With `pack`, each
// state's arcs are sorted as composition reads them and packed as `pack_arcs` packs them
// (where every label is a byte), without holding the wide rows.
std::optional<Grammar> read_fst(std::string_view bytes, ReadError &error, bool pack = false);
// Sorts each state's arcs as composition reads them (the packing reader's already are).
void prepare_for_composition(Grammar &g);
// Replaces the arcs by their packed rows when every label is a byte, there are at most 256
// distinct weights and 2^24 states (every built-in grammar); otherwise leaves them as they are.
void pack_arcs(Grammar &g);
// The OpenFST form (a `fst::StdVectorFst`) of a prepared grammar, built on first need.
const void *epsilon_loop_fst(const Grammar &g);
// Decompresses and parses; stops the process on damaged built-in data.
std::shared_ptr<const Grammar> load_builtin_grammar(const uint8_t *data, size_t size);

// The best output of the grammar for the text, or nullopt.
std::optional<std::string> apply_grammar(const Grammar &g, std::string_view text) noexcept;

// Token text fields.
struct TokenField {
  enum class Kind { text, nested, order } kind = Kind::text;
  std::string name;
  std::string value;
  std::vector<TokenField> fields;
};
std::vector<TokenField> parse_token_fields(std::u32string_view text, size_t &pos);
std::vector<std::vector<size_t>> field_orders(size_t n);
std::vector<std::string> verbalize_candidates(const std::vector<TokenField> &fields);

// Languages with built-in grammars.
enum class Role { classify, verbalize, postprocess };
const Grammar *builtin(std::string_view lang, Role role);  // forces the once-cell
int builtin_load_count() noexcept;                         // grammars decompressed so far

std::string normalize_with_grammars(const Grammar &classify, const Grammar &verbalize, const Grammar *post,
                                    std::string_view text, std::string_view joiner);
std::optional<std::string> fst_normalize(std::string_view lang, std::string_view text);
}  // namespace textnorm::grammar
