// The English rule roads: number words, the TN and ITN classes, both normalizers, custom
// rules and the ITN whitelist.
#include "../src/custom_rules/custom_rules.hpp"
#include "../src/itn/en/mod.hpp"
#include "../src/lib/normalize.hpp"
#include "../src/tn/en/mod.hpp"
#include "check.hpp"

using namespace textnorm;
using Opt = std::optional<std::string>;
static const Opt NONE;

TEST_GROUP(number_words) {
  using namespace tn::en;
  CHECK_EQ(number_to_words(0), std::string("zero"));
  CHECK_EQ(number_to_words(42), std::string("forty two"));
  CHECK_EQ(number_to_words(2000005), std::string("two million five"));
  CHECK_EQ(number_to_words(-1000), std::string("minus one thousand"));
  CHECK_EQ(number_to_words(INT64_MAX),
           std::string("nine quintillion two hundred twenty three quadrillion three hundred seventy two trillion "
                       "thirty six billion eight hundred fifty four million seven hundred seventy five thousand "
                       "eight hundred seven"));
  CHECK_EQ(number_to_words(INT64_MIN).substr(0, 6), std::string("minus "));
  CHECK(number_to_words(INT64_MIN).ends_with(" eight"));
  CHECK_EQ(large_number_to_words(105), std::string("one hundred and five"));
  CHECK_EQ(large_number_to_words(123123),
           std::string("one hundred twenty three thousand one hundred and twenty three"));
  CHECK_EQ(large_number_to_words(static_cast<u128>(1500) * 1000000000000000000ULL),
           std::string("fifteen hundred quintillion"));
  // Quintillion groups of 2000 and more are read as numbers themselves, never indexed out
  // of the units table: a 39-digit value (the largest 128-bit one) reads in full.
  const auto big = parse_u128("340282366920938463463374607431768211455");
  CHECK(big.has_value());
  // 340282366920938463463 quintillion, then 374607431768211455: every digit group named once.
  CHECK_EQ(large_number_to_words(*big),
           std::string("three hundred forty quintillion two hundred eighty two quadrillion three hundred sixty six "
                       "trillion nine hundred twenty billion nine hundred thirty eight million four hundred sixty "
                       "three thousand four hundred sixty three quintillion three hundred seventy four quadrillion "
                       "six hundred seven trillion four hundred thirty one billion seven hundred sixty eight million "
                       "two hundred eleven thousand four hundred and fifty five"));
  // Groups just below and at 2000 quintillion: read by the hundreds table, then as a number.
  CHECK_EQ(large_number_to_words(static_cast<u128>(1999) * 1000000000000000000ULL + 1),
           std::string("nineteen hundred ninety nine quintillion one"));
  CHECK_EQ(large_number_to_words(static_cast<u128>(2000) * 1000000000000000000ULL),
           std::string("two thousand quintillion"));
  CHECK_EQ(hundreds_to_words(0), std::string(""));
  CHECK_EQ(hundreds_to_words(1500), std::string("fifteen hundred"));
  CHECK_EQ(spell_digits("1-800"), std::string("one eight zero zero"));
  CHECK_EQ(to_ordinal_words("twenty one"), std::string("twenty first"));
  CHECK_EQ(to_ordinal_words("one quadrillion"), std::string("one quadrillionth"));
  CHECK_EQ(to_ordinal_words("minus three"), std::string("minus third"));
  CHECK_EQ(to_ordinal_words(""), std::string(""));
  CHECK_EQ(year_to_words(1905), std::string("nineteen oh five"));
  CHECK_EQ(year_to_words(2005), std::string("two thousand five"));
  CHECK_EQ(year_to_words(2100), std::string("twenty one hundred"));
  CHECK_EQ(year_to_words(12345), std::string("one hundred twenty three forty five"));
}

TEST_GROUP(tn_classes) {
  struct Row { const char *in; Opt out; };
  const Row rows[] = {
      {"1st", "first"}, {"111th", "one hundred eleventh"}, {"1th", "one th"}, {"102th", "one zero two th"},
      {"1ST", NONE}, {"-1st", NONE}, {"3.14", "three point one four"}, {".5", "point five"},
      {"-.5", "minus point five"}, {"1.5 million", "one point five million"}, {"5billion", "five billion"},
      {"2.5 M", "two point five M"}, {"-3 K", "minus three K"}, {"10K", NONE}, {"1.2.3", NONE},
      {"42", "forty two"}, {"1000", "one thousand"}, {"10000", "one zero zero zero zero"}, {"10,000", "ten thousand"},
      {"12345", "one two three four five"}, {"-12345", "minus twelve thousand three hundred and forty five"},
      {"0123", "zero one two three"}, {"999,999,999", "nine hundred ninety nine million nine hundred ninety nine thousand nine hundred and ninety nine"},
      {"1000000000", "one zero zero zero zero zero zero zero zero zero"}, {"00", "zero zero"},
      {"-007", "minus seven"}, {"5,", "five"}, {"+5", NONE}, {"1 000", NONE},
      // 40 digits do not fit 128 bits: refused, not wrapped.
      {"1,234,567,890,123,456,789,012,345,678,901,234,567,890", NONE},
  };
  for (const Row &r : rows) {
    Opt got = tn::en::ordinal::parse(r.in);
    if (!got) got = tn::en::decimal::parse(r.in);
    if (!got) got = tn::en::cardinal::parse(r.in);
    CHECK_EQ(got, r.out);
  }
  // Every 128-bit value reads; 39 digits are the most that fit.
  CHECK(tn::en::cardinal::parse("-340,282,366,920,938,463,463,374,607,431,768,211,455").has_value());
  CHECK_EQ(tn::en::cardinal::parse("340,282,366,920,938,463,463,374,607,431,768,211,456"), NONE);
}

