#pragma once
// A seeded byte mutator for the fixed-count fuzz drivers: the same seed gives the same inputs, so a
// failing run repeats exactly. Each call applies one to six edits: overwrite, delete, insert a token,
// insert a run of one byte, or cut the tail.
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace sr::test {

inline std::string Mutate(std::string data, std::mt19937& rng, const std::vector<std::string_view>& tokens) {
    const int steps = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < steps; ++i) {
        const std::size_t pos = data.empty() ? 0 : rng() % data.size();
        switch (rng() % 5) {
        case 0:
            if (!data.empty())
                data[pos] = static_cast<char>(rng());
            break;
        case 1:
            data.erase(pos, 1 + rng() % 8);
            break;
        case 2:
            if (!tokens.empty())
                data.insert(pos, tokens[rng() % tokens.size()]);
            break;
        case 3:
            data.insert(pos, 1 + rng() % 4, static_cast<char>(rng()));
            break;
        default:
            data.resize(pos);
            break;
        }
    }
    return data;
}

} // namespace sr::test
