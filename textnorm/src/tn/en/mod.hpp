// English number words and the written-to-spoken classes.
#pragma once
#include "../../lib/text.hpp"

namespace textnorm::tn::en {
using u128 = unsigned __int128;

std::string hundreds_to_words(uint32_t n);
std::string number_to_words(int64_t n);
std::string large_number_to_words(u128 n);
std::vector<std::string> digit_words(std::string_view text);
std::string spell_digits(std::string_view text);
std::string to_ordinal_words(std::string_view words);
std::string number_to_ordinal_words(int64_t n);
std::string remove_commas(std::string_view text);
// The digits of a number whose thousands are grouped by `mark` (one to three digits, then
// groups of three: "1,234", "12 345 678"); absent for anything else, digits alone too.
std::optional<std::string> grouped_digits(std::string_view text, char mark);
std::string year_to_words(uint32_t n);

namespace whitelist { Answer parse(std::string_view); }
namespace math {
Answer parse(std::string_view);
// Numbers and spaced operators with or without "=", the times sign, decimals: "3 * 4", "5 < 6".
Answer operations(std::string_view);
}  // namespace math
namespace roman { Answer parse(std::string_view); }
namespace money {
Answer parse(std::string_view);
// The class, then amounts as people also type them: "5$", "USD 5", "100 EUR", "$5/hour", "-$5".
Answer parse_as_typed(std::string_view);
}  // namespace money
namespace measure { Answer parse(std::string_view); }
namespace address { Answer parse(std::string_view); }
namespace date { Answer parse(std::string_view); }
namespace time { Answer parse(std::string_view); }
namespace fraction { Answer parse(std::string_view); }
namespace electronic { Answer parse(std::string_view); }
namespace ranges { Answer parse(std::string_view); }
namespace codes { Answer parse(std::string_view); }
namespace ordinal { Answer parse(std::string_view); }
namespace decimal { Answer parse(std::string_view); }
namespace cardinal { Answer parse(std::string_view); }
namespace grouped { Answer parse(std::string_view); }
namespace alphanumeric { Answer parse(std::string_view); }
namespace number_sign { Answer parse(std::string_view); }
namespace symbols { Answer parse(std::string_view); }
}  // namespace textnorm::tn::en