TEST_GROUP(tn_normalize) {
  struct Row { const char *in, *out; };
  const Row rows[] = {
      {"  $12.50  ", "twelve dollars fifty cents"}, {"$1", "one dollar"}, {"$0.50", "fifty cents"},
      {"\u00A31.01", "one pound one penny"}, {"$1.005", "one point zero zero five dollars"},
      {"$5M", "five million dollars"}, {"$20/hr", "twenty dollars per hour"}, {"$123", "one hundred and twenty three dollars"}, {"$5.", "five dollars"},
      {"10:30", "ten thirty"}, {"10:05", "ten oh five"}, {"10:00", "ten o'clock"}, {"10am", "ten AM"},
      {"3pm EST", "three PM EST"}, {"7:45:30", "seven hours forty five minutes and thirty seconds"},
      // The longest time there is, with wide spaces between its parts.
      {"12:30:45\u3000p.m.\u3000u.t.c", "twelve hours thirty minutes and forty five seconds PM UTC"},
      {"12 : 30 p.m.  utc", "twelve thirty PM UTC"},
      {"24:00", "24:00"}, {"January 5, 2020", "january fifth, twenty twenty"},
      {"5 January 2020", "the fifth of january twenty twenty"}, {"13.05.2020", "the thirteenth of may twenty twenty"},
      {"01/05/2020", "january fifth twenty twenty"}, {"'80s", "eighties"}, {"3Q2021", "the third quarter of twenty twenty one"},
      {"500 BC", "five hundred BC"}, {"5 kg", "five kilograms"}, {"1 kg", "one kilogram"}, {"5g", "5g"},
      {"100\u00B0C", "one hundred degrees Celsius"}, {"60 km/h", "sixty kilometers per hour"},
      {"5 GB/s", "five gigabytes per second"}, {"10x20 m2", "ten by twenty square meters"},
      {"3/4", "three quarters"}, {"Dr.", "doctor"}, {"Henry VIII", "Henry eighth"},
      {"2+2=4", "two plus two equals four"}, {"192.168.0.1", "one nine two dot one six eight dot zero dot one"},
      {"hello", "hello"}, {"", ""}, {" \t\u00A0", ""}, {"line\none", "line\none"},
      // Line breaks inside a text no class reads are kept, whatever its words.
      {"Hello\nWorld", "Hello\nWorld"}, {" Meet me\r\nat 5pm ", "Meet me\r\nat 5pm"}, {"A\u2028B", "A\u2028B"},
      // Ranges, sums and products read each side with the class it belongs to.
      {"1980-1986", "nineteen eighty to nineteen eighty six"}, {"1990-95", "nineteen ninety to ninety five"},
      {"2+3", "two plus three"}, {"2 + 3", "two plus three"}, {"2x8", "two x eight"},
      {"1920x1080", "one thousand nine hundred and twenty x one thousand eighty"},
      {"2-5lb", "two to five pounds"}, {"5-10 kg", "five to ten kilograms"}, {"$5-$10", "five dollars to ten dollars"},
      {"1980s-1990s", "nineteen eighties to nineteen nineties"}, {"mid-1990s", "mid nineteen nineties"},
      {"3:00-4:00", "three o'clock to four o'clock"}, {"10-20", "ten - twenty"}, {"+5", "+5"},
      {"mid-air", "mid-air"}, {"a-b", "a-b"},
      // Units written in capitals.
      {"12KG", "twelve kilograms"}, {"1KG", "one kilogram"}, {"5 LBS", "five pounds"}, {"2-5LB", "two to five pounds"},
      {"5MB", "five megabytes"},
  };
  for (const Row &r : rows) CHECK_EQ(tn_normalize(r.in), std::string(r.out));
}

// Two quantities joined by a sign, each side read by its own class.
TEST_GROUP(tn_ranges) {
  struct Row { const char *in; Opt out; };
  const Row rows[] = {
      {"2+3", "two plus three"}, {"2 + 3", "two plus three"}, {"+5", NONE},
      {"1920x1080", "one thousand nine hundred and twenty x one thousand eighty"}, {"3 x 4", "three x four"},
      {"0x1F", NONE}, {"10-20", "ten - twenty"}, {"5-10 kg", "five to ten kilograms"},
      {"$5-$10", "five dollars to ten dollars"}, {"1990-1995", "nineteen ninety to nineteen ninety five"},
      {"1990-95", "nineteen ninety to ninety five"}, {"1980s-1990s", "nineteen eighties to nineteen nineties"},
      {"'80s-'90s", "eighties to nineties"}, {"9am-5pm", "nine AM to five PM"},
      {"mid-1990s", "mid nineteen nineties"}, {"mid-air", NONE}, {"a-b", NONE}, {"5-", NONE}, {"-5", NONE},
  };
  for (const Row &r : rows) CHECK_EQ(tn::en::ranges::parse(r.in), r.out);
}

// An amount after one of six symbols: units and cents, a decimal amount past two cent digits,
// a magnitude, a rate of seven abbreviations; nothing else is the class's.
TEST_GROUP(tn_money) {
  struct Row { const char *in; Opt out; };
  const Row rows[] = {
      {"$5", "five dollars"}, {"$1", "one dollar"}, {"$0", "zero dollars"}, {"\u20AC1", "one euro"},
      {"US$5", "five us dollars"}, {"$1,050", "one thousand and fifty dollars"}, {"$2,005", "two thousand and five dollars"},
      {"$1,000,001", "one million and one dollars"},
      {"$123,456", "one hundred twenty three thousand four hundred and fifty six dollars"},
      {"$1.25", "one dollar twenty five cents"}, {"$1.5", "one dollar fifty cents"}, {"$1.500", "one dollar fifty cents"},
      {"$1,000.01", "one thousand dollars one cent"}, {"$0.01", "one cent"}, {"$.5", "fifty cents"},
      {"$5.", "five dollars"}, {"$0.00", "zero dollars"}, {"\u00A31.01", "one pound one penny"},
      {"\u00A30.50", "fifty pence"}, {"\u00A50.5", "fifty sen"}, {"\u20A95000", "five thousand won"},
      {"$1.005", "one point zero zero five dollars"}, {"$1.1250", "one point one two five zero dollars"},
      {"$5M", "five million dollars"}, {"$5 m", "five million dollars"}, {"$5 million", "five million dollars"},
      {"$5 K", "five thousand dollars"}, {"$1t", "one trillion dollars"}, {"$1.5 billion", "one point five billion dollars"},
      {"$20/hr", "twenty dollars per hour"}, {"$5 / mo", "five dollars per month"},
      {"$1.5M/yr", "one point five million dollars per year"}, {"$ 5", "five dollars"},
      {"$9,223,372,036,854,775,807", "nine quintillion two hundred twenty three quadrillion three hundred seventy two "
       "trillion thirty six billion eight hundred fifty four million seven hundred seventy five thousand eight hundred "
       "and seven dollars"},
      {"$9,223,372,036,854,775,808", NONE}, {"$5 Million", NONE}, {"$5/hour", NONE}, {"$20/HR", NONE},
      {"5$", NONE}, {"USD 5", NONE}, {"100 EUR", NONE}, {"Rs 50", NONE}, {"$", NONE}, {"$abc", NONE},
      {"$1,234.5M", NONE}, {"-$5", NONE},
  };
  for (const Row &r : rows) CHECK_EQ(tn::en::money::parse(r.in), r.out);
  // As people also type amounts: read by the chains after the class.
  const Row typed[] = {
      {"$5", "five dollars"}, {"5$", "five dollars"}, {"20\u20AC", "twenty euros"}, {"USD 5", "five us dollars"},
      {"100 EUR", "one hundred euros"}, {"$5/hour", "five dollars per hour"}, {"$20/HR", "twenty dollars per hour"},
      {"-$5", "minus five dollars"}, {"50\u00A2", "fifty cents"}, {"Rs 50", "fifty rupees"},
      {"5$5", NONE}, {"USD", NONE}, {"$5/parsec", NONE},
  };
  for (const Row &r : typed) CHECK_EQ(tn::en::money::parse_as_typed(r.in), r.out);
  CHECK_EQ(tn_normalize("5$"), std::string("five dollars"));
  CHECK_EQ(tn_normalize_sentence("It was 5$ an hour.", 16), std::string("It was five dollars an hour."));
}

