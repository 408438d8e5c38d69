/*
 * Turns symbol counts into Huffman codes in two steps: buildCodeLengths chooses a length per
 * symbol, then buildCodes numbers the codes from the lengths alone, so a decoder that knows the
 * lengths can rebuild them. The codes come out bit-reversed, because deflate sends a code from its
 * top bit while its bytes fill from the lowest.
 */
#include "backup/zip/zip_huffman.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sr::zip {

void buildCodeLengths(const std::uint32_t* freq, int n, int maxBits, std::uint8_t* lengths) {
    std::memset(lengths, 0, static_cast<std::size_t>(n));
    std::vector<std::pair<std::uint32_t, int>> leaves; // (frequency, symbol)
    leaves.reserve(static_cast<std::size_t>(n));
    for (int s = 0; s < n; ++s)
        if (freq[s])
            leaves.emplace_back(freq[s], s);
    // Pad to two codes with unused symbols of frequency zero.
    for (int s = 0; leaves.size() < 2 && s < n; ++s)
        if (!freq[s])
            leaves.emplace_back(0u, s);
    std::sort(leaves.begin(), leaves.end());
    const int m = static_cast<int>(leaves.size());

    // Two-queue Huffman: leaves in order, internal nodes are made in non-decreasing weight order.
    std::vector<std::uint64_t> weight(static_cast<std::size_t>(2 * m));
    std::vector<int> parent(static_cast<std::size_t>(2 * m), -1);
    for (int i = 0; i < m; ++i)
        weight[i] = leaves[i].first;
    int nextLeaf = 0, nextNode = m, made = m;
    // Takes the lighter front of the two queues. On a tie the leaf goes first, which keeps the
    // tree shallow.
    auto take = [&]() {
        if (nextLeaf < m && (nextNode >= made || weight[nextLeaf] <= weight[nextNode]))
            return nextLeaf++;
        return nextNode++;
    };
    while (made < 2 * m - 1) {
        const int a = take();
        const int b = take();
        weight[made] = weight[a] + weight[b];
        parent[a] = parent[b] = made;
        ++made;
    }
    // Depths: the root is the last node made.
    std::vector<int> depth(static_cast<std::size_t>(2 * m), 0);
    // A parent always has a higher index than its children, so its depth is known first. Counts 1,
    // 1, 2, 4 give depths 3, 3, 2, 1.
    for (int i = 2 * m - 3; i >= 0; --i)
        depth[i] = depth[parent[i]] + 1;

    int blCount[64] = {};
    int maxDepth = 0;
    for (int i = 0; i < m; ++i) {
        ++blCount[depth[i]];
        maxDepth = std::max(maxDepth, depth[i]);
    }
    if (maxDepth > maxBits) {
        for (int d = maxBits + 1; d <= maxDepth; ++d) {
            blCount[maxBits] += blCount[d];
            blCount[d] = 0;
        }
        // Measures the code space in units of the longest code; a complete code fills exactly 1 <<
        // maxBits. Cutting depths 4, 4, 3, 2, 1 to 3 bits gives 3 + 2 + 4 = 9 instead of 8.
        std::uint64_t total = 0;
        for (int d = 1; d <= maxBits; ++d)
            total += static_cast<std::uint64_t>(blCount[d]) << (maxBits - d);
        while (total != (1ull << maxBits)) {
            // Each round drops one longest code and splits a shorter one in two, which keeps the
            // number of codes and frees one unit. The example ends with lengths 3, 3, 3, 3, 1.
            --blCount[maxBits];
            for (int d = maxBits - 1; d > 0; --d) {
                if (blCount[d]) {
                    --blCount[d];
                    blCount[d + 1] += 2;
                    break;
                }
            }
            --total;
        }
    }
    // The least frequent symbols take the longest codes.
    int idx = 0;
    for (int d = std::min(maxDepth, maxBits); d >= 1; --d)
        for (int k = 0; k < blCount[d]; ++k)
            lengths[leaves[idx++].second] = static_cast<std::uint8_t>(d);
}

void buildCodes(const std::uint8_t* lengths, int n, std::uint16_t* codes) {
    unsigned count[16] = {};
    for (int s = 0; s < n; ++s)
        ++count[lengths[s]];
    // Unused symbols take no code space; counting them would shift the first codes.
    count[0] = 0;
    unsigned next[16];
    unsigned code = 0;
    for (int len = 1; len <= 15; ++len) {
        // Lengths 2, 1, 3, 3 give first codes 0, 2 and 6, so the symbols get 10, 0, 110 and 111.
        // Lengths must not exceed 15.
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    for (int s = 0; s < n; ++s) {
        const unsigned len = lengths[s];
        codes[s] = 0;
        if (!len)
            continue;
        const unsigned c = next[len]++;
        unsigned rev = 0;
        // Mirrors the code within its length: 110 becomes 011.
        for (unsigned i = 0; i < len; ++i)
            rev |= ((c >> i) & 1u) << (len - 1 - i);
        codes[s] = static_cast<std::uint16_t>(rev);
    }
}

} // namespace sr::zip
