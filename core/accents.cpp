/*
 * Folds accented letters to plain ones and sorts texts by keys made from the folded, lower-case
 * form. Both public folders share Fold and differ in what they do on failure. QuickSort checks the
 * range, builds one key per element in it, then SortRange orders keys and items together, so no
 * key is computed twice.
 */
#include "core/accents.h"

#include <QString>

#include "core/error_trap.h"
#include "core/vb_strings.h"
#include "platform/error/vb_error.h"

namespace sr {
namespace {

// Accented letters and their plain letters, position for position.
constexpr std::u32string_view kAccented = U"ÀÁÂÃÄÅàáâãäåÒÓÔÕÖØòóôõöøÈÉÊËèéêëÌÍÎÏìíîïÙÚÛÜùúûüÿÑñÇç";
constexpr std::u32string_view kPlain = U"AAAAAAaaaaaaOOOOOOooooooEEEEeeeeIIIIiiiiUUUUuuuuyNnCc";
static_assert(kAccented.size() == 53 && kPlain.size() == 53);

std::string Fold(std::string_view text) {
    std::u32string u = ToU32(text);
    for (char32_t& c : u)
        c = FoldAccent(c);
    return FromU32(u);
}

void SortRange(std::vector<std::string>& items, std::vector<std::u16string>& keys, std::int32_t lo,
               std::int32_t hi) {
    std::int32_t i = lo, j = hi;
    // The pivot is copied, because the swaps below move the keys about. For lo 0 and hi 4 it is
    // the key at index 2.
    const std::u16string pivot = keys[static_cast<std::size_t>((lo + hi) / 2)];
    auto at = [&](std::int32_t k) -> const std::u16string& { return keys[static_cast<std::size_t>(k)]; };
    do {
        while (at(i) < pivot && i < hi)
            ++i;
        while (pivot < at(j) && j > lo)
            --j;
        // Equal keys are swapped too, which moves both indexes on and lets the loop end. Each item
        // moves with its key, so one index serves both vectors.
        if (i <= j) {
            std::swap(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(j)]);
            std::swap(keys[static_cast<std::size_t>(i)], keys[static_cast<std::size_t>(j)]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (lo < j)
        SortRange(items, keys, lo, j);
    if (i < hi)
        SortRange(items, keys, i, hi);
}

} // namespace

char32_t FoldAccent(char32_t c) {
    if (c < 0xC0 || c > 0xFF)
        return c;
    // The range also holds characters outside the table, such as the multiplication sign; these
    // come back unchanged.
    auto at = kAccented.find(c);
    return at == std::u32string_view::npos ? c : kPlain[at];
}

std::string NoAccents(std::string_view text) {
    return TrapOr("NoAccents (core/accents.cpp)", {}, [&] { return Fold(text); });
}

std::string SansAccents(std::string_view text) {
    try {
        return Fold(text);
    } catch (...) {
        // Any exception gives back the whole text unfolded.
        return std::string(text);
    }
}

std::u16string SortKey(std::string_view text) {
    const std::string folded = NoAccents(LCase(text));
    const QString q = QString::fromStdString(folded);
    return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<std::size_t>(q.size()));
}

void QuickSort(std::vector<std::string>& items, std::int32_t lo, std::int32_t hi) {
    Trap("QuickSort (core/accents.cpp)", [&] {
        // This also resets lo. An empty array then gets hi -1 and fails the check below.
        if (hi == 0) {
            lo = 0;
            hi = static_cast<std::int32_t>(items.size()) - 1;
        }
        if (items.empty() || hi < lo || lo < 0 || hi >= static_cast<std::int32_t>(items.size()))
            throw VbError(err::kSubscriptOutOfRange, "Subscript out of range");
        std::vector<std::u16string> keys(items.size());
        for (std::int32_t k = lo; k <= hi; ++k)
            keys[static_cast<std::size_t>(k)] = SortKey(items[static_cast<std::size_t>(k)]);
        SortRange(items, keys, lo, hi);
    });
}

} // namespace sr