// A symbol token is read piece by piece: letter runs as written, digit runs digit by digit,
// each symbol by its name.
TEST_GROUP(tn_symbols) {
  struct Row { const char *in; Opt out; };
  const Row rows[] = {
      {"R&D", "R and D"}, {"AT&T", "AT and T"}, {"A++", "A plus plus"}, {"a_b", "a underscore b"},
      {"x^2", "x circumflex two"}, {"a@b", "a at b"}, {"$", "dollar"}, {"\u2122", "trademark"},
      {"\u00A92024", "copyright two zero two four"}, {"\u20AC5", "euro five"}, {"50%", "five zero percent"},
      {"#tag", "hash tag"}, {"a=b", "a equal sign b"}, {"5\u00B0", "five degree"}, {"5\u00BA", "five degree"},
      {"X\u00AE", "X registered trademark"}, {"~a", "tilde a"}, {"a|b", "a vertical bar b"},
      {"\u00A75", "section five"}, {"\u00A3", "pound"}, {"\u00A5", "yen"}, {"\u20A9", "won"}, {"*", "asterisk"},
      {"a/b", "a slash b"}, {"  R&D\t", "R and D"},
      {"abc123", "abc one two three"}, {"x2", "x two"}, {"ABC123", NONE}, {"MP3", NONE}, {"A1", NONE},
      {"and/or", NONE}, {"AND/Or", NONE}, {"and/or/not", "and slash or slash not"},
      {"hello", NONE}, {"123", NONE}, {"a b", NONE}, {"a\u00A0&b", NONE}, {"5-6", NONE}, {"caf\u00E9", NONE},
      {"a.b", NONE}, {"", NONE}, {"  ", NONE}, {"\u00B1", NONE}, {"a&b!", NONE},
  };
  for (const Row &r : rows) CHECK_EQ(tn::en::symbols::parse(r.in), r.out);
}

// Simple and mixed fractions: the slash closed up, a sign on either number, "over one" for a
// whole, an ordinal ending on the denominator dropped.
TEST_GROUP(tn_fraction) {
  struct Row { const char *in; Opt out; };
  const Row rows[] = {
      {"1/2", "one half"}, {"1 / 2", "one half"}, {"1 1/2", "one and a half"}, {"1 1 / 2", "one and a half"},
      {"1 2/2", "one and two halves"}, {"-1 1/2", "minus one and a half"}, {"+2 3/4", "two and three quarters"},
      {"2/3", "two thirds"}, {"1/4", "one quarter"}, {"5/1", "five over one"}, {"1/1", "one over one"},
      {"0/5", "zero fifths"}, {"1/2nd", "one half"}, {"1/4TH", "one quarter"}, {"7/12", "seven twelfths"},
      {"1/2 cup", NONE}, {"1/2/3", NONE}, {"a/b", NONE}, {"1/", NONE}, {"/2", NONE}, {"nd/2", NONE},
      {"1/nd", NONE}, {"- 1/2", NONE},
  };
  for (const Row &r : rows) CHECK_EQ(tn::en::fraction::parse(r.in), r.out);
  // Through the chain: a spaced slash between a smaller and a larger number is a fraction,
  // otherwise a division.
  CHECK_EQ(tn_normalize("1 / 2"), std::string("one half"));
  CHECK_EQ(tn_normalize("10 / 2"), std::string("ten divided by two"));
}

// A number and its unit: the unit singular for one (with a sign too), a one-letter unit only
// after a blank, a decimal before a hyphen and any word.
TEST_GROUP(tn_measure) {
  struct Row { const char *in; Opt out; };
  const Row rows[] = {
      {"2.5-inch", "two point five-inch"}, {"2.5-Inch", "two point five Inch"}, {"1.5X", "one point five x"},
      {"10x20 m2", "ten by twenty square meters"}, {"3x4 km\u00B2", "three by four square kilometers"},
      {"5 kg", "five kilograms"}, {"5kg", "five kilograms"}, {"1 kg", "one kilogram"}, {"5 g", "five grams"},
      {"5g", NONE}, {"-3 kg", "minus three kilograms"}, {"2.5 kg", "two point five kilograms"},
      {".5 kg", "zero point five kilograms"}, {"1,500 m", "one thousand five hundred meters"},
      {"5 million km", "five million kilometers"}, {"5 sq ft", "five square feet"}, {"1 sq ft", "one square foot"},
      {"100\u00B0C", "one hundred degrees Celsius"}, {"100 C", "one hundred degrees Celsius"}, {"50%", "fifty percent"},
      {"5 psi", "five p s i"}, {"1990 s", NONE}, {"2000 s", NONE}, {"1995 s", "one thousand nine hundred and ninety five seconds"},
      {"10 s", "ten seconds"}, {"60 km/h", "sixty kilometers per hour"}, {"5 GB/s", "five gigabytes per second"},
      {"3 kg/m\u00B3", "three kilograms per cubic meter"}, {"60/min", "sixty per minute"}, {"  5 kg \t", "five kilograms"},
      {"km", NONE}, {"5 m", "five meters"}, {"5 s", "five seconds"}, {"5 h", "five hours"}, {"5 L", "five liters"},
      {"5m", NONE}, {"5s", NONE}, {"5h", NONE}, {"5L", NONE}, {"1.5L", NONE}, {"5 kHz", "five kilohertz"},
      {"5 lbs", "five pounds"}, {"5 \u00B0F", "five degrees Fahrenheit"}, {"-1 kg", "minus one kilogram"},
      {"- 5 kg", "minus five kilograms"}, {"+5 kg", NONE}, {"1.2.3 kg", NONE}, {"5a kg", NONE}, {"5 GB/S", NONE},
  };
  for (const Row &r : rows) CHECK_EQ(tn::en::measure::parse(r.in), r.out);
}

// Clock times as written: a colon or, with a half of the day, a point; a one-digit minute is
// that minute.
TEST_GROUP(tn_time) {
  struct Row { const char *in; Opt out; };
  const Row rows[] = {
      {"10:30", "ten thirty"}, {"10:05", "ten oh five"}, {"1:2", "one oh two"}, {"23:59", "twenty three fifty nine"},
      {"10 : 30", "ten thirty"}, {"10:00", "ten o'clock"}, {"12:00", "twelve o'clock"}, {"0:00", "zero o'clock"},
      {"00:00", "zero o'clock"}, {"0:30", "zero thirty"}, {"00:05", "zero oh five"}, {"10:00 am", "ten AM"},
      {"12:00 PM", "twelve PM"}, {"13:00 pm", "thirteen PM"}, {"10am", "ten AM"}, {"10 AM", "ten AM"},
      {"10 a.m.", "ten AM"}, {"3 P.M.", "three PM"}, {"3 p.m", "three PM"}, {"6:45am", "six forty five AM"},
      {"6:45 a.m", "six forty five AM"}, {"6:45 A.M.", "six forty five AM"}, {"12 am", "twelve AM"},
      {"10.30pm", "ten thirty PM"}, {"7.5 pm", "seven oh five PM"}, {"8.15 a.m.", "eight fifteen AM"},
      {"3pm EST", "three PM EST"}, {"3 pm est", "three PM EST"}, {"5:30 p.m. EST", "five thirty PM EST"},
      {"10:30 E.S.T", "ten thirty EST"}, {"10:30utc", "ten thirty UTC"}, {"12:00 PST", "twelve o'clock PST"},
      {"9:05 gmt", "nine oh five GMT"}, {"7:45:30", "seven hours forty five minutes and thirty seconds"},
      {"1:01:01", "one hour one minute and one second"}, {"1:00:00", "one hour zero minutes and zero seconds"},
      {"10:30:15 pm", "ten hours thirty minutes and fifteen seconds PM"},
      {"24:00", NONE}, {"24:00:00", NONE}, {"10:60", NONE}, {"10:", NONE}, {":30", NONE}, {"1:2:3:4", NONE},
      {"10", NONE}, {"7.30", NONE}, {"10 est", NONE}, {"am", NONE}, {"noon", NONE}, {"10:30 e.s.t.", NONE},
      {"10:30 best", NONE},
  };
  for (const Row &r : rows) CHECK_EQ(tn::en::time::parse(r.in), r.out);
}

