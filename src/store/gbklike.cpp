/*
 * Implements LIKE over GBK bytes. tokenize() cuts a pattern into whole characters with
 * gbkCharLength(): a run of '%' becomes one AnyRun, '_' becomes OneChar, and any other character,
 * or the one after the escape, becomes a Literal. matchTokens() then walks the text one character
 * at a time. The same tokens serve three callers: the SQLite like() override, which caches a
 * compiled pattern as auxdata; GbkLikePattern, for matching many texts from code; and gbkLike(),
 * for single calls. Case folding touches only one-byte characters, so the fold helpers produce
 * bytes that line up with what sameChar() treats as equal.
 */
#include "store/gbklike.h"

#include "common/gbk.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace songtao {
namespace {

struct PatternToken
{
    enum class Kind { Literal, AnyRun, OneChar };
    Kind kind;
    // A view into the pattern's bytes, so the pattern buffer must outlive the token. It is empty
    // for AnyRun and OneChar.
    QByteArrayView bytes; // the character, for literals
};

// Only 'a' to 'z' change. Every other byte, including those at or above 0x80, comes back
// unchanged.
unsigned char foldAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

bool sameChar(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    // One-byte characters compare without regard to ASCII case. Longer characters must match byte
    // for byte.
    if (a.size() == 1)
        return foldAscii(static_cast<unsigned char>(a[0]))
            == foldAscii(static_cast<unsigned char>(b[0]));
    return a == b;
}

std::vector<PatternToken> tokenize(QByteArrayView pattern, QByteArrayView escape)
{
    std::vector<PatternToken> tokens;
    for (qsizetype at = 0; at < pattern.size();) {
        qsizetype length = gbkCharLength(pattern, at);
        QByteArrayView current = pattern.sliced(at, length);
        // The escape acts only when a character follows it. A trailing escape falls through to the
        // branches below and is read as itself. Example: with escape "\", the pattern "a\%" gives
        // Literal a, Literal %.
        if (!escape.isEmpty() && current == escape && at + length < pattern.size()) {
            at += length;
            length = gbkCharLength(pattern, at);
            tokens.push_back({PatternToken::Kind::Literal, pattern.sliced(at, length)});
        } else if (current == "%") {
            // Consecutive '%' collapse into one AnyRun. Example: "%%x" gives AnyRun, Literal x,
            // which keeps the backtracking below to a single point.
            if (tokens.empty() || tokens.back().kind != PatternToken::Kind::AnyRun)
                tokens.push_back({PatternToken::Kind::AnyRun, {}});
        } else if (current == "_") {
            tokens.push_back({PatternToken::Kind::OneChar, {}});
        } else {
            tokens.push_back({PatternToken::Kind::Literal, current});
        }
        // In the escape branch, `at` and `length` already point at the escaped character, so this
        // steps past it.
        at += length;
    }
    return tokens;
}

// Greedy walk with one backtracking point at the last '%': enough for
// patterns made of literals, '_' and '%'.
bool matchTokens(const std::vector<PatternToken> &tokens, QByteArrayView text)
{
    const auto tokenCount = tokens.size();
    std::size_t tokenAt = 0;
    qsizetype textAt = 0;
    std::size_t starToken = tokenCount; // none yet
    qsizetype starText = 0;
    while (textAt < text.size()) {
        const qsizetype length = gbkCharLength(text, textAt);
        // When the tokens run out but text remains, control falls through to the backtracking
        // below.
        if (tokenAt < tokenCount) {
            const PatternToken &token = tokens[tokenAt];
            if (token.kind == PatternToken::Kind::AnyRun) {
                // The '%' is first tried against zero characters. Its position and the text
                // position are kept so it can later absorb more.
                starToken = tokenAt++;
                starText = textAt;
                continue;
            }
            if (token.kind == PatternToken::Kind::OneChar
                || sameChar(token.bytes, text.sliced(textAt, length))) {
                ++tokenAt;
                textAt += length;
                continue;
            }
        }
        // No '%' has been seen, so a mismatch cannot be retried.
        if (starToken == tokenCount)
            return false;
        // Backtrack: the last '%' takes one more whole character, and matching resumes at the
        // token after it. Example: "%ab" on "aab". The tokens match 'a', then fail on 'b' against
        // 'a'. The '%' then takes the first 'a', and "ab" matches the rest.
        tokenAt = starToken + 1;
        starText += gbkCharLength(text, starText);
        textAt = starText;
    }
    // Trailing '%' tokens match the empty remainder. Any other unmatched token means no match.
    while (tokenAt < tokenCount && tokens[tokenAt].kind == PatternToken::Kind::AnyRun)
        ++tokenAt;
    return tokenAt == tokenCount;
}

// A pattern tokenized once per statement rather than once per row: a title
// search compares it with every title of the catalogue, twice.
struct CompiledPattern
{
    // Members are initialised in declaration order, so `pattern` and `escape` hold their own
    // copies before tokenize() makes views into them.
    CompiledPattern(QByteArrayView patternBytes, QByteArrayView escapeBytes)
        : pattern(patternBytes.toByteArray()),
          escape(escapeBytes.toByteArray()),
          tokens(tokenize(pattern, escape))
    { }
    QByteArray pattern;
    QByteArray escape;
    std::vector<PatternToken> tokens; // views into `pattern`
};

// argv[0] is the pattern and argv[1] the text, as in SQLite's like(X, Y). argv[2] is the ESCAPE
// operand when present.
void likeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // Any NULL operand makes the result NULL.
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    const auto view = [&](int i) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[i]));
        return QByteArrayView(text, sqlite3_value_bytes(argv[i]));
    };
    QByteArrayView escape;
    if (argc == 3) {
        escape = view(2);
        // The escape must be exactly one GBK character. An empty escape or one of several
        // characters is an error.
        if (escape.isEmpty() || gbkCharLength(escape, 0) != escape.size()) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    // The auxdata in slot 0 belongs to the pattern argument. It is reused only when both the
    // pattern and the escape bytes equal the cached ones.
    auto *cached = static_cast<CompiledPattern *>(sqlite3_get_auxdata(context, 0));
    if (cached != nullptr && cached->pattern == view(0) && cached->escape == escape) {
        sqlite3_result_int(context, matchTokens(cached->tokens, view(1)) ? 1 : 0);
        return;
    }
    // Ownership passes to SQLite through sqlite3_set_auxdata, whose deleter frees it.
    auto *compiled = new CompiledPattern(view(0), escape);
    sqlite3_result_int(context, matchTokens(compiled->tokens, view(1)) ? 1 : 0);
    // SQLite may free it at once (a pattern that is not constant): nothing
    // may touch it after this call.
    sqlite3_set_auxdata(context, 0, compiled,
                        [](void *data) { delete static_cast<CompiledPattern *>(data); });
}

} // namespace

