#include "mail/gmail/gmailtext.h"

#include "app/graphemes.h"
#include "mail/gmail/gmailkeys.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

namespace mivel::gmail {

namespace {

// Decodes with ICU's converter of `name`, stopping at the first byte sequence it can't read.
std::optional<QString> convert(const QByteArray &bytes, const char *name)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(name, &status);
    if (U_FAILURE(status) || !converter)
        return std::nullopt;
    std::unique_ptr<UConverter, void (*)(UConverter *)> owned(converter, ucnv_close);
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    QString out;
    out.resize(bytes.size() * 2 + 16);
    const char *source = bytes.constData();
    const char *sourceEnd = source + bytes.size();
    UChar *target = reinterpret_cast<UChar *>(out.data());
    UChar *targetEnd = target + out.size();
    ucnv_toUnicode(converter, &target, targetEnd, &source, sourceEnd, nullptr, true, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(target - reinterpret_cast<UChar *>(out.data()));
    return out;
}

// Windows-1252 as ICU's converter reads it, one byte at a time (it is a single-byte charset, so
// that is the same reading), in a table made once: a long body is read without a call per byte.
// A byte ICU can't read makes the whole reading fail, as it does with the converter.
std::optional<QString> windows1252(const QByteArray &bytes)
{
    static const std::optional<std::array<int, 256>> table = []() -> std::optional<std::array<int, 256>> {
        std::array<int, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const auto one = convert(QByteArray(1, char(b)), "windows-1252");
            t[b] = one && one->size() == 1 ? one->at(0).unicode() : (one ? -2 : -1);
            if (t[b] == -2)
                return std::nullopt; // not one unit per byte: leave it to the converter
        }
        return t;
    }();
    if (!table)
        return convert(bytes, "windows-1252");
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *target = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int unit = (*table)[static_cast<unsigned char>(bytes[i])];
        if (unit < 0)
            return std::nullopt;
        target[i] = char16_t(unit);
    }
    return out;
}

