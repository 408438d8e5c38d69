#pragma once
// What the player sends to its support site and how it reads the replies: the request addresses, the
// form bodies, the update rules, and which links may leave the program. Pure functions; any thread.
#include <string>
#include <string_view>
#include <vector>

#include "online/services/update_package.h"

namespace sr::online {

struct ProgramVersion {
    int major = 0, minor = 0, revision = 0;
    std::string digits() const; // "123" for 1.2.3
    std::string dotted() const; // "1.2.3"
};

// The characters "0" to "9" of the text, in their order.
std::string DigitsOf(std::string_view text);

// The last-version request: "/checkupdate.php?lastver&filepath", "&pre" for the pre-release channel,
// "&datever=" + date unless the check is manual.
std::string LastVersionUrl(const std::string& siteUrl, bool preChannel, bool manual,
                           const std::string& prAfterDate);
// The news page: colours as signed decimals, the running version; at start-up also "&datever=".
std::string NewsUrl(const std::string& siteUrl, int backColor, int foreColor, const ProgramVersion& v,
                    bool preChannel, bool startMode, const std::string& prAfterDate);

// The version reply: the first line is the update file's path below the site (its only digits are the
// version's); "sha256=" and "ed25519=" lines follow. "failed" means the site could not answer.
struct VersionReply {
    bool failed = false;
    std::string filePath;
    std::string digits;
    UpdateProof proof;
};
VersionReply ParseVersionReply(std::string_view text);

// The outcome of a check: the status label's language key, with "*" in front when the published version
// is older than the baseline or unknown, and whether the window shows.
struct UpdateDecision {
    bool star = false;
    const char* labelKey = "sCheckUpdateLast";
    bool showWindow = false;
};
UpdateDecision DecideUpdate(std::string_view newsPage, const std::string& replyDigits,
                            const std::string& baseline);

// What "Ignore this update" stores: only the digits and dots of the reply's first line.
std::string IgnoredVersionText(std::string_view reply);

// The download log's "page": the path without "setup/"; a "pbfiles/" path without that part and with
// " (Pre-release)" after it.
std::string DownloadLogPage(const std::string& updateFilePath);

// The failed download's message: the language text, then the reason on a line of its own (no reason:
// the text alone).
std::string DownloadFailedText(const std::string& message, const std::string& reason);

// application/x-www-form-urlencoded of the UTF-8 bytes: unreserved characters kept, blank as "+", the
// rest as %XX; pairs in the given order.
std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);

// True for an absolute https URL on the site's own host (and port); anything else never opens.
bool IsSiteLink(const std::string& url, const std::string& siteUrl);
// True when the site's address is https (account data goes nowhere else).
bool IsHttpsSite(const std::string& siteUrl);

} // namespace sr::online
