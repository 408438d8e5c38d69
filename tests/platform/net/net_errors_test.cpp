/*
 * Pins the numbers that errno values and getaddrinfo failures turn into, and the texts found for
 * such numbers. The expected results are written as literals, so a constant that changes in the
 * code under test shows up as a failure here. The system texts and the HTTP-service texts are two
 * separate lookups, and the last test checks where one ends and the other begins.
 */
#include "platform/net/net_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <netdb.h>

using namespace sr::net;

TEST(NetErrors, ErrnoMapsToWindowsSocketNumbers) {
    const struct {
        int errnoValue;
        int wsa;
    } cases[] = {
        {EWOULDBLOCK, 10035},  {EINPROGRESS, 10035},
        {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060},
        {ECONNRESET, 10054},   {ENOTCONN, 10057},
        {EINTR, 10004},        {EADDRINUSE, 10048},
        {ENETUNREACH, 10051},  {EHOSTUNREACH, 10065},
        {EMFILE, 10024},       {ECONNABORTED, 10053},
        {EPIPE, 10054},        {0, 0},
    };
    // Several errno values share a number (EWOULDBLOCK and EINPROGRESS both give 10035), so the
    // mapping cannot be reversed. Zero has to stay zero, or success would read as an error.
    for (const auto& c : cases)
        EXPECT_EQ(WsaErrorFromErrno(c.errnoValue), c.wsa) << "errno " << c.errnoValue;
}

TEST(NetErrors, LookupFailuresMapToHostErrors) {
    EXPECT_EQ(WsaErrorFromAddrInfo(EAI_NONAME, 0), 11001);
    EXPECT_EQ(WsaErrorFromAddrInfo(EAI_AGAIN, 0), 11002);
    EXPECT_EQ(WsaErrorFromAddrInfo(EAI_FAIL, 0), 11003);
    // EAI_SYSTEM means the real reason is in errno, so the second argument goes through the errno
    // mapping: ECONNREFUSED gives 10061, as in the table above.
    EXPECT_EQ(WsaErrorFromAddrInfo(EAI_SYSTEM, ECONNREFUSED), 10061);
}

TEST(NetErrors, TextsForKnownNumbersAndNoneForUnknown) {
    for (std::uint32_t code :
         {10004u, 10035u, 10054u, 10057u, 10060u, 10061u, 11001u, 0x800705B4u, 0x80072746u}) {
        const std::string t = SystemErrorText(code);
        EXPECT_FALSE(t.empty()) << code;
        EXPECT_NE(t.back(), '\n') << code;
    }
    // The low 16 bits of 0x800705B4 are 0x05B4, which is 1460, so both forms must find the same
    // text.
    EXPECT_EQ(SystemErrorText(0x800705B4u), SystemErrorText(1460u));
    EXPECT_TRUE(SystemErrorText(4242u).empty());
    EXPECT_TRUE(SystemErrorText(0x80072EE5u).empty());   // an HTTP-service number: not a system text
    // 0x2EE5 is 12005.
    EXPECT_FALSE(WinHttpErrorText(0x80072EE5u).empty()); // found by its low 16 bits
    EXPECT_TRUE(WinHttpErrorText(10060u).empty());
}
