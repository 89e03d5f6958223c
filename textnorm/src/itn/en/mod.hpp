// Spoken English to written form: number readers and the spoken-to-written classes.
#pragma once
#include "../../lib/text.hpp"

namespace textnorm::itn::en {
using i128 = __int128;

// Reads number words ("one hundred and five", "one two three"); nullopt when the words are
// not a number or the value leaves the signed 128-bit range.
std::optional<i128> parse_cardinal_words(std::string_view text);
// As above, but a run of digit words and groups ("twenty twenty", "five fifty") is read
// group by group.
std::optional<i128> parse_cardinal_words_grouped(std::string_view text);
// True when the words are one number said the usual way, group by group with falling scales
// ("two hundred and fifty four", "a thousand and one"); false for runs of digits or groups
// ("one two three", "nineteen eighty") and for anything else.
bool is_whole_number_words(std::string_view text);
// Whether a word of the text is "thousand", "million", "billion" or "trillion": a number said
// before one more scale word is then no count of that scale ("one billion two hundred
// million" is one number).
bool holds_scale_word(std::string_view lowered);
// 0..9 for "o", "oh", "zero", "one" ... "nine"; -1 otherwise.
int digit_word_value(std::string_view word);
std::optional<std::string> parse_year_words(std::string_view text);

// Decimal digits of a value that fits 64 bits.
std::optional<std::string> int_digits64(i128 v);

namespace whitelist { Answer parse(std::string_view); }
namespace symbols { Answer parse(std::string_view); }
namespace word { Answer parse(std::string_view); }
namespace time { Answer parse(std::string_view); }
namespace date { Answer parse(std::string_view); }
namespace money { Answer parse(std::string_view); }
namespace measure { Answer parse(std::string_view); }
namespace decimal { Answer parse(std::string_view); }
namespace telephone {
// A spoken number said alone (no pause, no scale word).
Answer parse(std::string_view);
// A spoken number as running text reads it out: groups with pauses between them ("five five
// five, one two three four"), a toll-free code said "eight hundred".
Answer read_out(std::string_view);
}
namespace electronic {
Answer parse(std::string_view);
Answer parse_whole(std::string_view);
}  // namespace electronic
namespace fraction { Answer parse(std::string_view); }
namespace address { Answer parse(std::string_view); }
namespace ordinal { Answer parse(std::string_view); }
namespace cardinal {
Answer parse(std::string_view);
Answer parse_grouped(std::string_view);
}
namespace spelled_codes { Answer parse(std::string_view); }
}  // namespace textnorm::itn::en
