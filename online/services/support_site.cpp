/*
 * Builds the addresses and form bodies sent to the support site and turns its plain-text replies
 * into decisions. A version reply is split into path, digits and proof; the digits then go with
 * the news page and a baseline into the update decision. The link checks at the end compare parsed
 * URLs, not text prefixes. Nothing here keeps state, so results depend on the arguments alone.
 */
#include "online/services/support_site.h"

#include <QUrl>

#include "core/version.h"

namespace sr::online {

std::string ProgramVersion::digits() const {
    return std::to_string(major) + std::to_string(minor) + std::to_string(revision);
}

std::string ProgramVersion::dotted() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

std::string DigitsOf(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9')
            out += c;
    return out;
}

std::string LastVersionUrl(const std::string& siteUrl, bool preChannel, bool manual,
                           const std::string& prAfterDate) {
    std::string url = siteUrl + "/checkupdate.php?lastver&filepath";
    if (preChannel)
        url += "&pre";
    // The date is appended as it stands, so it must already be fit for a query string.
    if (!manual)
        url += "&datever=" + prAfterDate;
    return url;
}

std::string NewsUrl(const std::string& siteUrl, int backColor, int foreColor, const ProgramVersion& v,
                    bool preChannel, bool startMode, const std::string& prAfterDate) {
    std::string url = siteUrl + "/checkupdate.php?b=" + std::to_string(backColor) +
                      "&f=" + std::to_string(foreColor) + "&v=" + v.dotted();
    if (preChannel)
        url += "&pre";
    if (startMode)
        url += "&datever=" + prAfterDate;
    return url;
}

VersionReply ParseVersionReply(std::string_view text) {
    VersionReply r;
    // Only this exact text counts as a failure; with anything after it, the reply is read as a
    // path.
    if (text == "failed") {
        r.failed = true;
        return r;
    }
    // Without a line break the whole text is the first line. Trailing blanks and carriage returns
    // go, so "setup/x_123.exe \r\n" gives the path "setup/x_123.exe" and the digits "123".
    std::string_view first = text.substr(0, text.find('\n'));
    while (!first.empty() && (first.back() == '\r' || first.back() == ' '))
        first.remove_suffix(1);
    r.filePath = std::string(first);
    r.digits = DigitsOf(first);
    r.proof = ParseUpdateProof(text);
    return r;
}

UpdateDecision DecideUpdate(std::string_view newsPage, const std::string& replyDigits,
                            const std::string& baseline) {
    // The order matters: "no_update" in the page wins over any version. Then unknown digits or a
    // baseline ahead of the reply give the star, and equal versions the plain label. Only a newer
    // reply, such as 124 against 123, shows the window.
    if (newsPage.find("no_update") != std::string_view::npos)
        return {};
    if (replyDigits.empty())
        return {true};
    const int c = CompareVersionDigits(baseline, replyDigits);
    if (c > 0)
        return {true};
    if (c == 0)
        return {};
    return {false, "sCheckUpdateAvail", true};
}

std::string IgnoredVersionText(std::string_view reply) {
    std::string out;
    // Dots outside the version stay too: "setup/x_1.2.3.exe" becomes "1.2.3." with the extension's
    // dot.
    for (char c : reply.substr(0, reply.find_first_of("\r\n")))
        if ((c >= '0' && c <= '9') || c == '.')
            out += c;
    return out;
}

std::string DownloadFailedText(const std::string& message, const std::string& reason) {
    return reason.empty() ? message : message + "\r\n\r\nReason: " + reason;
}

std::string DownloadLogPage(const std::string& updateFilePath) {
    auto removeAll = [](std::string s, const std::string& part) {
        for (std::size_t at; (at = s.find(part)) != std::string::npos;)
            s.erase(at, part.size());
        return s;
    };
    if (updateFilePath.find("pbfiles/") != std::string::npos)
        return removeAll(updateFilePath, "pbfiles/") + " (Pre-release)";
    return removeAll(updateFilePath, "setup/");
}

std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    auto enc = [](const std::string& s) {
        static const char* digits = "0123456789ABCDEF";
        std::string out;
        // Unsigned, so that bytes from 128 up give a table index of 0 to 15 after the shift: "é"
        // is C3 A9 in UTF-8 and becomes "%C3%A9".
        for (unsigned char c : s) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                c == '.' || c == '_' || c == '*')
                out += char(c);
            else if (c == ' ')
                out += '+';
            else {
                out += '%';
                out += digits[c >> 4];
                out += digits[c & 15];
            }
        }
        return out;
    };
    std::string body;
    for (const auto& [name, value] : fields) {
        // Each pair adds at least "=", so the body is empty only before the first one, even when
        // values are empty.
        if (!body.empty())
            body += '&';
        body += enc(name) + "=" + enc(value);
    }
    return body;
}

bool IsHttpsSite(const std::string& siteUrl) {
    const QUrl u(QString::fromStdString(siteUrl), QUrl::StrictMode);
    return u.isValid() && u.scheme() == QLatin1String("https") && !u.host().isEmpty();
}

bool IsSiteLink(const std::string& url, const std::string& siteUrl) {
    const QUrl link(QString::fromStdString(url), QUrl::StrictMode);
    const QUrl site(QString::fromStdString(siteUrl), QUrl::StrictMode);
    return IsHttpsSite(siteUrl) && link.isValid() && link.scheme() == QLatin1String("https") &&
           link.userInfo().isEmpty() && link.host().compare(site.host(), Qt::CaseInsensitive) == 0 &&
           link.port(443) == site.port(443);
}

} // namespace sr::online