std::optional<QString> utf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString latin1(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

bool invisible(char32_t c)
{
    switch (c) {
    case 0x00AD: case 0x034F: case 0x180E: case 0x200B: case 0x200C: case 0x200D: case 0x200E: case 0x200F:
    case 0x2060: case 0xFEFF:
        return true;
    default:
        return false;
    }
}

bool spaceLike(char32_t c)
{
    return c == u'\t' || c == u' ' || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x3000;
}

// ---- HTML

enum class Role { Skip, Break, Paragraph, Item, Cell, Block, None };

// Element names arrive in lower case from the parser; looked up by length and first letter, so most
// elements cost a comparison or two.
Role roleOf(const char *name)
{
    struct Entry {
        const char *name;
        Role role;
    };
    static const Entry entries[] = {
        {"script", Role::Skip}, {"style", Role::Skip}, {"head", Role::Skip}, {"title", Role::Skip},
        {"template", Role::Skip}, {"noscript", Role::Skip}, {"svg", Role::Skip}, {"br", Role::Break},
        {"p", Role::Paragraph}, {"li", Role::Item}, {"td", Role::Cell}, {"th", Role::Cell},
        {"div", Role::Block}, {"tr", Role::Block}, {"table", Role::Block}, {"ul", Role::Block}, {"ol", Role::Block},
        {"dl", Role::Block}, {"dt", Role::Block}, {"dd", Role::Block}, {"h1", Role::Block}, {"h2", Role::Block},
        {"h3", Role::Block}, {"h4", Role::Block}, {"h5", Role::Block}, {"h6", Role::Block}, {"hr", Role::Block},
        {"blockquote", Role::Block}, {"section", Role::Block}, {"article", Role::Block}, {"header", Role::Block},
        {"footer", Role::Block}, {"nav", Role::Block}, {"aside", Role::Block}, {"main", Role::Block},
        {"address", Role::Block}, {"pre", Role::Block}, {"center", Role::Block}, {"form", Role::Block},
        {"fieldset", Role::Block}, {"figure", Role::Block}, {"figcaption", Role::Block}, {"caption", Role::Block},
    };
    constexpr std::size_t longest = 10;
    // index[length][first letter] -> the entries to compare
    static const auto index = [] {
        std::array<std::array<std::vector<const Entry *>, 26>, longest + 1> table;
        for (const Entry &entry : entries)
            table[std::strlen(entry.name)][entry.name[0] - 'a'].push_back(&entry);
        return table;
    }();
    if (!name)
        return Role::None;
    const std::size_t length = std::strlen(name);
    if (length == 0 || length > longest || name[0] < 'a' || name[0] > 'z')
        return Role::None;
    for (const Entry *entry : index[length][name[0] - 'a'])
        if (std::memcmp(entry->name, name, length) == 0)
            return entry->role;
    return Role::None;
}

// What a numeric reference to 128..159 means: the Windows-1252 character (itself where that's undefined).
char16_t windows1252Control(char16_t u)
{
    static const std::array<char16_t, 32> table = [] {
        std::array<char16_t, 32> t{};
        for (int i = 0; i < 32; ++i) {
            const QByteArray byte(1, char(0x80 + i));
            const QString text = convert(byte, "windows-1252").value_or(QString(QChar(char16_t(0x80 + i))));
            t[i] = text.size() == 1 ? text[0].unicode() : char16_t(0x80 + i);
        }
        return t;
    }();
    return table[u - 0x80];
}

struct TextOut {
    std::u16string text;

    // A piece of a document read apart from what comes before it: until its first character that
    // is neither a space nor a line break, the edits that depend on the text before it are noted in
    // `leading` instead of made, and `replayOnto` makes them on the text before once it's known.
    // After that character nothing looks back past it, so the rest of `text` stands on its own.
    enum class Edit : char16_t { Space, DropBlanks, Breaks1, Breaks2, Push };
    bool detached = false;
    std::vector<std::pair<Edit, char16_t>> leading;

    bool noting() const { return detached && text.empty(); }

    void dropTrailingBlanks()
    {
        if (noting()) {
            leading.emplace_back(Edit::DropBlanks, 0);
            return;
        }
        std::size_t end = text.size();
        while (end > 0 && text[end - 1] == u' ')
            --end;
        text.resize(end);
    }
    void addSpace()
    {
        if (noting()) {
            leading.emplace_back(Edit::Space, 0);
            return;
        }
        if (!text.empty()) {
            const char16_t last = text.back();
            if (last != u' ' && last != u'\n')
                text.push_back(u' ');
        }
    }
    void push(char16_t u)
    {
        if (noting() && (u == u' ' || u == u'\n')) {
            leading.emplace_back(Edit::Push, u);
            return;
        }
        text.push_back(u);
    }
    void endWithLineBreaks(int n)
    {
        if (noting()) {
            leading.emplace_back(n == 1 ? Edit::Breaks1 : Edit::Breaks2, 0);
            return;
        }
        dropTrailingBlanks();
        if (text.empty())
            return;
        int have = 0;
        for (std::size_t i = text.size(); i > 0 && have < n && text[i - 1] == u'\n'; --i)
            ++have;
        for (; have < n; ++have)
            text.push_back(u'\n');
    }
    // Appends a piece read apart (see `detached`) as if its events had come here.
    void replayOnto(TextOut &before) const
    {
        for (const auto &[edit, unit] : leading) {
            switch (edit) {
            case Edit::Space: before.addSpace(); break;
            case Edit::DropBlanks: before.dropTrailingBlanks(); break;
            case Edit::Breaks1: before.endWithLineBreaks(1); break;
            case Edit::Breaks2: before.endWithLineBreaks(2); break;
            case Edit::Push: before.push(unit); break;
            }
        }
        if (!text.empty()) {
            if (before.noting()) // the first character of `text` ends the noting
                before.text = text;
            else
                before.text += text;
        }
    }
    void act(Role role, bool opening)
    {
        switch (role) {
        case Role::Break: dropTrailingBlanks(); push(u'\n'); break;
        case Role::Paragraph: endWithLineBreaks(2); break;
        case Role::Item:
            endWithLineBreaks(1);
            if (opening) {
                push(u'\u2022');
                push(u' ');
            }
            break;
        case Role::Cell: addSpace(); break;
        case Role::Block: endWithLineBreaks(1); break;
        default: break;
        }
    }
    void appendUnit(char16_t u)
    {
        if (u == u'\t' || u == u'\n' || u == u'\f' || u == u'\r' || u == u' ' || u == 0xA0)
            addSpace();
        else if (u >= 0x80 && u <= 0x9F)
            push(windows1252Control(u));
        else
            push(u);
    }
    // `bytes` is UTF-8 as the parser hands it over (always well formed).
    void appendText(const unsigned char *bytes, int length)
    {
        for (int i = 0; i < length;) {
            const unsigned char b = bytes[i];
            if (b < 0x80) {
                appendUnit(b);
                ++i;
                continue;
            }
            char32_t c;
            int extra;
            if (b >= 0xF0) {
                c = b & 0x07;
                extra = 3;
            } else if (b >= 0xE0) {
                c = b & 0x0F;
                extra = 2;
            } else {
                c = b & 0x1F;
                extra = 1;
            }
            if (i + extra >= length) {
                // A cut sequence can't come from the parser; what is there is read as Latin-1.
                for (; i < length; ++i)
                    appendUnit(bytes[i]);
                return;
            }
            for (int k = 1; k <= extra; ++k)
                c = (c << 6) | (bytes[i + k] & 0x3F);
            i += extra + 1;
            if (c > 0xFFFF) {
                push(QChar::highSurrogate(c));
                push(QChar::lowSurrogate(c));
            } else {
                appendUnit(char16_t(c));
            }
        }
    }
};

// The parser's events turned into text as they come, without building a document tree. Nesting is
// bounded as libxml2 bounds the trees it builds: an element `maximumDepth` levels down ends the reading
// (what came before stays, and the open elements are closed), and text inside the deepest level allowed
// is left out. Everything inside a skipped element is left out.
//
// A document may be read in pieces (see `htmlToText`). A piece that isn't the last ends with the
// made-up element `kSplitElement`; on reaching it the walker notes the names of the elements open
// there. A piece that doesn't start at the top is read after a made-up start: the start tags of the
// elements guessed to be open where it starts, then the comment `kStartComment`. Until that comment
// the walker notes the elements but makes no text, and at the comment it checks that the parser has
// exactly the guessed elements open.
constexpr char kSplitElement[] = "mivel-piece-end";
constexpr char kStartComment[] = "mivel-piece-start";

struct Walker {
    static constexpr qsizetype maximumDepth = 256;
    htmlParserCtxtPtr parser = nullptr;
    TextOut out;
    std::vector<Role> open; // roles of the elements open now
    qsizetype skippedFrom = -1; // index in `open` of the outermost skipped element, or -1
    bool stopped = false;
    bool depthStopped = false; // the reading stopped at an element nested too deep
    bool endsAtSplit = false; // this piece ends with kSplitElement
    bool reachedSplit = false; // it got there, with `openAtSplit` open
    QByteArrayList openAtSplit;
    const QByteArrayList *startingOpen = nullptr; // the elements guessed open at the start, when made up
    bool priming = false; // reading the made-up start
    bool primed = true; // the made-up start gave the parser `startingOpen`

    QByteArrayList parserOpen(int count) const
    {
        QByteArrayList names;
        for (int i = 0; i < count; ++i)
            names.append(QByteArray(reinterpret_cast<const char *>(parser->nameTab[i])));
        return names;
    }

    static void start(void *context, const xmlChar *name, const xmlChar **)
    {
        auto *self = static_cast<Walker *>(context);
        if (self->stopped)
            return;
        // The split element counts only as the last thing of the piece: the document itself may hold
        // an element of that name.
        if (self->endsAtSplit && !self->priming && xmlStrEqual(name, BAD_CAST kSplitElement) && self->parser->input
            && self->parser->input->end - self->parser->input->cur <= 1) { // at its ">", or past it
            self->reachedSplit = self->parser->nameNr >= 1;
            if (self->reachedSplit)
                self->openAtSplit = self->parserOpen(self->parser->nameNr - 1);
            self->stopped = true;
            xmlStopParser(self->parser);
            return;
        }
        const qsizetype level = qsizetype(self->open.size());
        if (level > maximumDepth) {
            self->stopped = true;
            self->depthStopped = true;
            xmlStopParser(self->parser);
            return;
        }
        if (self->skippedFrom >= 0) {
            self->open.push_back(Role::None);
            return;
        }
        const Role role = roleOf(reinterpret_cast<const char *>(name));
        self->open.push_back(role);
        if (role == Role::Skip) {
            self->skippedFrom = level;
            return;
        }
        if (!self->priming)
            self->out.act(role, true);
    }
    static void end(void *context, const xmlChar *)
    {
        auto *self = static_cast<Walker *>(context);
        if (self->stopped)
            return;
        if (self->priming) { // the made-up start closed an element: it didn't give what was guessed
            self->primed = false;
            self->stopped = true;
            xmlStopParser(self->parser);
            return;
        }
        self->close();
    }
    static void comment(void *context, const xmlChar *text)
    {
        auto *self = static_cast<Walker *>(context);
        if (self->stopped || !self->priming || !xmlStrEqual(text, BAD_CAST kStartComment))
            return;
        self->priming = false;
        const int count = self->parser->nameNr;
        self->primed = self->startingOpen && count == self->startingOpen->size() && qsizetype(self->open.size()) == count
                       && self->parserOpen(count) == *self->startingOpen;
        if (!self->primed) {
            self->stopped = true;
            xmlStopParser(self->parser);
        }
    }
    static void characters(void *context, const xmlChar *text, int length)
    {
        auto *self = static_cast<Walker *>(context);
        // Text outside any element, inside a skipped one or at the deepest level is left out.
        if (self->stopped || self->open.empty() || self->skippedFrom >= 0
            || qsizetype(self->open.size()) > maximumDepth)
            return;
        if (self->priming) { // the made-up start has no text
            self->primed = false;
            self->stopped = true;
            xmlStopParser(self->parser);
            return;
        }
        self->out.appendText(text, length);
    }
    void close()
    {
        if (open.empty())
            return;
        const Role role = open.back();
        open.pop_back();
        const qsizetype level = qsizetype(open.size());
        if (skippedFrom >= 0) {
            if (level == skippedFrom)
                skippedFrom = -1;
            return;
        }
        if (role != Role::Break)
            out.act(role, false);
    }
    // Elements the reading left open (it stopped, or the input ended) are closed.
    void finish()
    {
        while (!open.empty())
            close();
    }
};

// A named reference the parser doesn't know as written ("&AMP;") is rewritten in lower case, in place,
// from `from` on.
void lowerUnknownReferences(QByteArray &bytes, qsizetype from)
{
    std::unordered_map<std::string, bool> lowered; // name -> whether it's rewritten
    char *data = bytes.data();
    const qsizetype size = bytes.size();
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (qsizetype i = from; i < size; ++i) {
        if (data[i] != '&')
            continue;
        const qsizetype first = i + 1;
        if (first >= size || !letter(data[first]))
            continue;
        qsizetype end = first + 1;
        while (end < size && end - first < 32 && (letter(data[end]) || digit(data[end])))
            ++end;
        if (end >= size || data[end] != ';')
            continue;
        std::string name(data + first, std::size_t(end - first));
        auto known = lowered.find(name);
        if (known == lowered.end()) {
            bool rewrite = false;
            if (!htmlEntityLookup(reinterpret_cast<const xmlChar *>(name.c_str()))) {
                std::string lower = name;
                for (char &c : lower)
                    if (c >= 'A' && c <= 'Z')
                        c = char(c - 'A' + 'a');
                rewrite = htmlEntityLookup(reinterpret_cast<const xmlChar *>(lower.c_str())) != nullptr;
            }
            known = lowered.emplace(std::move(name), rewrite).first;
        }
        if (known->second)
            for (qsizetype k = first; k < end; ++k)
                if (data[k] >= 'A' && data[k] <= 'Z')
                    data[k] = char(data[k] - 'A' + 'a');
        i = end;
    }
}

QString decodePending(const QByteArray &bytes, const QString &charset)
{
    return decodeBodyText(bytes, charset);
}

} // namespace