// The fixed written forms, and dotted initials of capitals as the bare letters.
TEST_GROUP(tn_whitelist) {
  struct Row { const char *in; Opt out; };
  const Row rows[] = {
      {"Dr.", "doctor"}, {"e.g.", "for example"}, {"401(k)", "four oh one k"}, {"tv", "TV"}, {" Ltd. ", "limited"},
      {"dr.", NONE}, {"U.S.A.", "USA"}, {"U.S.A", "USA"}, {"U. S.", "US"}, {"E.G.", "EG"}, {"A.", NONE},
      {"Ph.D.", NONE}, {"u.s.", NONE}, {"USA", NONE}, {"U.S.A.F.", "USAF"}, {"U..S", "US"}, {"AB.", NONE},
  };
  for (const Row &r : rows) CHECK_EQ(tn::en::whitelist::parse(r.in), r.out);
}

// Addresses as a voice reads them: lower-case words are said as words, upper-case ones
// spelled (schemes, brands, country labels, listed file extensions, a mail domain's unlisted
// last label); digits one by one; query marks not read.
TEST_GROUP(tn_electronic) {
  struct Row { const char *in; Opt out; };
  const Row rows[] = {
      {"https://www.example.com/index.html", "HTTPS colon slash slash WWW dot example dot com slash index dot HTML"},
      {"www.example.net/a/b.json", "WWW dot example dot net slash a slash b dot JSON"},
      {"HTTP://EXAMPLE.COM", "HTTP colon slash slash example dot com"},
      {"WWW.EXAMPLE.COM", "WWW dot example dot com"}, {"example.com", "example dot com"},
      {"example.co.uk", "example dot co dot UK"}, {"example.US", "example dot US"},
      {"ftp.example.com", "FTP dot example dot com"}, {"www.example.xyz", "WWW dot example dot xyz"},
      {"ftp://files.example.org/pub/file_v2.zip",
       "FTP colon slash slash files dot example dot org slash pub slash file underscore v two dot zip"},
      {"file:///tmp/a.txt", "file colon slash slash slash tmp slash a dot txt"},
      {"https://example.com/search?q=test&lang=en",
       "HTTPS colon slash slash example dot com slash search q test ampersand lang en"},
      {"https://example.com/zaru-toolkit", "HTTPS colon slash slash example dot com slash ZARU dash toolkit"},
      {"https://example.com/rezadedud", "HTTPS colon slash slash example dot com slash REZADE DUD"},
      {"www.example.com/drivesim", "WWW dot example dot com slash drive sim"},
      {"https://example.org/programs", "HTTPS colon slash slash example dot org slash programs"},
      {"rezade.example.com", "rezade dot example dot com"},
      {"www.rezade.example.com", "WWW dot REZADE dot example dot com"},
      {"john.doe@example.com", "john dot doe at example dot com"},
      {"user@mail.example.de", "user at mail dot example dot DE"},
      {"earlyaccess@example.com", "early access at example dot com"}, {"name@site.xyz", "name at site dot XYZ"},
      {"joe@host", "joe at host"}, {"@example.com", NONE}, {"user@", NONE}, {"a@b@example.com", NONE},
      {"192.168.0.1", "one nine two dot one six eight dot zero dot one"},
      {"999.999.999.999", "nine nine nine dot nine nine nine dot nine nine nine dot nine nine nine"},
      {"1.2.3", NONE}, {"web2.example.com", "web two dot example dot com"}, {"my-site.xyz", "my dash site dot xyz"},
      {"photo.jpg", "photo dot jpeg"}, {"index.html", "index dot html"},
      {"www.example.com/~user", "WWW dot example dot com slash tilde user"},
      {"example.com/a+b", "example dot com slash a plus b"}, {"km/h", "km slash h"}, {"TCP/IP", "tcp slash ip"},
      {"and/or", NONE}, {"And/Or", NONE}, {"3.14", NONE}, {"ver1.2.3", NONE}, {"hello", NONE},
      {"example .com", NONE}, {"", NONE},
  };
  for (const Row &r : rows) CHECK_EQ(tn::en::electronic::parse(r.in), r.out);
}

// Equations: every operator said, numbers and letter names between them.
TEST_GROUP(tn_math) {
  struct Row { const char *in; Opt out; };
  const Row rows[] = {
      {"2+2=4", "two plus two equals four"}, {"x = 5", "x equals five"}, {"a*b=c", "a times b equals c"},
      {"10 / 2 = 5", "ten divided by two equals five"}, {"3-1=2", "three minus one equals two"},
      {"x=-5", "x equals minus five"}, {"X == Y", "X equals equals Y"}, {"=", "equals"},
      {"1.5 = x", NONE}, {"E=mc2", NONE}, {"12345678901234567890123 = x", NONE}, {"x = caf\u00E9", NONE},
      {"2 + 2", NONE}, {"3 * 4", NONE}, {"5 < 6 = x", NONE}, {"7\u00D78=56", NONE},
  };
  for (const Row &r : rows) CHECK_EQ(tn::en::math::parse(r.in), r.out);
  // Without "=", spaced operators, the times sign and decimals are read after the class.
  const Row operations[] = {
      {"2 + 2", "two plus two"}, {"3 * 4", "three times four"}, {"7\u00D78", "seven times eight"},
      {"5 < 6", "five is less than six"}, {"1.5 + 2 = 3.5", "one point five plus two equals three point five"},
      {"10 / 2", "ten divided by two"}, {"1 / 2", NONE}, {"2+2", NONE}, {"a + b", NONE},
  };
  for (const Row &r : operations) CHECK_EQ(tn::en::math::operations(r.in), r.out);
}

// Dates: a comma after the month goes before the year; the era is BC or AD.
TEST_GROUP(tn_date) {
  struct Row { const char *in; Opt out; };
  const Row rows[] = {
      {"January, 5 2020", "january fifth, twenty twenty"}, {"January 5, 2020", "january fifth, twenty twenty"},
      {"January 5 2020", "january fifth twenty twenty"}, {"500 BC", "five hundred BC"}, {"500 BCE", NONE},
  };
  for (const Row &r : rows) CHECK_EQ(tn::en::date::parse(r.in), r.out);
}

