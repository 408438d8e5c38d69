/*
 * Answers whether a domain is a public suffix from three sets of rules kept in one process-wide
 * list. The first question about a name with a dot parses the file under the list's lock, and
 * later questions reuse the sets. A file that cannot be opened gives empty sets, and these are
 * kept too, so it is not tried again until the path is set anew.
 */
#include "platform/crypto/public_suffix.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <unordered_set>

#include "platform/sync/lock.h"

namespace sr::platform::crypto {
namespace {

struct SuffixRules {
    std::unordered_set<std::string> exact;      // "co.uk"
    std::unordered_set<std::string> wildcard;   // "ck" for the rule "*.ck": every name one label below
    std::unordered_set<std::string> exceptions; // "www.ck" for "!www.ck"
};

// Each rule is the first word of a line; "//" starts a comment line.
SuffixRules ReadRules(const std::string& path) {
    SuffixRules rules;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 2, "//") == 0)
            continue;
        // When nothing follows the rule, find_first_of gives npos and substr cuts the huge count
        // at the end of the line.
        std::string rule = line.substr(start, line.find_first_of(" \t\r", start) - start);
        std::transform(rule.begin(), rule.end(), rule.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (rule.rfind('!', 0) == 0)
            rules.exceptions.insert(rule.substr(1));
        else if (rule.rfind("*.", 0) == 0)
            rules.wildcard.insert(rule.substr(2));
        else
            rules.exact.insert(rule);
    }
    return rules;
}

struct SuffixList {
    sync::Mutex lock;
    std::string path = PublicSuffixListPath();
    std::optional<SuffixRules> rules SR_GUARDED_BY(lock);
};

SuffixList& List() {
    static SuffixList list;
    return list;
}

} // namespace

const char* PublicSuffixListPath() {
    return "/usr/share/publicsuffix/public_suffix_list.dat";
}

bool IsPublicSuffix(std::string_view domain) {
    const size_t dot = domain.find('.');
    if (dot == std::string_view::npos)
        return true; // every top-level name is one
    SuffixList& list = List();
    const sync::LockGuard<sync::Mutex> guard(list.lock);
    if (!list.rules)
        list.rules = ReadRules(list.path);
    const std::string name(domain);
    if (list.rules->exceptions.count(name) != 0)
        return false;
    return list.rules->exact.count(name) != 0 || list.rules->wildcard.count(name.substr(dot + 1)) != 0;
}

namespace testing {
void UsePublicSuffixList(const std::string& path) {
    SuffixList& list = List();
    const sync::LockGuard<sync::Mutex> guard(list.lock);
    list.path = path.empty() ? PublicSuffixListPath() : path;
    list.rules.reset();
}
} // namespace testing

} // namespace sr::platform::crypto