QString decodeBodyText(const QByteArray &bytes, const std::optional<QString> &charset)
{
    QString name = charset.value_or(QString());
    while (!name.isEmpty() && QStringLiteral("\"' \t").contains(name.front()))
        name.remove(0, 1);
    while (!name.isEmpty() && QStringLiteral("\"' \t").contains(name.back()))
        name.chop(1);
    name = name.toLower();
    static const QSet<QString> utf8Names{"", "utf-8", "utf8", "us-ascii", "ascii"};
    static const QSet<QString> latinNames{"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1", "l1",
                                          "windows-1252", "cp1252", "x-cp1252"};
    if (!utf8Names.contains(name) && !latinNames.contains(name)) {
        const QByteArray ascii = name.toLatin1();
        UErrorCode status = U_ZERO_ERROR;
        const char *canonical = ucnv_getCanonicalName(ascii.constData(), "IANA", &status);
        if (U_SUCCESS(status) && canonical)
            if (auto text = convert(bytes, ascii.constData()))
                return *text;
    }
    if (!latinNames.contains(name))
        if (auto text = utf8(bytes))
            return *text;
    if (auto text = windows1252(bytes))
        return *text;
    return latin1(bytes);
}

namespace {

std::u16string tidied(const char16_t *p, const char16_t *const end, bool collapse)
{
    // One pass: lines (CRLF, CR or LF) cleaned straight into the result; a blank line is kept only after
    // a line with text, and none at the end.
    std::u16string out;
    out.reserve(std::size_t(end - p));
    bool anyKept = false;
    bool lastKeptEmpty = false;
    std::ptrdiff_t lastSeparator = -1;
    while (true) {
        const std::ptrdiff_t separator = anyKept ? std::ptrdiff_t(out.size()) : -1;
        if (anyKept)
            out.push_back(u'\n');
        const std::ptrdiff_t lineStart = std::ptrdiff_t(out.size());
        bool inRun = false;
        bool lineEnded = false;
        while (p < end) {
            char32_t c = *p++;
            if (c == u'\n') {
                lineEnded = true;
                break;
            }
            if (c == u'\r') {
                if (p < end && *p == u'\n')
                    ++p;
                lineEnded = true;
                break;
            }
            if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p))
                c = QChar::surrogateToUcs4(char16_t(c), *p++);
            else if (QChar::isSurrogate(c))
                c = QChar::ReplacementCharacter;
            if (invisible(c))
                continue;
            if (collapse && spaceLike(c)) {
                if (!inRun)
                    out.push_back(u' ');
                inRun = true;
                continue;
            }
            inRun = false;
            if (!collapse && c == 0xA0)
                c = u' ';
            if (c > 0xFFFF) {
                out.push_back(QChar::highSurrogate(c));
                out.push_back(QChar::lowSurrogate(c));
            } else {
                out.push_back(char16_t(c));
            }
        }
        std::ptrdiff_t lineEnd = std::ptrdiff_t(out.size());
        while (lineEnd > lineStart && (out[lineEnd - 1] == u' ' || out[lineEnd - 1] == u'\t'))
            --lineEnd;
        out.resize(std::size_t(lineEnd));
        if (collapse && lineEnd > lineStart && out[lineStart] == u' ') // a collapsed run: one space at most
            out.erase(std::size_t(lineStart), 1);
        const bool empty = std::ptrdiff_t(out.size()) == lineStart;
        if (empty && (!anyKept || lastKeptEmpty)) {
            out.resize(std::size_t(anyKept ? separator : 0));
        } else {
            anyKept = true;
            lastKeptEmpty = empty;
            lastSeparator = separator;
        }
        if (!lineEnded)
            break;
    }
    if (anyKept && lastKeptEmpty)
        out.resize(std::size_t(lastSeparator));
    return out;
}

