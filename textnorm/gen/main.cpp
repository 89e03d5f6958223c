// Writes the sixteen built-in grammars as OpenFST binary files "<lang>_<role>.fst" into
// the directory given as the only argument.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lang.hpp"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: textnorm-grammars OUTPUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const gen::Lang langs[] = {gen::english(), gen::german(),   gen::spanish(), gen::french(),
                             gen::hindi(),   gen::japanese(), gen::chinese()};
  // Each language is built in a process of its own, all at once; the run fails when one does.
  std::vector<pid_t> children;
  for (const gen::Lang &L : langs) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      return 1;
    }
    if (pid > 0) {
      children.push_back(pid);
      continue;
    }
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
    std::fflush(stdout);
    std::_Exit(0);
  }
  int failed = 0;
  for (const pid_t pid : children) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  return failed ? 1 : 0;
}