// Copies the text, then folds in place while stepping by whole characters. Trail bytes of two-byte
// characters can lie in the ASCII letter range, and they are left untouched.
void appendFoldedGbkAscii(QByteArray &out, QByteArrayView text)
{
    const qsizetype start = out.size();
    out.append(text.data(), text.size());
    char *folded = out.data() + start;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = gbkCharLength(text, at);
        if (length == 1)
            folded[at] = static_cast<char>(foldAscii(static_cast<unsigned char>(folded[at])));
        at += length;
    }
}

QByteArray foldGbkAscii(QByteArrayView text)
{
    QByteArray folded;
    folded.reserve(text.size());
    appendFoldedGbkAscii(folded, text);
    return folded;
}

// Tokenized with no escape, so every '%' and '_' is a wildcard.
struct GbkLikePattern::Compiled
{
    explicit Compiled(QByteArrayView patternBytes)
        : pattern(patternBytes.toByteArray()), tokens(tokenize(pattern, {}))
    { }
    QByteArray pattern;
    std::vector<PatternToken> tokens; // views into `pattern`
};

GbkLikePattern::GbkLikePattern(QByteArrayView pattern)
    : m_compiled(std::make_unique<Compiled>(pattern))
{ }

GbkLikePattern::~GbkLikePattern() = default;

bool GbkLikePattern::matches(QByteArrayView text) const
{
    return matchTokens(m_compiled->tokens, text);
}

bool GbkLikePattern::matchesAnything() const
{
    const auto &tokens = m_compiled->tokens;
    return std::all_of(tokens.begin(), tokens.end(), [](const PatternToken &token) {
        return token.kind == PatternToken::Kind::AnyRun;
    });
}

// At least three tokens are needed: '%', one or more literals, '%'. "%%" collapses to a single
// token and is rejected here. Example: "%ab%" gives "AB". "%a_b%" gives nothing because '_' is not
// a literal.
std::optional<QByteArray> GbkLikePattern::foldedInfix() const
{
    const auto &tokens = m_compiled->tokens;
    if (tokens.size() < 3 || tokens.front().kind != PatternToken::Kind::AnyRun
        || tokens.back().kind != PatternToken::Kind::AnyRun)
        return std::nullopt;
    QByteArray folded;
    for (std::size_t i = 1; i + 1 < tokens.size(); ++i) {
        const QByteArrayView bytes = tokens[i].bytes;
        if (tokens[i].kind != PatternToken::Kind::Literal)
            return std::nullopt;
        // A stray lead byte could read as part of a longer character in a
        // text, so equal bytes would no longer mean equal characters.
        if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) >= 0x80)
            return std::nullopt;
        if (bytes.size() == 1)
            folded += static_cast<char>(foldAscii(static_cast<unsigned char>(bytes[0])));
        else
            folded += bytes;
    }
    return folded;
}

// Tokenizes on every call. GbkLikePattern avoids this when one pattern meets many texts.
bool gbkLike(QByteArrayView pattern, QByteArrayView text, QByteArrayView escape)
{
    return matchTokens(tokenize(pattern, escape), text);
}

// Registered for two and three arguments, covering LIKE with and without ESCAPE. Because of the
// short-circuit, a failure on the first registration skips the second. DETERMINISTIC and INNOCUOUS
// let SQLite use the function where only such functions are allowed.
bool registerGbkLike(sqlite3 *connection)
{
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function(connection, "like", 2, flags, nullptr, likeFunction, nullptr,
                                   nullptr)
        == SQLITE_OK
        && sqlite3_create_function(connection, "like", 3, flags, nullptr, likeFunction, nullptr,
                                   nullptr)
        == SQLITE_OK;
}

} // namespace songtao