QString toQString(const std::u16string &text)
{
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

} // namespace

QString tidyPlainText(const QString &text, bool collapse)
{
    const auto *begin = reinterpret_cast<const char16_t *>(text.constData());
    return toQString(tidied(begin, begin + text.size(), collapse));
}

namespace {

// Reads `size` bytes of UTF-8 HTML into `walker` with libxml2's HTML parser; false when the parser
// can't be set up.
bool readHtml(Walker &walker, const char *data, int size)
{
    std::unique_ptr<htmlParserCtxt, void (*)(htmlParserCtxtPtr)> context(htmlCreateMemoryParserCtxt(data, size),
                                                                          htmlFreeParserCtxt);
    if (!context || !context->sax)
        return false;
    // Only the events text is made of; no document tree is built.
    walker.parser = context.get();
    std::memset(context->sax, 0, sizeof(htmlSAXHandler));
    context->sax->initialized = 1;
    context->sax->startElement = &Walker::start;
    context->sax->endElement = &Walker::end;
    context->sax->characters = &Walker::characters;
    context->sax->cdataBlock = &Walker::characters;
    context->sax->comment = &Walker::comment;
    context->userData = &walker;
    htmlCtxtUseOptions(context.get(), HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING
                                          | HTML_PARSE_NONET | HTML_PARSE_COMPACT);
    context->html = 1;
    if (xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler("UTF-8")) {
        xmlSwitchToEncoding(context.get(), handler);
        if (context->input->encoding)
            xmlFree(const_cast<xmlChar *>(context->input->encoding));
        context->input->encoding = xmlStrdup(reinterpret_cast<const xmlChar *>("UTF-8"));
    }
    walker.out.text.reserve(std::size_t(size) / 4);
    htmlParseDocument(context.get());
    walker.parser = nullptr;
    if (context->myDoc) {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    return true;
}

// Documents from this size on are read in pieces on several threads.
constexpr qsizetype kPieceFrom = 512 * 1024;
constexpr qsizetype kSmallestPiece = 256 * 1024;
constexpr qsizetype kFarthestSplitSearch = 64 * 1024;
constexpr qsizetype kHeadPiece = 32 * 1024;
constexpr qsizetype kLongestMadeUpStart = 960; // with the split element, within what `htmlToText` leaves room for

bool asciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Where a piece may start: at the start tag of a block right after the end of another block (so no
// text runs across, and the place is likely to have only html and body open), e.g. "</table><p>".
// Elements the parser treats specially at the top of a document are never split at. Whether the
// place really has only html and body open is checked by the reading of the piece before.
bool splittableAt(const QByteArray &bytes, qsizetype at)
{
    if (at <= 0 || at + 2 >= bytes.size() || bytes[at - 1] != '>' || bytes[at] != '<' || !asciiLetter(bytes[at + 1]))
        return false;
    auto nameAt = [&](qsizetype from) {
        qsizetype end = from;
        while (end < bytes.size() && end - from <= 12
               && (asciiLetter(bytes[end]) || (bytes[end] >= '0' && bytes[end] <= '9')))
            ++end;
        return std::pair{from, end};
    };
    static const QSet<QByteArray> blocks{"table", "p", "div", "ul", "ol", "dl", "center", "h1", "h2", "h3", "h4",
                                         "h5", "h6", "blockquote", "section", "article", "header", "footer", "main",
                                         "nav", "aside", "pre", "form", "hr", "address", "figure", "fieldset"};
    const auto [from, end] = nameAt(at + 1);
    if (end >= bytes.size() || !(bytes[end] == '>' || bytes[end] == ' ' || bytes[end] == '\t' || bytes[end] == '\n'
                                 || bytes[end] == '\r' || bytes[end] == '\f'))
        return false;
    if (!blocks.contains(bytes.mid(from, end - from).toLower()))
        return false;
    // What comes before: the end tag of a block ("</table>"), or the end of a comment.
    if (at >= 3 && bytes[at - 2] == '-' && bytes[at - 3] == '-')
        return true;
    qsizetype open = at - 2;
    while (open >= 0 && at - open < 16 && bytes[open] != '<')
        --open;
    if (open < 0 || bytes[open] != '<' || open + 1 >= at || bytes[open + 1] != '/')
        return false;
    const auto [closeFrom, closeEnd] = nameAt(open + 2);
    return closeEnd == at - 1 && blocks.contains(bytes.mid(closeFrom, closeEnd - closeFrom).toLower());
}

// The offsets where the pieces start (the first is 0).
std::vector<qsizetype> pieceStarts(const QByteArray &bytes)
{
    std::vector<qsizetype> starts{0};
    if (bytes.size() < kPieceFrom)
        return starts;
    auto splitFrom = [&](qsizetype from) {
        const qsizetype to = std::min(from + kFarthestSplitSearch, bytes.size() - 1);
        for (qsizetype at = from; at < to; ++at) {
            at = bytes.indexOf('<', at);
            if (at < 0 || at >= to)
                break;
            if (splittableAt(bytes, at)) {
                starts.push_back(at);
                break;
            }
        }
    };
    // A short first piece, read before the others to learn what is open where they start.
    splitFrom(kHeadPiece);
    const qsizetype threads = std::clamp<qsizetype>(QThread::idealThreadCount(), 1, 8);
    const qsizetype pieces = std::min<qsizetype>(threads, bytes.size() / kSmallestPiece);
    for (qsizetype k = 1; k < pieces; ++k)
        splitFrom(std::max(bytes.size() * k / pieces, starts.back() + kSmallestPiece / 2));
    return starts;
}

struct Piece {
    Walker walker;
    bool read = false;
};

const QByteArrayList &topOfBody()
{
    static const QByteArrayList names{"html", "body"};
    return names;
}

// Reads bytes [from, to) as one piece; `to` short of the end gets the split element after it. A
// piece after the first starts with `startingOpen` open: html and body alone are made by its first
// element (a block, see `splittableAt`); more are made up by a start of their start tags.
void readPiece(Piece &piece, const QByteArray &bytes, qsizetype from, qsizetype to, const QByteArrayList &startingOpen)
{
    Walker &walker = piece.walker;
    walker.out.detached = from > 0;
    QByteArray part;
    if (from > 0 && startingOpen != topOfBody()) {
        if (startingOpen.size() < 3 || startingOpen.mid(0, 2) != topOfBody()) {
            walker.primed = false;
            return;
        }
        for (qsizetype i = 2; i < startingOpen.size(); ++i)
            part.append('<').append(startingOpen[i]).append('>');
        part.append("<!--").append(kStartComment).append("-->");
        if (part.size() > kLongestMadeUpStart) { // not worth it (and room is kept for no more)
            walker.primed = false;
            return;
        }
        walker.startingOpen = &startingOpen;
        walker.priming = true;
        walker.primed = false;
    }
    const bool last = to >= bytes.size();
    part.reserve(part.size() + (to - from) + 32);
    const qsizetype made = part.size();
    part.append(bytes.constData() + from, to - from);
    // Each piece's own copy (a reference never runs across a piece's start, which is a "<").
    lowerUnknownReferences(part, made);
    if (!last) {
        part.append("<").append(kSplitElement).append(">");
        walker.endsAtSplit = true;
    }
    piece.read = readHtml(walker, part.constData(), int(part.size()));
    if (walker.priming) // the made-up start was never done with
        walker.primed = false;
}

} // namespace

QString htmlToText(const QString &html)
{
    if (std::all_of(html.cbegin(), html.cend(), [](QChar c) { return c.isSpace(); }))
        return {};
    static const bool initialised = [] {
        xmlInitParser(); // before threads use the parser
        return true;
    }();
    Q_UNUSED(initialised);
    QByteArray bytes = html.toUtf8();
    if (bytes.size() > INT_MAX - 1024)
        bytes.truncate(INT_MAX - 1024); // room for what a piece adds
    // A long document is read in pieces at once, each as a document of its own. That is the same
    // reading only when a piece starts with the elements open that the reading before it left open
    // there. The first piece, short, starts at the top and is read alone; each later one starts with
    // a guess of the elements open: what the last piece known to be right left open (a layout's
    // wrapping elements are much the same all the way down). A piece is right when the piece before
    // it is right and ended with the guessed elements open. Rounds read the pieces not yet known to
    // be right again with the new guess; where that doesn't settle it, the rest is read in one from
    // the last place known.
    const std::vector<qsizetype> starts = pieceStarts(bytes);
    const std::size_t count = starts.size();
    auto ending = [&](std::size_t k) { return k + 1 < count ? starts[k + 1] : bytes.size(); };
    std::vector<QByteArrayList> guesses(count, topOfBody());
    std::vector<std::unique_ptr<Piece>> pieces(count);
    TextOut out;
    std::size_t known = 0; // the first piece not yet taken; its start is known to be right
    constexpr int kRounds = 4;
    for (int round = 1; known < count; ++round) {
        const bool lastRound = round >= kRounds;
        std::vector<std::size_t> order;
        for (std::size_t k = known; k < (lastRound || round == 1 ? known + 1 : count); ++k) {
            pieces[k] = std::make_unique<Piece>();
            order.push_back(k);
        }
        // In the last round the rest is one piece.
        auto readOne = [&](std::size_t k) {
            readPiece(*pieces[k], bytes, starts[k], lastRound ? bytes.size() : ending(k), guesses[k]);
        };
        if (order.size() == 1)
            readOne(order.front());
        else
            QtConcurrent::blockingMap(order, readOne);
        std::size_t k = known;
        while (true) {
            Piece &piece = *pieces[k];
            Walker &walker = piece.walker;
            if (!piece.read || !walker.primed) {
                // The start is right (checked before going on to this piece), but the parser can't be
                // given it: read the whole document in one.
                Piece whole;
                readPiece(whole, bytes, 0, bytes.size(), topOfBody());
                if (!whole.read)
                    return tidyPlainText(html, true);
                whole.walker.finish();
                out = std::move(whole.walker.out);
                known = count;
                break;
            }
            const bool ends = lastRound || k + 1 == count || walker.depthStopped;
            if (!ends && !walker.reachedSplit) {
                // Where this piece ends isn't known (its end fell inside a comment, say): it is read
                // again with the rest, in one, in the last round.
                known = k;
                round = kRounds - 1;
                break;
            }
            if (ends)
                walker.finish(); // the elements left open are closed
            if (k == 0)
                out = std::move(walker.out);
            else
                walker.out.replayOnto(out);
            if (ends) {
                known = count;
                break;
            }
            const QByteArrayList leftOpen = std::move(walker.openAtSplit);
            pieces[k].reset();
            if (guesses[k + 1] == leftOpen && pieces[k + 1]) {
                ++k;
                continue;
            }
            // The next piece was read from a wrong start: read it and the rest again from what this
            // one left open, and guess that for the later pieces too.
            for (std::size_t m = k + 1; m < count; ++m)
                guesses[m] = leftOpen;
            known = k + 1;
            break;
        }
    }
    const char16_t *text = out.text.data();
    return toQString(tidied(text, text + out.text.size(), true));
}

QByteArray decodeQEncoding(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '_') {
            out.push_back(' ');
        } else if (c == '=' && i + 2 < bytes.size() && hex(bytes[i + 1]) >= 0
                   && hex(bytes[i + 2]) >= 0) {
            out.push_back(char(hex(bytes[i + 1]) * 16 + hex(bytes[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

QString decodeWords(const QString &text)
{
    if (!text.contains(QStringLiteral("=?")))
        return text.trimmed();
    static const QRegularExpression word(QStringLiteral(R"(=\?([^?\s]+)\?([BbQq])\?([^?\s]*)\?=)"));
    QString result;
    std::optional<std::pair<QByteArray, QString>> pending;
    qsizetype previousEnd = 0;
    auto flush = [&] {
        if (pending)
            result += decodePending(pending->first, pending->second);
        pending.reset();
    };
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const QString gap = text.mid(previousEnd, match.capturedStart() - previousEnd);
        const QString charset = match.captured(1).section(u'*', 0, 0);
        const QChar letter = match.captured(2).front().toUpper();
        std::optional<QByteArray> decoded;
        // Encoded text is printable ASCII: a word with other characters in it is kept as written
        // (as a broken base64 word is), rather than read as bytes of its charset.
        const QString encoded = match.captured(3);
        if (letter == u'B')
            decoded = base64URLDecoded(encoded);
        else if (std::all_of(encoded.cbegin(), encoded.cend(), [](QChar c) { return c.unicode() < 0x80; }))
            decoded = decodeQEncoding(encoded);
        if (!decoded) {
            flush();
            result += gap + match.captured(0);
        } else if (!pending) {
            result += gap;
            pending = std::pair{*decoded, charset};
        } else if (gap.trimmed().isEmpty() && charset.compare(pending->second, Qt::CaseInsensitive) == 0) {
            pending->first += *decoded;
        } else {
            flush();
            if (!gap.trimmed().isEmpty())
                result += gap;
            pending = std::pair{*decoded, charset};
        }
        previousEnd = match.capturedEnd();
    }
    flush();
    result += text.mid(previousEnd);
    return result.trimmed();
}

qsizetype characterCount(const QString &text)
{
    GraphemeFinder finder(text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString leadingCharacters(const QString &text, qsizetype count)
{
    if (text.size() <= count)
        return text;
    GraphemeFinder finder(text);
    qsizetype at = 0;
    for (qsizetype n = 0; n < count; ++n) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        at = next;
    }
    return text.left(at);
}

} // namespace mivel::gmail
