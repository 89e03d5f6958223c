// A small grammar-building layer over libfst: byte-string crosses, unions, concatenation,
// closures, insertion and deletion, byte classes and input-side tries for word tables.
// Labels are UTF-8 bytes (1-255), label 0 is epsilon, weights are tropical.
#pragma once
#include <fst/fstlib.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gen {
using F = fst::StdVectorFst;
using fst::StdArc;
using W = fst::TropicalWeight;

// in -> out, aligned byte by byte and padded with epsilons; weight on the first arc.
inline F cross(const std::string &in, const std::string &out, float w = 0) {
  F f;
  int s = f.AddState();
  f.SetStart(s);
  const size_t n = std::max(in.size(), out.size());
  if (n == 0) {
    // The weight rides on an arc, never on a final weight: final weights are dropped when
    // a machine is looped or concatenated through its final states.
    const int t = f.AddState();
    f.AddArc(s, StdArc(0, 0, W(w), t));
    f.SetFinal(t, W::One());
    return f;
  }
  for (size_t i = 0; i < n; ++i) {
    const int t = f.AddState();
    const int il = i < in.size() ? static_cast<unsigned char>(in[i]) : 0;
    const int ol = i < out.size() ? static_cast<unsigned char>(out[i]) : 0;
    f.AddArc(s, StdArc(il, ol, W(i == 0 ? w : 0), t));
    s = t;
  }
  f.SetFinal(s, W::One());
  return f;
}
inline F acc(const std::string &s, float w = 0) { return cross(s, s, w); }
inline F ins(const std::string &s, float w = 0) { return cross("", s, w); }
inline F del(const std::string &s, float w = 0) { return cross(s, "", w); }
inline F eps(float w = 0) { return cross("", "", w); }

inline F cat(F a, const F &b) { fst::Concat(&a, b); return a; }
template <typename... R> F cat(F a, const F &b, const R &...rest) { return cat(cat(std::move(a), b), rest...); }
inline F uni(const std::vector<F> &fs) {
  F out = fs.at(0);
  for (size_t i = 1; i < fs.size(); ++i) fst::Union(&out, fs[i]);
  return out;
}
inline F uni(const F &a, const F &b) { return uni(std::vector<F>{a, b}); }
inline F star(F a) { fst::Closure(&a, fst::CLOSURE_STAR); return a; }
inline F plus(F a) { fst::Closure(&a, fst::CLOSURE_PLUS); return a; }
inline F opt(const F &a) { return uni(a, eps()); }
inline F weighted(F a, float w) { return cat(eps(w), a); }

// Shrinks a functional machine: labels and weights encoded as one acceptor label, then
// determinized and minimized, then decoded. Shares common suffixes of word tables.
inline F optimize(F f) {
  fst::RmEpsilon(&f);
  fst::EncodeMapper<StdArc> enc(fst::kEncodeLabels | fst::kEncodeWeights, fst::ENCODE);
  fst::Encode(&f, &enc);
  F d;
  fst::Determinize(f, &d);
  fst::Minimize(&d);
  fst::Decode(&d, enc);
  return d;
}

// Identity over a set of single bytes.
inline F bytes(const std::function<bool(int)> &pick) {
  F f;
  const int s = f.AddState(), t = f.AddState();
  f.SetStart(s);
  f.SetFinal(t, W::One());
  for (int b = 1; b < 256; ++b) if (pick(b)) f.AddArc(s, StdArc(b, b, W::One(), t));
  return f;
}
// Deletes one byte of the set.
inline F del_bytes(const std::function<bool(int)> &pick) {
  F f;
  const int s = f.AddState(), t = f.AddState();
  f.SetStart(s);
  f.SetFinal(t, W::One());
  for (int b = 1; b < 256; ++b) if (pick(b)) f.AddArc(s, StdArc(b, 0, W::One(), t));
  return f;
}
inline F digit() { return bytes([](int b) { return b >= '0' && b <= '9'; }); }

// An input-side trie of (written, spoken) pairs: shared prefixes on the input, each output
// spelled on epsilon-input arcs after its whole input. Weight per entry optional.
inline F table(const std::vector<std::pair<std::string, std::string>> &pairs, float w = 0) {
  F f;
  const int root = f.AddState();
  f.SetStart(root);
  const int fin = f.AddState();
  f.SetFinal(fin, W::One());
  std::map<std::pair<int, int>, int> child;
  for (const auto &[in, out] : pairs) {
    int s = root;
    for (unsigned char c : in) {
      auto it = child.find({s, c});
      if (it == child.end()) {
        const int t = f.AddState();
        f.AddArc(s, StdArc(c, 0, W::One(), t));
        it = child.emplace(std::make_pair(s, static_cast<int>(c)), t).first;
      }
      s = it->second;
    }
    if (out.empty()) { f.AddArc(s, StdArc(0, 0, W(w), fin)); continue; }
    for (size_t i = 0; i < out.size(); ++i) {
      const int t = i + 1 == out.size() ? fin : f.AddState();
      f.AddArc(s, StdArc(0, static_cast<unsigned char>(out[i]), W(i == 0 ? w : 0), t));
      s = t;
    }
  }
  return optimize(f);
}

// Tidy: remove epsilons where that keeps the machine small, sort arcs by input label.
inline F finish(F f) {
  fst::RmEpsilon(&f);
  fst::Connect(&f);
  fst::ArcSort(&f, fst::ILabelCompare<StdArc>());
  return f;
}
}  // namespace gen
