// Reads requests from stdin for the npm oracle test: "words N" prints the library's
// cardinal words of N; "number WORDS" prints what the spoken-number reader makes of WORDS;
// "lang L TEXT" prints what the grammar road of language L makes of TEXT; "rules TEXT"
// prints what the written-to-spoken rules make of TEXT.
#include <iostream>
#include <string>

#include <textnorm.h>

#include "../src/itn/en/mod.hpp"
#include "../src/tn/en/mod.hpp"

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto sp = line.find(' ');
    const std::string kind = line.substr(0, sp), arg = sp == std::string::npos ? "" : line.substr(sp + 1);
    if (kind == "words") {
      std::cout << textnorm::tn::en::number_to_words(std::stoll(arg)) << "\n";
    } else if (kind == "lang" || kind == "rules") {
      const auto sp2 = arg.find(' ');
      char *out = kind == "lang" ? textnorm_tn_normalize_lang(arg.substr(sp2 + 1).c_str(), arg.substr(0, sp2).c_str())
                                 : textnorm_tn_normalize(arg.c_str());
      std::cout << (out ? out : "(null)") << "\n";
      textnorm_free_string(out);
    } else {
      const auto v = textnorm::itn::en::parse_cardinal_words(arg);
      std::cout << (v ? textnorm::to_string_i128(*v) : std::string("absent")) << "\n";
    }
  }
  return 0;
}
