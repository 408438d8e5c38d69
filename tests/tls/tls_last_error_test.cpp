// Recording an error queues the fatal alert, closes the connection, and is the record's last error.
#include "tests/tls/tls_test_util.h"
#include "tls/tls_alert.h"
#include "tls/tls_error.h"
#include "tls/tls_last_error.h"

#include <gtest/gtest.h>

namespace sr::tls {
namespace {
using test::Hex;

TEST(TlsLastError, AlertCodeQueuesAFatalAlertAndCloses) {
    TlsContext ctx;
    ctx.State = kStateExpectExtensions;
    pvTlsSetLastError(ctx, kTlsErrorNumber, "mdTlsThunks.TlsHandshake", "Invalid remote key", 47);
    EXPECT_EQ(ctx.State, kStateClosed);
    EXPECT_EQ(ctx.LastAlertCode, 47);
    EXPECT_EQ(ctx.LastErrDesc, "Invalid remote key");
    // Size says how much of Data is in use, so the comparison stops there. The record is type 21,
    // version 0303 and length 2, then level 2 (fatal) and code 47 = 0x2f.
    EXPECT_EQ(Bytes(ctx.SendBuffer.Data.begin(), ctx.SendBuffer.Data.begin() + ctx.SendBuffer.Size),
              Hex("1503030002 022f"));
    pvTlsClearLastError(ctx);
    EXPECT_EQ(ctx.LastAlertCode, 0);
    EXPECT_TRUE(ctx.LastErrDesc.empty());
}

TEST(TlsLastError, EmptyErrorWithoutAlertChangesNothingElse) {
    TlsContext ctx;
    ctx.State = kStatePostHandshake;
    // With an empty text and alert -1 the number is stored but the connection stays open; the same
    // call with a text closes it.
    pvTlsSetLastError(ctx, 5, "src", "", -1);
    EXPECT_EQ(ctx.State, kStatePostHandshake);
    EXPECT_EQ(ctx.LastErrNumber, 5);
    pvTlsSetLastError(ctx, 5, "src", "Connection closed", -1);
    EXPECT_EQ(ctx.State, kStateClosed);
    EXPECT_EQ(ctx.SendBuffer.Size, 0); // no alert for -1
}

TEST(TlsLastError, Tls13AlertTravelsAsProtectedApplicationData) {
    ASSERT_TRUE(CryptoInit());
    TlsContext ctx;
    ctx.ProtocolVersion = kTls13;
    ctx.CipherSuite = 0;
    ctx.BulkAlgo = 12;
    ctx.TagSize = 16;
    ctx.IvSize = 12;
    ctx.LocalKey = Bytes(16, 1);
    ctx.LocalIV = Bytes(12, 2);
    TlsBuffer out;
    pvTlsBuildAlert(ctx, out, 0, 1);
    // The 5-byte header is followed by 2 alert bytes, the inner content type and the 16-byte tag.
    // The header length is therefore 19 = 0x13, and its outer type 0x17 hides that this is an
    // alert.
    ASSERT_EQ(out.Size, 5 + 3 + 16);
    EXPECT_EQ(Bytes(out.Data.begin(), out.Data.begin() + 5), Hex("1703030013"));
}

} // namespace
} // namespace sr::tls
