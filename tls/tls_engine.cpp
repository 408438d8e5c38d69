/*
 * Runs a connection record from init to close. Client or server init sets the starting state, and
 * then the handshake, receive, send and alert calls each check that state before doing any work.
 * Calls that write bytes lend the caller's output array to the record as its SendBuffer for the
 * length of the call, and received application data goes through AppDataBuffer in the same way.
 * Exceptions from the layers below stop here: they become a false result and the LastErr fields,
 * which TlsLastErrorText later turns into text.
 */
#include "tls/tls_engine.h"

#include "tls/crypto_layer.h"
#include "tls/tls_alert.h"
#include "tls/tls_error.h"
#include "tls/tls_last_error.h"
#include "tls/tls_record.h"

#include <algorithm>
#include <cstring>

namespace sr::tls {
namespace {

// The most plaintext TLS allows in one record; TlsSend cuts longer data at this size.
constexpr int32_t kMaxRecordPlaintext = 16384;

std::string Source(const char* entry) {
    return std::string("mdTlsThunks.") + entry;
}

// For the length of an entry point the caller's output array is the record's SendBuffer, so that everything
// written (an error's alert too) lands in it; handed back, cut to its count, on every way out.
class OutputExchange {
public:
    // With 40 bytes already in output and 10 more written, Size goes from 40 to 50 and the
    // destructor cuts output to 50. A position outside the array is clamped first, so Size never
    // exceeds the data behind it.
    OutputExchange(TlsBuffer& buffer, Bytes& output, int32_t& outputPos)
        : m_buffer(buffer), m_output(output), m_pos(outputPos) {
        m_pos = std::clamp<int32_t>(m_pos, 0, static_cast<int32_t>(m_output.size()));
        std::swap(m_buffer.Data, m_output);
        std::swap(m_buffer.Size, m_pos);
        m_buffer.Pos = 0;
        m_buffer.OpenBlocks.clear();
    }
    ~OutputExchange() {
        std::swap(m_buffer.Data, m_output);
        std::swap(m_buffer.Size, m_pos);
        m_buffer = TlsBuffer{};
        m_output.resize(static_cast<size_t>(std::max(m_pos, 0)));
    }

private:
    TlsBuffer& m_buffer;
    Bytes& m_output;
    int32_t& m_pos;
};

// The result is the constant false, so that an entry point can record the refusal and return in
// one statement.
bool ClosedRefusal(TlsContext& ctx, const char* entry) {
    pvTlsSetLastError(ctx, kTlsErrorNumber, Source(entry), "Connection closed", -1);
    return false;
}

// A negative size takes the whole array and a larger one is cut to it: for a 300-byte input, -1
// and 500 both give 300.
int32_t InputCount(const Bytes& input, int32_t inputSize) {
    const auto size = static_cast<int32_t>(input.size());
    return inputSize < 0 ? size : std::min(inputSize, size);
}

// A TlsError keeps its own number and source; other exceptions get the engine's number. The alert
// is stored as -1 in both cases, so TlsLastErrorText adds no alert name.
void RecordRaised(TlsContext& ctx, const std::exception& e) {
    if (const auto* tls = dynamic_cast<const TlsError*>(&e))
        pvTlsSetLastError(ctx, tls->number(), tls->source(), tls->description(), -1);
    else
        pvTlsSetLastError(ctx, kTlsErrorNumber, "mdTlsThunks", e.what(), -1);
}

} // namespace

bool TlsClientInit(TlsContext& ctx, const std::string& remoteHostName, int32_t localFeatures, TlsOwner* owner,
                   const std::string& alpnProtocols) {
    try {
        CryptoInit();
    } catch (const std::exception& e) {
        // On this path only the error and the state change; the record's other fields keep their
        // earlier values.
        RecordRaised(ctx, e);
        ctx.State = kStateClosed;
        return false;
    }
    pvTlsSetHandshakeParser(pvTlsParseHandshake);
    // The new record is filled aside and then moved in whole, so no key, buffer or sequence number
    // of an earlier connection survives. It also lets the arguments refer to fields of ctx itself,
    // since they are copied before ctx is overwritten.
    TlsContext fresh;
    fresh.State = kStateHandshakeStart;
    fresh.RemoteHostName = remoteHostName;
    fresh.LocalFeatures = localFeatures;
    fresh.OwnerWeakRef = owner;
    fresh.AlpnProtocols = alpnProtocols;
    ctx = std::move(fresh);
    return true;
}

bool TlsServerInit(TlsContext& ctx, const std::string& remoteHostName, const TlsCollection& localCertificates,
                   const TlsCollection& localPrivateKey, const std::string& alpnProtocols,
                   int32_t localFeatures) {
    // The client init replaces the whole record, so the server's own fields must be set after it.
    // For the same reason the certificates and key passed in must not be those held in ctx. The
    // null owner means that no certificate callback is made for a server.
    if (!TlsClientInit(ctx, remoteHostName, localFeatures, nullptr, alpnProtocols))
        return false;
    ctx.IsServer = true;
    ctx.State = kStateExpectClientHello;
    ctx.LocalCertificates = localCertificates;
    ctx.LocalPrivateKey = localPrivateKey;
    return true;
}

// Sends nothing and frees nothing: data already decrypted can still be fetched by a TlsReceive
// call without input.
void TlsSessionClose(TlsContext& ctx) {
    ctx.State = kStateClosed;
}

bool TlsHandshake(TlsContext& ctx, const Bytes& input, int32_t inputSize, Bytes& output, int32_t& outputPos) {
    if (ctx.State == kStateClosed)
        return ClosedRefusal(ctx, "TlsHandshake");
    pvTlsClearLastError(ctx);
    // Made after the closed check, so a refused call leaves output and its position untouched, and
    // outside the try, so the array is handed back only after the handlers have run.
    OutputExchange exchange(ctx.SendBuffer, output, outputPos);
    try {
        if (ctx.State == kStateHandshakeStart) {
            pvTlsBuildClientHello(ctx, ctx.SendBuffer);
            ctx.State = kStateExpectServerHello;
            return true;
        }
        std::string text;
        int32_t alert = 0;
        if (!pvTlsReceiveBytes(ctx, input, InputCount(input, inputSize), text, alert)) {
            // Every failure is reported as one, whatever the alert: a handshake that ends without a
            // connection must never look like a quiet close.
            pvTlsSetLastError(ctx, kTlsErrorNumber, Source("TlsHandshake"), text, alert);
            return false;
        }
        if (ctx.State == kStateClosed) {
            // The server said close_notify before the handshake was done.
            pvTlsSetLastError(ctx, kTlsErrorNumber, Source("TlsHandshake"), "Connection closed by the server",
                              -1);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        RecordRaised(ctx, e);
        return false;
    }
}

bool TlsReceive(TlsContext& ctx, const Bytes& input, int32_t inputSize, Bytes& plainText, int32_t& plainSize,
                Bytes& output, int32_t& outputPos) {
    const int32_t count = InputCount(input, inputSize);
    plainSize = std::clamp<int32_t>(plainSize, 0, static_cast<int32_t>(plainText.size()));
    TlsBuffer& app = ctx.AppDataBuffer;
    // This branch comes before the closed check, so that data decrypted before the connection
    // closed can still be read. It also leaves the last error as it was.
    if (count == 0) {
        if (app.Size > 0) {
            if (plainSize != 0) {
                plainText.resize(static_cast<size_t>(plainSize));
                plainText.insert(plainText.end(), app.Data.begin(), app.Data.begin() + app.Size);
                plainSize = static_cast<int32_t>(plainText.size());
            } else {
                // With nothing to keep in front, the arrays are swapped instead of copied.
                app.Data.resize(static_cast<size_t>(app.Size));
                std::swap(app.Data, plainText);
                plainSize = app.Size;
            }
            app = TlsBuffer{};
        }
        return true;
    }
    if (ctx.State == kStateClosed)
        return ClosedRefusal(ctx, "TlsReceive");
    pvTlsClearLastError(ctx);
    // Data decrypted before (with the end of the handshake) comes first.
    plainText.resize(static_cast<size_t>(plainSize));
    if (app.Size > 0)
        plainText.insert(plainText.end(), app.Data.begin(), app.Data.begin() + app.Size);
    app = TlsBuffer{};
    // The caller's array becomes AppDataBuffer, so newly decrypted data lands behind what it
    // already holds. With 10 bytes kept and 5 waiting, decryption starts at 15.
    app.Data = std::move(plainText);
    app.Size = static_cast<int32_t>(app.Data.size());
    bool result = true;
    {
        OutputExchange exchange(ctx.SendBuffer, output, outputPos);
        try {
            std::string text;
            int32_t alert = 0;
            if (!pvTlsReceiveBytes(ctx, input, count, text, alert)) {
                pvTlsSetLastError(ctx, kTlsErrorNumber, Source("TlsReceive"), text, alert);
                result = false;
            }
        } catch (const std::exception& e) {
            RecordRaised(ctx, e);
            result = false;
        }
    }
    // Reached after a failure too, so the caller still gets what was decrypted before the record
    // that failed.
    plainText = std::move(app.Data);
    plainSize = app.Size;
    plainText.resize(static_cast<size_t>(std::max(plainSize, 0)));
    app = TlsBuffer{};
    return result;
}

bool TlsSend(TlsContext& ctx, const Bytes& plainText, int32_t size, Bytes& output, int32_t& outputPos) {
    if (ctx.State == kStateClosed)
        return ClosedRefusal(ctx, "TlsSend");
    pvTlsClearLastError(ctx);
    // Application data before the handshake is done would go out under no keys, or unauthenticated ones;
    // after this side's close_notify the peer takes no more.
    if (ctx.State != kStatePostHandshake) {
        ctx.LastErrNumber = kTlsErrorNumber;
        ctx.LastErrSource = Source("TlsSend");
        ctx.LastErrDesc = ctx.State == kStateShutdown ? "Connection shut down" : "Handshake not complete";
        ctx.LastAlertCode = -1;
        return false;
    }
    const int32_t count = InputCount(plainText, size);
    OutputExchange exchange(ctx.SendBuffer, output, outputPos);
    try {
        // 40000 bytes go out as records of 16384, 16384 and 7232. A count of 0 writes no record
        // and still succeeds. If a later record raises, the earlier ones stay in the output.
        for (int32_t offset = 0; offset < count; offset += kMaxRecordPlaintext)
            pvTlsBuildApplicationData(ctx, ctx.SendBuffer, plainText, offset,
                                      std::min(kMaxRecordPlaintext, count - offset), 23);
        return true;
    } catch (const std::exception& e) {
        RecordRaised(ctx, e);
        return false;
    }
}

namespace {

bool QueueAlert(TlsContext& ctx, int32_t alertCode, int32_t level, int32_t nextState, Bytes& output,
                int32_t& outputPos) {
    // A closed record refuses without recording an error, so the error that closed it stays
    // readable.
    if (ctx.State == kStateClosed)
        return false;
    pvTlsClearLastError(ctx);
    OutputExchange exchange(ctx.SendBuffer, output, outputPos);
    try {
        pvTlsBuildAlert(ctx, ctx.SendBuffer, alertCode, level);
        // The state moves only once the alert is built; if building raises, the record stays in
        // its old state.
        ctx.State = nextState;
        return true;
    } catch (const std::exception& e) {
        RecordRaised(ctx, e);
        return false;
    }
}

} // namespace

bool TlsCloseNotify(TlsContext& ctx, Bytes& output, int32_t& outputPos) {
    return QueueAlert(ctx, 0, 1, kStateShutdown, output, outputPos);
}

bool TlsFatalAlert(TlsContext& ctx, int32_t alertCode, Bytes& output, int32_t& outputPos) {
    return QueueAlert(ctx, alertCode, 2, kStateClosed, output, outputPos);
}

std::string TlsLastErrorText(const TlsContext& ctx, int32_t& errNumber, std::string& errSource) {
    errNumber = ctx.LastErrNumber;
    errSource = ctx.LastErrSource;
    std::string text = ctx.LastErrDesc;
    // Neither -1 nor 0 adds an alert name: -1 marks an error without an alert, and 0 is the
    // close_notify code.
    if (ctx.LastAlertCode == -1 || ctx.LastAlertCode == 0)
        return text;
    if (!text.empty())
        text += ". ";
    text += pvTlsAlertText(ctx.LastAlertCode) + ".";
    // For these two alerts the caller gets error number 0 together with a text, so the text alone
    // does not mean failure.
    if (ctx.LastAlertCode == 90 || ctx.LastAlertCode == 100)
        errNumber = 0;
    return text;
}

std::string TlsLastErrorText(const TlsContext& ctx) {
    int32_t number = 0;
    std::string source;
    return TlsLastErrorText(ctx, number, source);
}

} // namespace sr::tls