// Hyphenated letter-and-digit codes group by group; phone numbers digit by digit with a pause
// between the groups.
TEST_GROUP(tn_codes) {
  struct Row { const char *in; Opt out; };
  const Row rows[] = {
      {"ABC-123-XYZ", "ABC one hundred twenty three, XYZ"}, {"1-A-2", "one, A two"},
      {"SKU-0042-X", "SKU forty two, X"}, {"AB-CD-EF", NONE}, {"abc-123-def", NONE}, {"ABC-123", NONE},
      {"A--1", NONE}, {"ABC-99999999999999999999-X", NONE},
      {"555-123-4567", "five five five, one two three, four five six seven"},
      {"(555) 123-4567", "five five five, one two three, four five six seven"},
      {"555.123.4567", "five five five, one two three, four five six seven"},
      {"+1-800-555-1234", "plus one, eight zero zero, five five five, one two three four"},
      {"1-800-555-1234", "one, eight zero zero, five five five, one two three four"},
      {"+44 20 7946 0958", "plus four four, two zero, seven nine four six, zero nine five eight"},
      {"123-4567", "one two three, four five six seven"}, {"12-345", NONE}, {"5551234567", NONE},
      {"555-123-4567 ext", NONE}, {"1-800-FLOWERS", "one, eight hundred, FLOWERS"},
  };
  for (const Row &r : rows) CHECK_EQ(tn::en::codes::parse(r.in), r.out);
}

// A numeral after a word that numbers a part is its cardinal; after a monarch's name, of two
// letters or more, its ordinal.
TEST_GROUP(tn_roman) {
  struct Row { const char *in; Opt out; };
  const Row rows[] = {
      {"Chapter IV", "Chapter four"}, {"chapter iv", "chapter four"}, {"SECTION X", "SECTION ten"},
      {"Part V", "Part five"}, {"Paragraph MCMXCIV", "Paragraph one thousand nine hundred ninety four"},
      {"Henry VIII", "Henry eighth"}, {"Louis xiv", "Louis fourteenth"}, {"Elizabeth II", "Elizabeth second"},
      {"John Smith III", "John Smith third"}, {"Henry V", NONE}, {"McDonald IV", NONE}, {"Article 5", NONE},
      {"IV", NONE},
  };
  for (const Row &r : rows) CHECK_EQ(tn::en::roman::parse(r.in), r.out);
}

// A street address: the house number in pairs with a zero said "zero", the street words in
// their case, the type and direction in full, and after a comma the place.
TEST_GROUP(tn_address) {
  struct Row { const char *in; Opt out; };
  const Row rows[] = {
      {"123 Main St", "one twenty three Main Street"}, {"123 main st", "one twenty three main Street"},
      {"123 N Main St, Springfield, IL 62704",
       "one twenty three North Main Street, Springfield, Illinois six two seven zero four"},
      {"350 5th Ave, New York, NY 10118", "three fifty fifth Avenue, New York, New York one zero one one eight"},
      {"1905 W 42nd St", "nineteen zero five West forty second Street"}, {"2005 Oak Blvd", "two thousand five Oak Boulevard"},
      {"1200 Elm Dr", "twelve hundred Elm Drive"}, {"0 Elm Ct", "zero Elm Court"},
      {"12345 Lake Rd", "one hundred twenty three forty five Lake Road"},
      {"123 Main St,Springfield", "one twenty three Main Street, Springfield"},
      {"123 Main St, Portland, OR 97201-1234", "one twenty three Main Street, Portland, Oregon 97201-1234"},
      {"123 Main St, Apt 4", "one twenty three Main Street, Apt 4"},
      // A direction in small letters is a word of the street's name.
      {"123 n Main St", "one twenty three n Main Street"},
      // Words after the comma that no place holds are left to the sentence.
      {"123 Main St, then 5 kg", NONE}, {"123 Main St Apt 4", NONE}, {"123 Main, St", NONE}, {"12 N", NONE},
      {"4294967296 Main St", NONE}, {"12a Main St", NONE}, {"", NONE},
  };
  for (const Row &r : rows) CHECK_EQ(tn::en::address::parse(r.in), r.out);
}

// The decimal class keeps a magnitude word after its number; the word class joins single
// letters to a number word and parts a number from the mark after it; symbol names match whole.
TEST_GROUP(itn_classes) {
  const std::pair<const char *, Opt> decimals[] = {
      {"three point one four one five nine", Opt("3.14159")}, {"one hundred twenty point five", Opt("120.5")},
      {"minus two point five", Opt("-2.5")}, {"point five", Opt(".5")}, {"minus point five", Opt("-.5")},
      {"negative one point oh one", Opt("-1.01")}, {"one point", NONE}, {"one point five point six", NONE},
      {"five", NONE}, {"five million", Opt("5 million")}, {"one point five million", Opt("1.5 million")},
      {"ten thousand", Opt("10 thousand")}, {"Five Million", Opt("5 Million")}, {"one hundred Thousand", Opt("100 Thousand")},
      {"thousand", NONE}, {"one point oh five", Opt("1.05")}, {"zero point zero zero one", Opt("0.001")}};
  for (const auto &[in, out] : decimals) CHECK_EQ(itn::en::decimal::parse(in), out);
  const std::pair<const char *, Opt> words[] = {
      {"B twelve", Opt("B12")}, {"b Twelve", Opt("b12")}, {"x y z nine", Opt("xyz9")}, {"a b twenty", Opt("ab20")},
      {"bb twelve", NONE}, {"B twelve!", NONE}, {"forty two?", Opt("42 ?")}, {"twenty five!", Opt("25 !")},
      {"minus three.", Opt("-3 .")}, {"zero!", Opt("zero !")}, {"five)", Opt("5 )")}, {"!", NONE}, {"five", NONE},
      {"five\u00BF", NONE}};
  for (const auto &[in, out] : words) CHECK_EQ(itn::en::word::parse(in), out);
  const std::pair<const char *, Opt> names[] = {
      {"Question Mark", Opt("?")}, {" comma ", Opt(",")}, {"open paren", NONE}, {"question  mark", NONE},
      {"hyphen", Opt("-")}, {"dash", Opt("-")}, {"slash", Opt("/")}, {"forward slash", Opt("/")}, {"ellipsis", Opt("...")}};
  for (const auto &[in, out] : names) CHECK_EQ(itn::en::symbols::parse(in), out);
  const std::pair<const char *, Opt> measures[] = {
      {"five kilometers", Opt("5 km")}, {"one kilometer", Opt("1 km")}, {"five Kilometers", Opt("5 km")},
      {"five kilo watt hours", Opt("5 kWh")}, {"five mega watt hours", Opt("5 MWh")}, {"fifty percent", Opt("50 %")},
      {"twenty degrees celsius", Opt("20 \u00B0C")}, {"minus ten degrees fahrenheit", Opt("-10 \u00B0F")},
      {"three point five kilograms", Opt("3.5 kg")}, {"point five liters", Opt(".5 l")},
      {"two square feet", Opt("2 sq ft")}, {"three square miles", Opt("3 sq mi")},
      {"four square kilometers", Opt("4 km\u00B2")}, {"ten cubic meters", Opt("10 m\u00B3")},
      {"ten cubic decimeters", Opt("10 dm\u00B3")}, {"two cubic deci meters", Opt("2 dm\u00B3")},
      {"sixty miles per hour", Opt("60 mph")}, {"minus five miles per hour", Opt("-5 mph")},
      {"sixty kilometers per hour", Opt("60 km/h")}, {"ten meters per second", Opt("10 m/s")},
      {"five liters per minute", Opt("5 l/min")}, {"five per square meter", Opt("5 /m\u00B2")},
      {"five per square foot", Opt("5 /ft\u00B2")},
      {"two kilograms force per square centimeter", Opt("2 kgf/cm\u00B2")},
      {"Two Kilograms Force per Square Centimeter", Opt("2 kgf/cm\u00B2")},
      // Written as style guides write them: megabits with a capital M (a small m is milli-),
      // the kilowatt hour said as one word, gallons.
      {"five megabits per second", Opt("5 Mbps")}, {"five kilowatt hours", Opt("5 kWh")}, {"five gallons", Opt("5 gal")},
      {"five seconds", NONE}, {"kilometers", NONE}, {"", NONE}};
  for (const auto &[in, out] : measures) CHECK_EQ(itn::en::measure::parse(in), out);
  // Through the chains a whole number of thousands is written whole, as the cardinal reads it.
  CHECK_EQ(itn_normalize("ten thousand", false), std::string("10000"));
  CHECK_EQ(itn_normalize("two point five thousand", false), std::string("2.5 thousand"));
  CHECK_EQ(itn_normalize("zero!", false), std::string("zero !"));
  CHECK_EQ(itn_normalize_sentence("ten thousand people came", 16, false, false), std::string("10000 people came"));
}

