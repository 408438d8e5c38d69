/*
 * Matches names against wildcard patterns. Text and pattern are decoded into whole characters, the
 * pattern becomes a list of elements, and one matcher walks the two side by side. The two entry
 * points differ in how they build that list: likeMatch goes through parseLike, while fileSpecMatch
 * lowers both sides and builds its own, where "#" and "[" are plain literals.
 */
#include "backup/zip/zip_pattern.h"

#include <string>
#include <vector>

#include "backup/zip/zip_text.h"

namespace sr::zip {

namespace {

std::u32string decode(std::string_view s) {
    std::u32string out;
    std::size_t pos = 0;
    // Ends only because nextChar moves pos forward.
    while (pos < s.size())
        out.push_back(nextChar(s, pos));
    return out;
}

// One pattern element: a literal, "?", "*", "#" or a bracket set.
struct Elem {
    enum Kind { Lit, One, Any, Digit, Set } kind = Lit;
    char32_t c = 0;
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;
};

Elem makeElem(Elem::Kind kind, char32_t c = 0) {
    Elem e;
    e.kind = kind;
    e.c = c;
    return e;
}

std::vector<Elem> parseLike(const std::u32string& p) {
    std::vector<Elem> out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        if (c == U'?') {
            out.push_back(makeElem(Elem::One));
        } else if (c == U'*') {
            out.push_back(makeElem(Elem::Any));
        } else if (c == U'#') {
            out.push_back(makeElem(Elem::Digit));
        } else if (c == U'[') {
            // The search starts right after "[", so "]" can't be a set member: "[]" matches no
            // character and "[!]" matches any one.
            const std::size_t close = p.find(U']', i + 1);
            if (close == std::u32string::npos) { // an unclosed bracket is a literal
                out.push_back(makeElem(Elem::Lit, c));
                continue;
            }
            Elem e = makeElem(Elem::Set);
            std::size_t j = i + 1;
            if (j < close && p[j] == U'!') {
                e.negate = true;
                ++j;
            }
            for (; j < close; ++j) {
                // A range needs an end before the bracket: "[a-z]" gives (a, z), but "[a-]" gives
                // "a" and "-" as single members.
                if (j + 2 < close && p[j + 1] == U'-') {
                    e.ranges.emplace_back(p[j], p[j + 2]);
                    j += 2;
                } else {
                    e.ranges.emplace_back(p[j], p[j]);
                }
            }
            out.push_back(std::move(e));
            i = close;
        } else {
            out.push_back(makeElem(Elem::Lit, c));
        }
    }
    return out;
}

bool elemMatches(const Elem& e, char32_t c) {
    switch (e.kind) {
    case Elem::Lit:
        return e.c == c;
    case Elem::One:
        return true;
    case Elem::Digit:
        return c >= U'0' && c <= U'9';
    case Elem::Set: {
        bool in = false;
        for (const auto& [lo, hi] : e.ranges)
            if (c >= lo && c <= hi)
                in = true;
        return in != e.negate;
    }
    // matchElems handles "*" itself before it calls here.
    case Elem::Any:
        break;
    }
    return false;
}

// Iterative glob match with backtracking to the last "*" (linear in practice, no recursion).
bool matchElems(const std::u32string& text, const std::vector<Elem>& pat) {
    std::size_t t = 0, p = 0;
    std::size_t starP = std::u32string::npos, starT = 0;
    while (t < text.size()) {
        if (p < pat.size() && pat[p].kind == Elem::Any) {
            // The star first takes an empty run; starP and starT remember where to resume.
            starP = p++;
            starT = t;
        } else if (p < pat.size() && elemMatches(pat[p], text[t])) {
            ++p;
            ++t;
        } else if (starP != std::u32string::npos) {
            // The last star takes one more character and the rest is retried. With "a*bc" on
            // "abbc", "c" fails at the second "b", so the star takes the first "b" and "bc" then
            // fits. Earlier stars need no retry, as their shortest run leaves the most text.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Leftover stars match nothing, so an empty text fits "*".
    while (p < pat.size() && pat[p].kind == Elem::Any)
        ++p;
    return p == pat.size();
}

} // namespace

bool likeMatch(std::string_view text, std::string_view pattern) {
    return matchElems(decode(text), parseLike(decode(pattern)));
}

bool fileSpecMatch(std::string_view name, std::string_view mask) {
    // Elsewhere the dot is literal: "a*.*" still needs one.
    if (mask == "*.*" || mask == "*")
        return true;
    const std::u32string m = decode(lowerText(mask));
    std::vector<Elem> pat;
    for (char32_t c : m) {
        if (c == U'*')
            pat.push_back(makeElem(Elem::Any));
        else if (c == U'?')
            pat.push_back(makeElem(Elem::One));
        else
            pat.push_back(makeElem(Elem::Lit, c));
    }
    return matchElems(decode(lowerText(name)), pat);
}

} // namespace sr::zip
