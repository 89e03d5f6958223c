// Grammar loading: gzip members through zlib, then our own reader of the OpenFST binary
// form (vector transducers with standard tropical arcs), behind one once-cell per grammar.
#include <fst/fstlib.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "fst.hpp"

DECLARE_bool(fst_error_fatal);

namespace textnorm::grammar {

const char *describe(ReadError e) noexcept {
  switch (e) {
    case ReadError::none: return "valid";
    case ReadError::magic: return "wrong magic number";
    case ReadError::fst_type: return "transducer type is not vector";
    case ReadError::arc_type: return "arc type is not standard";
    case ReadError::version: return "version below 2";
    case ReadError::flags: return "flags above 7";
    case ReadError::truncated: return "file cut short";
    case ReadError::bad_state: return "state record out of range";
    case ReadError::bad_arc: return "arc record out of range";
  }
  return "unknown";
}

bool gunzip(const uint8_t *data, size_t size, std::string &out) {
  out.clear();
  if (size > UINT32_MAX) return false;
  // The member's trailer gives its length (modulo 2^32): reserving it up front keeps the
  // growing buffer from being copied as it grows. A wrong figure only costs a reallocation.
  constexpr size_t CHUNK = 32768;
  if (size >= 18) {
    uint32_t isize;
    std::memcpy(&isize, data + size - 4, 4);
    if (isize <= (1u << 28)) out.reserve(isize + CHUNK);
  }
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return false;
  z.next_in = const_cast<Bytef *>(data);
  z.avail_in = static_cast<uInt>(size);
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    const size_t at = out.size();
    out.resize(at + CHUNK);
    z.next_out = reinterpret_cast<Bytef *>(out.data() + at);
    z.avail_out = CHUNK;
    rc = inflate(&z, Z_NO_FLUSH);
    out.resize(at + CHUNK - z.avail_out);
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK) { inflateEnd(&z); return false; }
    // No progress with input left means a truncated member.
    if (z.avail_in == 0 && z.avail_out != 0) { inflateEnd(&z); return false; }
  }
  const bool whole = z.avail_in == 0;  // exactly one member, nothing after it
  inflateEnd(&z);
  return whole;
}