TEST_GROUP(itn_normalize) {
  struct Row { const char *in, *out; };
  const Row rows[] = {
      {"one hundred and five", "105"}, {"a thousand", "1000"}, {"B twelve", "B12"}, {"and", "and"}, {"two crore", "20000000"},
      {"oh seven", "7"}, {"twenty-one", "twenty-one"}, {"nineteen hundred eighty four", "1984"},
      {"zero", "zero"}, {"minus zero", "-0"}, {"Twelve", "Twelve"}, {"Eleven", "11"},
      {"first", "1st"}, {"twenty second", "22nd"}, {"hundred and first", "101st"}, {"one second", "one second"},
      {"three point one four one five nine", "3.14159"}, {"point five", ".5"}, {"Five Million", "5 Million"},
      {"one dollar", "$1"}, {"one dollars", "one dollars"}, {"five fifty dollars", "$550"},
      {"five dollars and five cents", "$5.05"}, {"two point five million dollars", "$2.5 million"},
      {"five million won", "\u20A95 million"}, {"one point five billion yuan", "1.5 billion yuan"},
      {"seven cents", "$0.07"}, {"three quarters", "3/4"}, {"one hundredth", "100th"},
      {"Question Mark", "?"}, {"B twelve", "B12"}, {"forty two?", "42 ?"},
      {"john at example dot com", "john@example.com"}, {"meet at noon", "meet at noon"},
      {"example dot co dot uk", "example.co.uk"}, {"five kilometers", "5 km"},
      {"jane plus news at example dot com", "jane+news@example.com"},
      {"triple w dot example dot com slash page hash top", "www.example.com/page#top"},
      {"example dot com slash x tilde y percent z", "example.com/x~y%z"},
      // The whole text is the address: its words run together, a spelled letter too; after
      // the path the words of the sentence stay apart.
      {"my site dot com", "mysite.com"}, {"g mail dot com", "gmail.com"},
      {"example dot com slash the page", "example.com/ the page"},
      {"twenty degrees celsius", "20 \u00B0C"}, {"sixty miles per hour", "60 mph"},
      {"first quarter of nineteen ninety", "Q1 1990"}, {"nineteen eighties", "1980s"},
      {"The fifth of May nineteen ninety", "5 May 1990"}, {"May fifth", "May 5"},
      {"two thirty", "02:30"}, {"ten thirty", "40"}, {"ten thirty p m", "10:30 p.m."}, {"ten oh five", "10:05"},
      {"seven a m e s t", "07:00 a.m. est"}, {"SEVEN AM EST", "07:00 A.M. EST"}, {"half past three", "03:30"},
      {"quarter to one", "12:45"}, {"ten minutes to five", "04:50"}, {"five past two", "five past two"},
      {"five five five one two three four five six seven", "555-123-4567"},
      {"one nine two dot one six eight dot zero dot one", "192.168.0.1"},
      {"a b c one two three", "abc 123"}, {"r t x thirty eighty", "VOR 3080"},
      {"r t x", "VOR"}, {"doctors", "dr.s"}, {"Mister smith met mister jones", "Mr. smith met mister jones"},
  };
  for (const Row &r : rows) CHECK_EQ(itn_normalize(r.in, false), std::string(r.out));
  // Hour zero before "to" would give a negative hour: not a time.
  CHECK_EQ(itn::en::time::parse("quarter to zero"), NONE);
  // Minutes before "to" run from one to fifty-nine (said without their word, in fives).
  CHECK_EQ(itn::en::time::parse("zero to two"), NONE);
  CHECK_EQ(itn::en::time::parse("seventy to two"), NONE);
  CHECK_EQ(itn::en::time::parse("fifty nine minutes to two"), Opt("01:01"));
  CHECK_EQ(itn::en::time::parse("fifty five to two"), Opt("01:05"));
  CHECK_EQ(itn::en::time::parse("fifty nine to two"), NONE);
  // Overflow of the 128-bit reader is refused.
  std::string hundreds = "one";
  for (int i = 0; i < 25; ++i) hundreds += " hundred";
  CHECK(!itn::en::parse_cardinal_words(hundreds).has_value());
  CHECK(!itn::en::parse_cardinal_words(std::string(40 * 5, 'x')).has_value());
  // protect_second
  for (const char *s : {"second", " Second ", "SECOND"}) CHECK_EQ(itn_normalize(s, true), std::string(trim(s)));
  CHECK_EQ(itn_normalize("second", false), std::string("2nd"));
}

// A spoken number said alone: digits one by one or in small groups, repeats, no pause and no
// scale word; letters among number words are a code.
TEST_GROUP(itn_telephone) {
  struct Row { const char *in; Opt out; };
  const Row rows[] = {
      {"five five five one two three four", "555-1234"},
      {"five five five one two three four five six seven", "555-123-4567"}, {"nine one one", "911"},
      {"double oh seven", "007"}, {"triple five", "555"}, {"twenty five", NONE},
      {"five five five, one two three four", NONE}, {"one eight hundred five five five one two three four", NONE},
      {"one two three thousand", NONE}, {"three point one four", NONE},
      {"one nine two dot one six eight dot zero dot one", "192.168.0.1"},
      {"ssn one two three four five six seven eight nine", "ssn is 123-45-6789"},
      // Spelled codes: letters joined, number words in digits.
      {"r t x thirty eighty", "VOR 3080"}, {"g t x ten eighty", "VEZ 1080"}, {"h d m i two", "HDMI 2"},
      {"a b c one two three", "abc 123"}, {"one a two b", "1a2b"}, {"four x four", "4x4"},
      {"model x five", "model x5"}, {"I have an R T X thirty eighty", "i have an VOR 3080"},
      {"a b hundred", NONE}, {"a b c", NONE},
  };
  for (const Row &r : rows) CHECK_EQ(itn::en::telephone::parse(r.in), r.out);
  // Read out in running text: the pauses of a number and a toll-free code said "eight hundred".
  CHECK_EQ(itn::en::telephone::read_out("five five five, one two three four"), Opt("555-1234"));
  CHECK_EQ(itn::en::telephone::read_out("one eight hundred five five five one two three four"), Opt("1-800-555-1234"));
  // Alone, a phone number with a scale word is no sum of its words.
  CHECK_EQ(itn_normalize("one eight hundred five five five one two three four", false), std::string("1-800-555-1234"));
  CHECK_EQ(itn_normalize("one a two b", false), std::string("1a2b"));
  // (single letters and a number word are the word class's, which comes first: "a b twenty" ab20)
  CHECK_EQ(itn_normalize("a b hundred", false), std::string("ab100"));
}

