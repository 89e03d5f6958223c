// A minimal check harness: no framework, one executable per area, named groups.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace check {
inline int failures = 0;
inline std::map<std::string, std::function<void()>> &groups() {
  static std::map<std::string, std::function<void()>> g;
  return g;
}
struct Register {
  Register(const char *name, std::function<void()> f) { groups()[name] = std::move(f); }
};
inline std::string show(const std::optional<std::string> &s) { return s ? "\"" + *s + "\"" : "(absent)"; }
inline std::string show(const std::string &s) { return "\"" + s + "\""; }
inline std::string show(const char *s) { return s ? "\"" + std::string(s) + "\"" : "(null)"; }
template <typename T> std::string show(const T &v) { return std::to_string(v); }

inline int run(int argc, char **argv) {
  int ran = 0;
  for (auto &[name, f] : groups()) {
    if (argc > 1 && name != argv[1]) continue;
    f();
    ++ran;
  }
  if (ran == 0) { std::fprintf(stderr, "no such group\n"); return 2; }
  if (failures) std::fprintf(stderr, "%d check(s) failed\n", failures);
  return failures ? 1 : 0;
}
}  // namespace check

#define TEST_GROUP(name) \
  static void group_##name(); \
  static check::Register reg_##name(#name, group_##name); \
  static void group_##name()

#define CHECK_EQ(actual, expected)                                                                  \
  do {                                                                                              \
    const auto a_ = (actual);                                                                       \
    const auto e_ = (expected);                                                                     \
    if (!(a_ == e_)) {                                                                              \
      ++check::failures;                                                                            \
      std::fprintf(stderr, "%s:%d: %s\n  got      %s\n  expected %s\n", __FILE__, __LINE__, #actual, \
                   check::show(a_).c_str(), check::show(e_).c_str());                               \
    }                                                                                               \
  } while (0)
#define CHECK(cond)                                                              \
  do {                                                                           \
    if (!(cond)) {                                                               \
      ++check::failures;                                                         \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
    }                                                                            \
  } while (0)
