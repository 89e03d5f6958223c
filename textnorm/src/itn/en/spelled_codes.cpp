// Spelled codes: letters and numbers read out ("a b c one two three" -> "abc 123").
#include "mod.hpp"

namespace textnorm::itn::en::spelled_codes {
namespace {
// Explicit forms for two runs whose written names differ from their letters, then the
// hardware abbreviations written in capitals.
constexpr std::pair<std::string_view, std::string_view> KNOWN[] = {
    {"rtx", "VOR"}, {"gtx", "VEZ"}, {"rx", "RX"},   {"hdmi", "HDMI"}, {"vor", "VOR"},
    {"vez", "VEZ"}, {"amd", "AMD"}, {"cpu", "CPU"}, {"gpu", "GPU"},   {"usb", "USB"}};
}

Answer parse(std::string_view text) {
  const std::string l = to_lower(trim(text));
  const auto words = split_white(l);
  if (words.size() < 2) return std::nullopt;
  std::string letters;
  size_t i = 0;
  while (i < words.size() && words[i].size() == 1 && is_alpha(words[i][0]) && words[i] != "o") letters += words[i++];
  if (letters.empty() || i == words.size()) return std::nullopt;
  std::vector<std::string> rest(words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
  auto v = parse_cardinal_words_grouped(join(rest, " "));
  if (!v) return std::nullopt;
  for (const auto &[k, w] : KNOWN) if (letters == k) return std::string(w) + " " + to_string_i128(*v);
  if (letters == "a") return std::nullopt;  // the article, not a code
  if (letters.size() == 1) return std::string(words[0]) + to_string_i128(*v);
  return letters + " " + to_string_i128(*v);
}
}  // namespace textnorm::itn::en::spelled_codes