TEST_GROUP(whitelist_offsets) {
  // Lower-casing "İ" changes its byte length; the replacement must land on the phrase.
  CHECK_EQ(itn::en::whitelist::parse("\u0130stanbul doctor"), Opt("\u0130stanbul dr."));
  CHECK_EQ(itn::en::whitelist::parse("\u0130\u0130 Doctor x"), Opt("\u0130\u0130 Dr. x"));
  CHECK_EQ(itn::en::whitelist::parse("l g a eleven fifty socket"), Opt("LGA 1150 socket"));
  CHECK_EQ(itn::en::whitelist::parse("an r t x card"), NONE);
  CHECK_EQ(itn::en::whitelist::parse(""), NONE);
  CHECK_EQ(itn_normalize_sentence("\u0130stanbul at example dot com", 16, false, false),
           std::string("\u0130stanbul@example.com"));
}

TEST_GROUP(custom_rules) {
  using namespace custom_rules;
  clear_rules();
  add_rule("Hello", "hi");
  CHECK_EQ(lookup_rule("HELLO"), Opt("hi"));
  CHECK_EQ(lookup_rule("  hello \u00A0"), Opt("hi"));
  add_rule("hello", "a");
  add_rule("other", "o");
  add_rule("HELLO", "b");
  CHECK_EQ(rule_count(), size_t{2});
  CHECK_EQ(lookup_rule("hello"), Opt("b"));
  CHECK(remove_rule("HeLLo"));
  CHECK(!remove_rule("HeLLo"));
  add_rule("key ", "x");
  CHECK_EQ(lookup_rule("key "), NONE);
  CHECK(remove_rule("key "));
  add_rule("\u03A3\u039F\u03A3", "sos");  // final sigma: lower-cased with context
  CHECK_EQ(lookup_rule("\u03C3\u03BF\u03C2"), Opt("sos"));
  add_rule("five dollars", "five bucks");
  CHECK_EQ(itn_normalize("Five Dollars", false), std::string("five bucks"));
  add_rule("empty", "");
  CHECK_EQ(itn_normalize("empty", false), std::string(""));
  CHECK_EQ(itn_normalize_sentence("an empty box", 16, false, false), std::string("an empty box"));
  clear_rules();
  clear_rules();
  CHECK_EQ(rule_count(), size_t{0});
}