namespace {
// A gzip member inflated a window at a time, so that a large grammar is never held whole
// beside its rows: `total` is the length its trailer gives, checked when the stream ends.
struct Inflating {
  z_stream z{};
  bool open = false, ended = false;
  std::string window;
  size_t dropped = 0;  // bytes before the window's first
  uint64_t total = 0;
  Inflating(const uint8_t *data, size_t size) {
    if (size < 18 || size > UINT32_MAX || inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return;
    open = true;
    uint32_t isize;
    std::memcpy(&isize, data + size - 4, 4);
    total = isize;
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = static_cast<uInt>(size);
  }
  ~Inflating() {
    if (open) inflateEnd(&z);
  }
  Inflating(const Inflating &) = delete;
  Inflating &operator=(const Inflating &) = delete;
  // Keeps the bytes from `from` (an offset into the window) and inflates until `need` of them
  // are held or the member ends; false on a reader error.
  bool refill(size_t from, size_t need) {
    window.erase(0, from);
    dropped += from;
    constexpr size_t CHUNK = 65536;
    while (window.size() < need && !ended) {
      const size_t at = window.size();
      window.resize(at + CHUNK);
      z.next_out = reinterpret_cast<Bytef *>(window.data() + at);
      z.avail_out = CHUNK;
      const int rc = inflate(&z, Z_NO_FLUSH);
      window.resize(at + CHUNK - z.avail_out);
      if (rc == Z_STREAM_END) {
        ended = true;
        // Exactly one member, nothing after it, as long as its trailer says.
        if (z.avail_in != 0 || z.total_out != total) return false;
      } else if (rc != Z_OK || (z.avail_in == 0 && z.avail_out != 0)) {
        return false;
      }
    }
    return true;
  }
  // Inflates the rest; false unless the member is whole.
  bool finish() {
    while (!ended)
      if (!refill(window.size(), window.size() + 1)) return false;
    return true;
  }
};

struct Cursor {
  std::string_view b;
  size_t at = 0;
  Inflating *source = nullptr;  // null: `b` holds every byte
  bool failed = false;          // the source's stream is damaged
  // Whether `n` more bytes can be read, inflating them first from a source.
  bool need(size_t n) {
    if (b.size() - at >= n) return true;
    if (!source || failed) return false;
    if (!source->refill(at, n)) { failed = true; return false; }
    b = source->window;
    at = 0;
    return b.size() >= n;
  }
  template <typename T>
  bool get(T &v) {
    if (!need(sizeof(T))) return false;
    std::memcpy(&v, b.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
  }
  bool str(std::string &s) {
    int32_t n;
    if (!get(n) || n < 0 || !need(static_cast<size_t>(n))) return false;
    s.assign(b.data() + at, static_cast<size_t>(n));
    at += static_cast<size_t>(n);
    return true;
  }
  // The bytes after this one: as a source's trailer claims them (a wrong claim fails later).
  size_t left() const {
    if (!source) return b.size() - at;
    const uint64_t read = source->dropped + at;
    return read < source->total ? static_cast<size_t>(source->total - read) : 0;
  }
};

// The bytes a symbol table in OpenFST's binary form takes (magic, name, available key, count,
// then each symbol and its key), every length checked against the bytes left. libfst reads a
// string's length and then that many bytes one at a time, past the end too, so a damaged
// length held the reader for minutes: it is only given a table that fits.
bool symbol_table_extent(Cursor c, size_t &extent) {
  const size_t from = c.at;
  int32_t magic;
  int64_t available_key, size, key;
  std::string text;
  if (!c.get(magic) || magic != 2125658996 || !c.str(text) || !c.get(available_key) || !c.get(size)) return false;
  // Every symbol takes at least 12 bytes (its length and its key).
  if (size < 0 || static_cast<uint64_t>(size) > c.left() / 12) return false;
  for (int64_t i = 0; i < size; ++i)
    if (!c.str(text) || !c.get(key)) return false;
  extent = c.at - from;
  return true;
}

// A symbol table kept as its raw bytes; fst::SymbolTable::Read checks what it holds.
bool symbols(Cursor &c, std::string &raw) {
  // The walk below reads a copy of the cursor, over every byte held first (a copy never
  // inflates: it would move the window under this cursor).
  if (c.source && !c.need(c.left())) return false;
  Cursor walk{c.b, c.at};
  size_t extent = 0;
  if (!symbol_table_extent(walk, extent)) return false;
  std::istringstream in(std::string(c.b.substr(c.at, extent)));
  std::unique_ptr<fst::SymbolTable> t(fst::SymbolTable::Read(in, "grammar"));
  if (!t) return false;
  const auto used = in.tellg();
  if (used < 0 || static_cast<size_t>(used) > c.left()) return false;
  raw.assign(c.b.data() + c.at, static_cast<size_t>(used));
  c.at += static_cast<size_t>(used);
  return true;
}
}  // namespace

namespace {
// The order of OpenFST's ArcSort with ILabelCompare: std::sort of each state's arcs by
// (input label, output label). std::sort is not stable, so where equal keys could be
// moved (more than 16 arcs, where it leaves insertion sort) it is run exactly as OpenFST
// runs it; that order decides between paths of equal weight.
void sort_state_arcs(Arc *begin, Arc *end) {
  const auto less = [](const Arc &a, const Arc &b) {
    return a.ilabel < b.ilabel || (a.ilabel == b.ilabel && a.olabel < b.olabel);
  };
  const size_t count = static_cast<size_t>(end - begin);
  bool sorted = true, strict = true;
  for (Arc *a = begin + (count ? 1 : 0); a < end; ++a) {
    if (less(*a, a[-1])) { sorted = false; break; }
    if (!less(a[-1], *a)) strict = false;
  }
  if (sorted && (strict || count <= 16)) return;
  std::sort(begin, end, less);
}

// Packs a sorted state's arcs onto `g.packed`; false (nothing added) when a label is above a
// byte, a next state above three bytes or the weight table is full.
bool pack_state_arcs(Grammar &g, const Arc *begin, const Arc *end, std::unordered_map<uint32_t, uint16_t> &index) {
  for (const Arc *a = begin; a < end; ++a)
    if (a->ilabel > 255 || a->olabel > 255 || a->nextstate >= (1 << 24)) return false;
  for (const Arc *a = begin; a < end; ++a) {
    uint32_t bits;
    std::memcpy(&bits, &a->weight, sizeof bits);
    // Grammars hold a handful of distinct weights: a linear search over their bits, a map
    // only for a long table.
    size_t w = 0;
    const size_t n = index.empty() ? g.weights.size() : 0;
    while (w < n && std::memcmp(&g.weights[w], &bits, sizeof bits) != 0) ++w;
    if (index.empty() && w == n) {
      if (n == 32)
        for (size_t i = 0; i < n; ++i) {
          uint32_t b;
          std::memcpy(&b, &g.weights[i], sizeof b);
          index.emplace(b, static_cast<uint16_t>(i));
        }
      else
        g.weights.push_back(a->weight);
    }
    if (!index.empty()) {
      auto it = index.find(bits);
      if (it == index.end()) {
        if (g.weights.size() == 256) {
          g.packed.resize(g.packed.size() - static_cast<size_t>(a - begin));
          return false;
        }
        it = index.emplace(bits, static_cast<uint16_t>(g.weights.size())).first;
        g.weights.push_back(a->weight);
      }
      w = it->second;
    }
    g.packed.push_back({static_cast<uint8_t>(a->ilabel), static_cast<uint8_t>(a->olabel), static_cast<uint8_t>(w),
                        static_cast<uint8_t>(a->nextstate >> 16), static_cast<uint16_t>(a->nextstate & 0xFFFF)});
  }
  return true;
}
}  // namespace

namespace {
std::optional<Grammar> read_from(Cursor &c, ReadError &error, bool pack) {
  static_assert(sizeof(float) == 4);
  Grammar g;
  int32_t magic, version, flags;
  std::string fst_type, arc_type;
  int64_t start, nstates, narcs;
  const auto fail = [&](ReadError e) { error = e; return std::nullopt; };
  if (!c.get(magic)) return fail(ReadError::truncated);
  if (magic != 2125659606) return fail(ReadError::magic);
  if (!c.str(fst_type)) return fail(ReadError::truncated);
  if (fst_type != "vector") return fail(ReadError::fst_type);
  if (!c.str(arc_type)) return fail(ReadError::truncated);
  if (arc_type != "standard") return fail(ReadError::arc_type);
  if (!c.get(version)) return fail(ReadError::truncated);
  if (version < 2) return fail(ReadError::version);
  if (!c.get(flags)) return fail(ReadError::truncated);
  if (flags < 0 || flags > 7) return fail(ReadError::flags);
  if (!c.get(g.properties) || !c.get(start) || !c.get(nstates) || !c.get(narcs)) return fail(ReadError::truncated);
  if ((flags & 1) && !symbols(c, g.isymbols)) return fail(ReadError::truncated);
  if ((flags & 2) && !symbols(c, g.osymbols)) return fail(ReadError::truncated);
  // Every state record takes at least 12 bytes: refuse counts the bytes cannot hold
  // before allocating anything for them.
  if (nstates < 0 || static_cast<uint64_t>(nstates) > c.left() / 12) return fail(ReadError::truncated);
  if (nstates > INT32_MAX) return fail(ReadError::bad_state);
  if (start < -1 || start >= nstates) return fail(ReadError::bad_state);
  g.start = start;
  g.states.reserve(static_cast<size_t>(nstates));
  // OpenFST leaves the arc count of a vector transducer's header at 0; then the bytes after
  // the state records bound it, exactly for a file that ends with its last arc: reserving it
  // keeps the rows from being copied as they grow (a copy of millions of arcs at the peak).
  if (narcs <= 0)  // (the state records fit: checked above)
    narcs = static_cast<int64_t>((c.left() - static_cast<size_t>(nstates) * 12) / 16);
  const bool narcs_fit = narcs > 0 && static_cast<uint64_t>(narcs) <= c.left() / 16;
  // Packing: each state's arcs are read into `one`, sorted and packed, until a state cannot
  // be; then the rows packed so far are widened again and the rest is read wide, each state
  // still sorted as it is read. Every state is sorted exactly once from the order of the
  // file, as OpenFST sorts it: sorting a state's arcs again could swap arcs of equal labels.
  const bool sorting = pack;
  std::vector<Arc> one;
  std::unordered_map<uint32_t, uint16_t> index;
  if (pack && narcs_fit) g.packed.reserve(static_cast<size_t>(narcs));
  else if (narcs_fit) g.arcs.reserve(static_cast<size_t>(narcs));
  const auto total = [&] { return pack ? g.packed.size() : g.arcs.size(); };
  for (int64_t s = 0; s < nstates; ++s) {
    float final_weight;
    int64_t count;
    if (!c.get(final_weight) || !c.get(count)) return fail(ReadError::truncated);
    if (std::isnan(final_weight)) return fail(ReadError::bad_state);
    if (count < 0 || static_cast<uint64_t>(count) > c.left() / 16) return fail(ReadError::truncated);
    if (total() + static_cast<uint64_t>(count) > UINT32_MAX) return fail(ReadError::bad_arc);
    g.states.push_back({final_weight, static_cast<uint32_t>(total())});
    // Arc records are laid out as our Arc (input, output, weight, next state): copied whole,
    // then checked.
    static_assert(sizeof(Arc) == 16);
    std::vector<Arc> &into = pack ? one : g.arcs;
    const size_t first = pack ? 0 : g.arcs.size();
    into.resize(first + static_cast<size_t>(count));
    if (!c.need(static_cast<size_t>(count) * sizeof(Arc))) return fail(ReadError::truncated);
    if (count > 0) // a state without arcs: nothing to copy (an empty list has no storage yet)
      std::memcpy(into.data() + first, c.b.data() + c.at, static_cast<size_t>(count) * sizeof(Arc));
    c.at += static_cast<size_t>(count) * sizeof(Arc);
    for (size_t k = first; k < into.size(); ++k) {
      const Arc &a = into[k];
      if (a.ilabel < 0 || a.olabel < 0 || a.nextstate < 0 || a.nextstate >= nstates || std::isnan(a.weight) ||
          a.weight == std::numeric_limits<float>::infinity())
        return fail(ReadError::bad_arc);
    }
    if (sorting) sort_state_arcs(into.data() + first, into.data() + into.size());
    if (!pack) continue;
    if (pack_state_arcs(g, one.data(), one.data() + one.size(), index)) continue;
    // Not packable: every row so far widened, this state's after them, the rest read wide.
    pack = false;
    g.arcs.reserve(narcs_fit ? static_cast<size_t>(narcs) : g.packed.size() + one.size());
    for (size_t k = 0; k < g.packed.size(); ++k) g.arcs.push_back(g.arc(k));
    g.arcs.insert(g.arcs.end(), one.begin(), one.end());
    std::vector<PackedArc>().swap(g.packed);
    std::vector<float>().swap(g.weights);
  }
  // The arcs, packed or widened, are already in composition order.
  if (sorting) g.arc_sorted = true;
  error = ReadError::none;
  return g;
}
}  // namespace

std::optional<Grammar> read_fst(std::string_view bytes, ReadError &error, bool pack) {
  Cursor c{bytes};
  return read_from(c, error, pack);
}

namespace {
[[noreturn]] void stop(const char *message) {
  std::fprintf(stderr, "textnorm: %s\n", message);
  std::fflush(stderr);
  std::abort();
}

void quiet_libfst() {
  static std::once_flag once;
  std::call_once(once, [] { FLAGS_fst_error_fatal = false; });
}
}  // namespace

void prepare_for_composition(Grammar &g) {
  // Arcs the packing reader sorted are left as they are (see read_fst).
  if (!g.arc_sorted && !g.is_packed())
    for (size_t s = 0; s < g.states.size(); ++s)
      sort_state_arcs(g.arcs.data() + g.states[s].first_arc, g.arcs.data() + g.states[s].first_arc + g.arc_count(s));
  g.arc_sorted = true;
  // A composition meets a cycle only where the grammar has a cycle of arcs reading no
  // input; the OpenFST form for such a composition is built when one first does.
  g.loop_form = std::make_shared<EpsilonLoopForm>();
}

const void *epsilon_loop_fst(const Grammar &g) {
  if (!g.loop_form) return nullptr;
  std::call_once(g.loop_form->once, [&g] {
    // Arc-sorted with its properties computed once, so that concurrent matchers never
    // write the shared properties word.
    auto v = std::make_shared<fst::StdVectorFst>();
    v->ReserveStates(static_cast<int>(g.states.size()));
    for (size_t s = 0; s < g.states.size(); ++s) v->AddState();
    if (g.start >= 0) v->SetStart(static_cast<int>(g.start));
    for (size_t s = 0; s < g.states.size(); ++s) {
      const State &st = g.states[s];
      const int sid = static_cast<int>(s);
      v->SetFinal(sid, fst::TropicalWeight(st.final_weight));
      const uint32_t count = g.arc_count(s);
      v->ReserveArcs(sid, count);
      for (uint32_t k = 0; k < count; ++k) {
        const Arc a = g.arc(st.first_arc + k);
        v->AddArc(sid, fst::StdArc(a.ilabel, a.olabel, fst::TropicalWeight(a.weight), a.nextstate));
      }
    }
    fst::ArcSort(v.get(), fst::ILabelCompare<fst::StdArc>());
    v->Properties(fst::kFstProperties, true);
    g.loop_form->vector_fst = std::shared_ptr<const void>(v, v.get());
  });
  return g.loop_form->vector_fst.get();
}

void pack_arcs(Grammar &g) {
  if (g.arcs.empty() || g.is_packed()) return;
  Grammar packed;
  packed.packed.reserve(g.arcs.size());
  std::unordered_map<uint32_t, uint16_t> index;
  if (!pack_state_arcs(packed, g.arcs.data(), g.arcs.data() + g.arcs.size(), index)) return;
  g.packed = std::move(packed.packed);
  g.weights = std::move(packed.weights);
  std::vector<Arc>().swap(g.arcs);
}

std::shared_ptr<const Grammar> load_builtin_grammar(const uint8_t *data, size_t size) {
  quiet_libfst();
  // Read as it is inflated: the file is never held whole beside its rows.
  Inflating in(data, size);
  if (!in.open) stop("bundled grammar is valid gzip");
  Cursor c;
  c.source = &in;
  ReadError e;
  auto g = read_from(c, e, true);
  if (c.failed || !in.finish()) stop("bundled grammar is valid gzip");
  if (!g) stop("bundled grammar is valid OpenFST binary");
  std::string().swap(in.window);
  prepare_for_composition(*g);
  pack_arcs(*g);
  g->arcs.shrink_to_fit();
  g->states.shrink_to_fit();
  return std::make_shared<const Grammar>(std::move(*g));
}

}  // namespace textnorm::grammar
