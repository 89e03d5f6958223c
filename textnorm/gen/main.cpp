// Writes the sixteen built-in grammars as OpenFST binary files "<lang>_<role>.fst" into
// the directory given as the only argument.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lang.hpp"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: textnorm-grammars OUTPUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const gen::Lang langs[] = {gen::english(), gen::german(),   gen::spanish(), gen::french(),
                             gen::hindi(),   gen::japanese(), gen::chinese()};
  for (const gen::Lang &L : langs) {
    gen::Grammars g = gen::build(L);
    const auto write = [&](const gen::F &f, const char *role) {
      const std::string path = dir + "/" + L.code + "_" + role + ".fst";
      if (!f.Write(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
      }
      std::printf("%s: %d states\n", path.c_str(), f.NumStates());
    };
    write(g.classify, "classify");
    write(g.verbalize, "verbalize");
    if (g.has_post) write(g.post, "postprocess");
  }
  return 0;
}