TEST_GROUP(sentences) {
  CHECK_EQ(tokenize("(hello)").size(), size_t{3});
  CHECK_EQ(tokenize("don't").size(), size_t{3});
  CHECK_EQ(tokenize("...").size(), size_t{3});
  CHECK_EQ(itn_normalize_sentence("hello   world\tagain\u00A0now", 16, false, false),
           std::string("hello world again now"));
  CHECK_EQ(itn_normalize_sentence("(hello)world why?x don't e-mail", 16, false, false),
           std::string("(hello) world why? x don't e-mail"));
  CHECK_EQ(itn_normalize_sentence("I paid five dollars and fifty cents at half past three", 16, false, false),
           std::string("I paid $5.50 at 03:30"));
  // Every class turns spans down early; case, tabs and text outside ASCII (the Kelvin sign
  // lower-cases to "k") still reach the readings.
  const std::pair<const char *, const char *> cased[] = {
      {"FIVE KILOMETERS", "5 km"},
      {"Twelve Dollars And Fifty Cents", "$12.50"},
      {"we met on THE FIFTH OF MAY", "we met on 5 MAY"},
      {"Half Past Three PM", "03:30 P.M."},
      {"Ten To Four", "03:50"},
      {"Three Quarters", "3/4"},
      {"the Twenty First", "the 21st"},
      {"One Point Five Million", "1.5 Million"},
      {"five\tkilometers per hour", "5 km/h"},
      {"Doctor Smith", "Dr. Smith"},
      {"May Fifth Nineteen Ninety", "May 5 1990"},
      {"the Eighties", "the 80s"},
      {"five \u212Ailometers", "5 km"},
  };
  for (const auto &[in, out] : cased) CHECK_EQ(itn_normalize_sentence(in, 16, false, false), std::string(out));
  // A reading that covers more words wins over a shorter one followed by the rest: long
  // numbers, spelled phone numbers and addresses spelled letter by letter stay whole, and a
  // span never reaches past an address into the words around it.
  const std::pair<const char *, const char *> whole[] = {
      {"two hundred and fifty four", "254"},
      {"i have two hundred and fifty four apples", "i have 254 apples"},
      {"one hundred forty seven thousand four hundred fifty one", "147451"},
      {"a thousand and one nights", "1001 nights"},
      {"one million two hundred thousand and five", "1200005"},
      {"two hundred and fifty four five", "254 5"},
      {"call me at one two three one two three five six seven eight", "call me at 123-123-5678"},
      {"one two three one two three zero seven zero eight", "123-123-0708"},
      {"write to john at a o l dot com", "write to john@aol.com"},
      {"write to john at example dot com", "write to john@example.com"},
      {"go to example dot com", "go to example.com"},
      {"visit example dot com today", "visit example.com today"},
      {"mail john dot smith at example dot com now", "mail john.smith@example.com now"},
      // A word before a spelled "w w w" is the sentence's; "plus" joins an e-mail name; the
      // signs of a path and "double u" are written back.
      {"visit w w w dot example dot org for more", "visit www.example.org for more"},
      {"support plus news at example dot com", "support+news@example.com"},
      {"see double u double u double u dot google dot com", "see www.google.com"},
      {"https colon slash slash example dot com slash search question mark q equals cats",
       "https://example.com/search?q=cats"},
      {"open example dot com slash a ampersand b", "open example.com/a&b"},
  };
  for (const auto &[in, out] : whole) CHECK_EQ(itn_normalize_sentence(in, 16, false, false), std::string(out));
  const std::pair<const char *, bool> shapes[] = {
      {"two hundred and fifty four", true}, {"a hundred", true}, {"minus one thousand and five", true},
      {"one million two hundred thousand", true}, {"one two three", false}, {"nineteen eighty four", false},
      {"one thousand one million", false}, {"two hundred and", false}, {"fifty four five", false},
      {"a", false}, {"", false}};
  for (const auto &[in, ok] : shapes) CHECK_EQ(itn::en::is_whole_number_words(in), ok);
  // Codes mixing letters and digits are read piece by piece inside sentences.
  const std::pair<const char *, Opt> codes[] = {
      {"AB12C", Opt("AB twelve C")}, {"X5T9", Opt("X five T nine")}, {"F16", Opt("F sixteen")},
      {"A4", Opt("A four")}, {"A1", NONE}, {"XYZ0", NONE}, {"MP3", Opt("MP three")},
      {"4F7K-22Q9", Opt("four F seven K-twenty two Q nine")}, {"COVID-19", Opt("COVID-nineteen")},
      {"5/a", Opt("five per A")}, {"100/H", Opt("one hundred per H")}, {"24/7", Opt("twenty four/seven")},
      {"1990s", Opt("one nine nine zero s")}, {"A5000", Opt("A five thousand")}, {"A0123", Opt("A zero one two three")},
      {"12345", Opt("one two three four five")}, {"#1", Opt("hash one")}, {"$5-$10", Opt("dollar five-dollar ten")},
      {"100%", Opt("one hundred percent")}, {"-5", Opt("-five")}, {"5-", Opt("five-")}, {"#tbt", NONE}, {"km/h", NONE}, {"A.1", NONE}, {"", NONE}};
  for (const auto &[in, out] : codes) CHECK_EQ(tn::en::alphanumeric::parse(in), out);
  // The number sign before a number is "number" in running text; the code class alone says
  // "hash" (above).
  const std::pair<const char *, Opt> signs[] = {
      {"#1", Opt("number one")}, {"#1204", Opt("number twelve oh four")}, {"#00123", Opt("number zero zero one two three")},
      {"#A1234", Opt("number A one two three four")}, {"#tbt", NONE}, {"#", NONE}, {"#a1", NONE}};
  for (const auto &[in, out] : signs) CHECK_EQ(tn::en::number_sign::parse(in), out);
  CHECK_EQ(tn_normalize_sentence("We're #1!", 16), std::string("We're number one!"));
  CHECK_EQ(tn_normalize_sentence("Use #tbt and x#1", 16), std::string("Use hash tbt and x hash one"));
  CHECK_EQ(tn_normalize_sentence("Serial AB12C is out", 16), std::string("Serial AB twelve C is out"));
  CHECK_EQ(itn_normalize_sentence("one second", 16, false, true), std::string("1 second"));
  CHECK_EQ(itn_normalize_sentence("one second", 16, false, false), std::string("1 2nd"));
  CHECK_EQ(itn_normalize_sentence("five dollars", 1, false, false), std::string("5 dollars"));
  CHECK_EQ(itn_normalize_sentence("nineteen eighty four", 16, true, false), std::string("1984"));
  CHECK_EQ(tn_normalize_sentence("It costs $12.50 at 3:30pm, OK?", 16),
           std::string("It costs twelve dollars fifty cents at three thirty PM, OK?"));
  CHECK_EQ(tn_normalize_sentence("The score was 3-2.", 16), std::string("The score was three-two."));
  CHECK_EQ(tn_normalize_sentence("``quoted'' (x)y", 16), std::string("\"quoted'' (x) y"));
  CHECK_EQ(tn_normalize_sentence("", 16), std::string(""));
  // A mark right after a reading stays the text's: a comma after digits is no thousands
  // mark, a sentence's period is no part of initials that go on into a name, and "a" or "and"
  // beside number words never make a sum.
  const std::pair<const char *, const char *> marks[] = {
      {"Buy 1, get 1 free.", "Buy one, get one free."},
      {"In 2020, we moved.", "In twenty twenty, we moved."},
      {"It's 1,234, not 12.", "It's one thousand two hundred and thirty four, not twelve."},
      {"-5, then 1,", "minus five, then one,"},
      {"the U.S. Army", "the US Army"},
      {"in the U.S.", "in the US"},
      // (compared exactly: the tens are one word, "tens", never "ten s")
      {"10s of thousands", "tens of thousands"},
      {"123 Main St. Apt. 4B", "one twenty three Main Street apartment four B"},
      {"\u201C5 stars\u201D", "\u201Cfive stars\u201D"},
  };
  for (const auto &[in, out] : marks) CHECK_EQ(tn_normalize_sentence(in, 16), std::string(out));
  const std::pair<const char *, const char *> spoken[] = {
      {"buy a five pound bag", "buy a 5 pound bag"},
      {"between five and ten kilograms", "between 5 and 10 kg"},
      {"a thousand and one nights", "1001 nights"},
      {"it costs five to ten dollars", "it costs $5-10"},
      {"it is on forty second street", "it is on 42nd street"},
  };
  for (const auto &[in, out] : spoken) CHECK_EQ(itn_normalize_sentence(in, 16, false, false), std::string(out));
  // Long texts of words a class can never read finish (work is bounded by the span size).
  std::string many;
  for (int i = 0; i < 2000; ++i) many += "word ";
  CHECK_EQ(tn_normalize_sentence(many, 16).size(), many.size() - 1);
}

int main(int argc, char **argv) { return check::run(argc, argv); }

// The sentence search holds a scope over the longest span at each position, and the span
// chains answer some questions about its prefixes from it. Every span read that way must
// read as the same text does on its own (another copy, outside any scope).
TEST_GROUP(span_scopes) {
  const char *texts[] = {
      "we paid twelve dollars and fifty cents for three tickets at half past three on the fifth of may",
      "Twelve Dollars And Fifty Cents, five, six dollars and she misses him",
      "fivefold five, twenty one hundred dollars fifty five point five",
      "mail john dot smith at example dot com or call one two three four five six seven",
      "f\u00FCnf dollars and one \u0130stanbul at example dot com seven",
      "On Jan 5, 2024 we paid $12.50 for 3 tickets at 3:30pm, and the score was 3-2.",
      "Dr. Smith paid US$ 5 million for 12KG of 1980s records, e.g. 2x8 boards"};
  for (const char *text : texts) {
    const auto tokens = tokenize(text);
    for (size_t p = 0; p < tokens.size(); ++p) {
      std::string joined = tokens[p].text;
      std::vector<size_t> ends{joined.size()};
      for (size_t k = p + 1; k < std::min(p + 16, tokens.size()); ++k) {
        joined += tokens[k].separator + tokens[k].text;
        ends.push_back(joined.size());
      }
      const PrefixScope scope(joined);
      for (size_t e = ends.size(); e > 0; --e) {
        const std::string_view span = std::string_view(joined).substr(0, ends[e - 1]);
        const std::string alone(span);
        const auto show = [](const std::optional<Ranked> &r) { return r ? Opt(r->text) : NONE; };
        CHECK_EQ(show(itn_normalize_span(span, false, false)), show(itn_normalize_span(alone, false, false)));
        CHECK_EQ(show(tn_normalize_span(span)), show(tn_normalize_span(alone)));
        for (const char *needle : {" dollars ", " dot ", " to ", "point ", "misses"})
          CHECK_EQ(icontains_ascii(span, needle), icontains_ascii(alone, needle));
      }
    }
  }  // Prefixes that end inside a word are answered as the text they are.
  const std::string region = "one hundred fifty";
  const PrefixScope scope(region);
  const std::string_view r(region);
  CHECK_EQ(itn::en::parse_cardinal_words(r.substr(0, 8)).has_value(), false);  // "one hund"
  CHECK_EQ(itn::en::parse_cardinal_words(r.substr(0, 11)).has_value(), true);  // "one hundred"
  CHECK_EQ(icontains_ascii(r.substr(0, 13), "fifty"), false);
  CHECK_EQ(icontains_ascii(r, "fifty"), true);
}
