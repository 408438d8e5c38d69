// The site's addresses and bodies, the update rules, and which links may leave the program.
#include <gtest/gtest.h>

#include "core/version.h"
#include "online/services/support_site.h"

namespace sr::online {
namespace {

// Each row runs a reply through ParseVersionReply and hands its digits, with the page and the
// baseline, to DecideUpdate. A page holding no_update wins even over version 2.0.0. Missing digits
// or an older version give the starred "last" label, an equal version the plain one, and only a
// newer version shows the window: 1.0.1 becomes 101, which is above 100.
TEST(UpdateRules, FirstMatchingRuleDecidesLabelAndWindow) {
    struct Row {
        const char* page;
        const char* reply;
        // The version to compare with, its dots dropped: 100 stands for 1.0.0 and 999 for 9.9.9.
        const char* baseline;
        // Set when the reply has no digits or is older than the baseline; an equal version leaves
        // it off.
        bool star;
        const char* key;
        bool shown;
    } rows[] = {
        {"<p>no_update</p>", "setup/Stingrack_2.0.0", "100", false, "sCheckUpdateLast", false},
        {"news", "setup/Stingrack", "100", true, "sCheckUpdateLast", false},
        {"news", "", "100", true, "sCheckUpdateLast", false},
        {"news", "setup/Stingrack_0.9.9", "100", true, "sCheckUpdateLast", false},
        {"news", "setup/Stingrack_1.0.0", "100", false, "sCheckUpdateLast", false},
        {"news", "setup/Stingrack_1.0.1", "100", false, "sCheckUpdateAvail", true},
        // as numbers: 10.0.0 is newer than 9.9.9, and 9.9.9 older than 10.0.0
        {"news", "setup/Stingrack_10.0.0", "999", false, "sCheckUpdateAvail", true},
        {"news", "setup/Stingrack_9.9.9", "1000", true, "sCheckUpdateLast", false},
    };
    for (const Row& r : rows) {
        const VersionReply reply = ParseVersionReply(r.reply);
        // Only the digits reach the decision, so neither the path nor the proof of the reply can
        // change a row's result.
        const UpdateDecision d = DecideUpdate(r.page, reply.digits, r.baseline);
        EXPECT_EQ(d.star, r.star) << r.reply;
        EXPECT_STREQ(d.labelKey, r.key) << r.reply;
        EXPECT_EQ(d.showWindow, r.shown) << r.reply;
    }
}

// The reply mixes CRLF and LF line ends on purpose: the path must come out without its carriage
// return, and the proof lines must still be found after it.
TEST(UpdateRules, VersionReplyCarriesPathDigitsAndProof) {
    const VersionReply r = ParseVersionReply("pbfiles/Stingrack_1.2.3\r\nsha256=ABCDEF\ned25519=c2ln\n");
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.filePath, "pbfiles/Stingrack_1.2.3");
    EXPECT_EQ(r.digits, "123") << "the checksum's digits are not the version's";
    // The checksum is lowered to the form QByteArray::toHex writes, while the signature below
    // keeps its case, because case carries meaning in base64.
    EXPECT_EQ(r.proof.sha256Hex, "abcdef");
    EXPECT_EQ(r.proof.signatureB64, "c2ln");
    EXPECT_TRUE(ParseVersionReply("failed").failed);
    EXPECT_FALSE(ParseVersionReply("failed\n").failed) << "only the exact text means failure";
}

// Only the sign of the result counts. Compared as text, "1000" would sort before "999"; a leading
// zero adds nothing, and no digits at all rank below "1".
TEST(UpdateRules, VersionDigitsCompareAsNumbers) {
    EXPECT_GT(CompareVersionDigits("1000", "999"), 0);
    EXPECT_LT(CompareVersionDigits("999", "1000"), 0);
    EXPECT_EQ(CompareVersionDigits("0100", "100"), 0);
    EXPECT_LT(CompareVersionDigits("", "1"), 0);
}

TEST(SiteRequests, AddressesCarryChannelAndDate) {
    EXPECT_EQ(LastVersionUrl("https://s.example", false, false, "2026-01-02"),
              "https://s.example/checkupdate.php?lastver&filepath&datever=2026-01-02");
    EXPECT_EQ(LastVersionUrl("https://s.example", true, true, "2026-01-02"),
              "https://s.example/checkupdate.php?lastver&filepath&pre");
    // The colours go out as signed decimals and the version triple is joined with dots.
    EXPECT_EQ(NewsUrl("https://s.example", -2147483633, 0, {1, 2, 3}, true, true, "2026-01-02"),
              "https://s.example/checkupdate.php?b=-2147483633&f=0&v=1.2.3&pre&datever=2026-01-02");
    EXPECT_EQ(NewsUrl("https://s.example", 15790320, 0, {1, 2, 3}, false, false, "2026-01-02"),
              "https://s.example/checkupdate.php?b=15790320&f=0&v=1.2.3");
}

TEST(SiteRequests, LogPageIgnoredTextAndFormBody) {
    EXPECT_EQ(DownloadLogPage("setup/Stingrack_1.2.3"), "Stingrack_1.2.3");
    // The folder is dropped from the logged name, but pbfiles leaves its trace as the pre-release
    // suffix.
    EXPECT_EQ(DownloadLogPage("pbfiles/Stingrack_1.2.3"), "Stingrack_1.2.3 (Pre-release)");
    EXPECT_EQ(IgnoredVersionText("1.2.3\r\n<script>"), "1.2.3");
    // A leading letter is skipped and the text ends at the first character that is neither digit
    // nor dot, so nothing after the version survives.
    EXPECT_EQ(IgnoredVersionText("v10.0.0; rm -rf"), "10.0.0");
    // A space becomes a plus, so a real plus must become %2B; é is sent as its two UTF-8 bytes, C3
    // and A9.
    EXPECT_EQ(FormEncode({{"username", "Jo Ann"}, {"password", "a&b+c%d=e"}, {"subject", "é"}}),
              "username=Jo+Ann&password=a%26b%2Bc%25d%3De&subject=%C3%A9");
}

// The host must match as a whole and without regard to case. A longer host that starts with the
// site's name, the name inside a query, another port, a user part and a relative path are all
// refused.
TEST(SiteLinks, OnlyHttpsPagesOfTheSiteOpen) {
    const std::string site = "https://www.stingrack.example";
    struct Row {
        const char* url;
        bool opens;
    } rows[] = {
        {"https://www.stingrack.example/support/viewtopic.php?t=5", true},
        {"https://WWW.stingrack.example/", true},
        {"http://www.stingrack.example/support/", false},
        {"https://www.stingrack.example.evil.example/", false},
        {"https://evil.example/?www.stingrack.example", false},
        {"https://www.stingrack.example:8443/", false},
        {"https://user@www.stingrack.example/", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"/support/relative", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IsSiteLink(r.url, site), r.opens) << r.url;
    // Scheme and host agree with the site here, so it is the missing https alone that refuses the
    // link.
    EXPECT_FALSE(IsSiteLink("http://s.example/a", "http://s.example")) << "a plain-http site opens nothing";
    EXPECT_TRUE(IsHttpsSite("https://127.0.0.1:4443"));
    EXPECT_FALSE(IsHttpsSite("http://127.0.0.1:4443"));
}

} // namespace
} // namespace sr::online
