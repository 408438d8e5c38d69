// URL streams against servers on 127.0.0.1: plain http, a dead port, a server that never answers, and
// https with an unknown and with a configured certificate authority.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "audio_fixture.h"
#include "platform/audio/audio_extensions.h"

using namespace srtest;

namespace {

// Runs URL streams against a small Python server started for each test that needs one, and checks
// both the sound and the error codes. A Server object starts the script, learns its port from the
// script's output and stops it when it goes out of scope. The fixture installs a pump callback
// that counts its calls while the library waits, writes the tone to be served, and puts the
// network settings back afterwards. Streams are decoding ones, rendered by the test itself.
class Server {
public:
    explicit Server(const std::string& args) {
        // With exec the script takes the place of the shell popen starts, so pclose waits for the
        // script itself.
        const std::string cmd =
            "exec /usr/bin/python3 " SR_SOURCE_DIR "/tests/platform/audio/url_server.py " + args;
        m_pipe = ::popen(cmd.c_str(), "r");
        // The read blocks until the script has printed its port and process id, so no test
        // connects before the port is known. Any other output leaves the port at 0, which the
        // tests check before using it.
        if (m_pipe && std::fscanf(m_pipe, "%d %d", &m_port, &m_pid) != 2)
            m_port = 0;
    }
    ~Server() {
        // The signal has to come before pclose, which waits for the process to end and would block
        // on a server still running.
        if (m_pid > 0)
            ::kill(m_pid, SIGTERM);
        if (m_pipe)
            ::pclose(m_pipe);
    }
    int port() const { return m_port; }

private:
    FILE* m_pipe = nullptr;
    int m_port = 0;
    int m_pid = 0;
};

// Finds a local port nobody listens on: binding with port 0 lets the system pick a free one,
// getsockname reads it back, and the socket is closed without ever listening. Returns 0 if either
// call fails.
int deadPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        a.sin_port = 0;
    ::close(s);
    return ntohs(a.sin_port);
}

// Calls of the wait pump in the current test; SetUp sets it back to 0.
int g_pumped = 0;
void countPump(void*) {
    ++g_pumped;
}

// True only if the command exits with status 0, so a program that is not installed counts as a
// failure too. Its output is thrown away.
bool run(const std::string& cmd) {
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

class AudioUrl : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        g_pumped = 0;
        sr::audioplat::setWaitPump(countPump, nullptr);
        wav = dir.file("stream.wav");
        writeWav16(wav, kRate, 2, 2 * kRate, sine(1000, 0.5, kRate));
    }
    // The pump, the certificate authorities and the timeout outlive a single test, so each is set
    // back here whichever test changed it.
    void TearDown() override {
        sr::audioplat::setWaitPump(nullptr, nullptr);
        sr::audioplat::setCertificateAuthorities("/etc/ssl/certs/ca-certificates.crt");
        BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 5000);
        AudioTest::TearDown();
    }
    std::vector<float> renderAll(HSTREAM h, int frames) {
        std::vector<float> buf(std::size_t(frames) * 2);
        sr::audioplat::testing::renderChannel(h, buf.data(), frames);
        return buf;
    }
    std::string wav;
};

TEST_F(AudioUrl, HttpStreamPlays) {
    Server server("file " + wav);
    ASSERT_GT(server.port(), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/live";
    const HSTREAM h = BASS_StreamCreateURL(url.c_str(), 0, BASS_STREAM_DECODE, nullptr, nullptr);
    ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
    const auto out = renderAll(h, kRate / 2);
    EXPECT_NEAR(peak(out, 0, kRate / 2, 2, 0), 0.5, 0.01);
    BASS_StreamFree(h);
}

TEST_F(AudioUrl, StreamThatDropsPlaysWhatArrivedAndEnds) {
    // Half a second of the two the header announces, then the server hangs up.
    Server server("drop " + wav + " " + std::to_string(44 + kRate * 2));
    ASSERT_GT(server.port(), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/live";
    const HSTREAM h = BASS_StreamCreateURL(url.c_str(), 0, BASS_STREAM_DECODE, nullptr, nullptr);
    ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
    std::vector<float> buf(std::size_t(kRate) * 2);
    int real = 0;
    // Every pass writes over the same buffer, as only the number of frames matters. The limit of
    // 200 passes ends the test if the stream never stops.
    for (int i = 0; i < 200 && BASS_ChannelIsActive(h) != BASS_ACTIVE_STOPPED; ++i)
        real += sr::audioplat::testing::renderChannel(h, buf.data(), 2205);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    // The server sends the 44-byte header and 2 x kRate bytes; at 4 bytes a stereo frame that is
    // kRate / 2 frames.
    EXPECT_NEAR(real, kRate / 2, 2);
    BASS_StreamFree(h);
}

TEST_F(AudioUrl, OnlyHttpAndHttpsAreOpened) {
    for (const char* url :
         {"file:///etc/passwd", "ftp://127.0.0.1/a.mp3", "rtmp://127.0.0.1/x", "/tmp/a.wav"}) {
        // The scheme alone decides: local files, other network protocols and a bare path all give
        // the protocol error.
        EXPECT_EQ(BASS_StreamCreateURL(url, 0, BASS_STREAM_DECODE, nullptr, nullptr), 0u) << url;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_PROTOCOL) << url;
    }
}

TEST_F(AudioUrl, DeadPortFailsWithTheConnectError) {
    const std::string url = "http://127.0.0.1:" + std::to_string(deadPort()) + "/live";
    EXPECT_EQ(BASS_StreamCreateURL(url.c_str(), 0, BASS_STREAM_DECODE, nullptr, nullptr), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
}

TEST_F(AudioUrl, SilentServerTimesOutWhileTheCallerKeepsPumping) {
    Server server("silent");
    ASSERT_GT(server.port(), 0);
    BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 1000);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/live";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(BASS_StreamCreateURL(url.c_str(), 0, BASS_STREAM_DECODE, nullptr, nullptr), 0u);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_TIMEOUT);
    // The limit lies below the usual timeout of 5000 ms, so passing it shows that the 1000 ms set
    // above were used.
    EXPECT_LT(seconds, 4.5);
    EXPECT_GT(g_pumped, 20); // the caller's events kept running all along
}

TEST_F(AudioUrl, HttpsNeedsATrustedCertificateAuthority) {
    const std::string d = dir.path();
    ASSERT_TRUE(run("openssl req -x509 -newkey rsa:2048 -nodes -keyout " + d + "/ca.key -out " + d +
                    "/ca.pem -days 2 -subj /CN=SrTestCA"));
    ASSERT_TRUE(run("openssl req -newkey rsa:2048 -nodes -keyout " + d + "/srv.key -out " + d +
                    "/srv.csr -subj /CN=127.0.0.1"));
    // Writes a subjectAltName line with the loopback address, so that the certificate names the
    // host the URL asks for.
    writeBytes(d + "/ext.cnf", {'s', 'u', 'b', 'j', 'e', 'c', 't', 'A', 'l', 't', 'N', 'a', 'm', 'e',
                                '=', 'I', 'P', ':', '1', '2', '7', '.', '0', '.', '0', '.', '1', '\n'});
    ASSERT_TRUE(run("openssl x509 -req -in " + d + "/srv.csr -CA " + d + "/ca.pem -CAkey " + d +
                    "/ca.key -CAcreateserial -out " + d + "/srv.pem -days 2 -extfile " + d + "/ext.cnf"));
    Server server("file " + wav + " " + d + "/srv.pem " + d + "/srv.key");
    ASSERT_GT(server.port(), 0);
    const std::string url = "https://127.0.0.1:" + std::to_string(server.port()) + "/live";
    // The test's own authority is not configured yet, so the connection must fail on the
    // certificate.
    EXPECT_EQ(BASS_StreamCreateURL(url.c_str(), 0, BASS_STREAM_DECODE, nullptr, nullptr), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_SSL);
    // Nothing but the authority file changes between the two attempts on the same server, so the
    // success that follows is due to it.
    sr::audioplat::setCertificateAuthorities(d + "/ca.pem");
    const HSTREAM h = BASS_StreamCreateURL(url.c_str(), 0, BASS_STREAM_DECODE, nullptr, nullptr);
    ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
    EXPECT_NEAR(peak(renderAll(h, 4410), 0, 4410, 2, 0), 0.5, 0.01);
    BASS_StreamFree(h);
}

// A finite stream plays until its data ends, whether the server sends a length or not: a length worked
// out from the size and the header's bitrate is not where it ends (a Vorbis sine of 6 s is 20 KB, which
// its nominal 112 kb/s would make 1.4 s).
TEST_F(AudioUrl, FiniteStreamsPlayToTheEndOfTheirData) {
    if (!run("/usr/bin/ffmpeg -version"))
        GTEST_SKIP() << "the ffmpeg program is needed to make the files";
    struct Case {
        const char* name;
        const char* codec;
    } cases[] = {
        {"six.ogg", "-c:a libvorbis -q:a 3"}, {"six.mp3", "-c:a libmp3lame -q:a 4"}, {"six.flac", ""}};
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(
            run(std::string("/usr/bin/ffmpeg -f lavfi -i sine=frequency=440:sample_rate=44100:duration=6 "
                            "-ac 2 ") +
                c.codec + " -y " + path))
            << c.name;
        for (const bool withLength : {true, false}) {
            // The second form cuts the connection after a byte count far above the size of these
            // files, so the whole file is sent and the closing connection marks its end.
            Server server(withLength ? "file " + path : "drop " + path + " 100000000");
            ASSERT_GT(server.port(), 0);
            const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/live";
            const HSTREAM h = BASS_StreamCreateURL(url.c_str(), 0, BASS_STREAM_DECODE, nullptr, nullptr);
            ASSERT_NE(h, 0u) << c.name << ": " << BASS_ErrorGetCode();
            std::vector<float> buf(std::size_t(kRate) * 2);
            int real = 0;
            // Up to 2000 blocks of 2205 frames, many times the six seconds expected, so the limit
            // only matters for a stream that never ends.
            for (int i = 0; i < 2000 && BASS_ChannelIsActive(h) != BASS_ACTIVE_STOPPED; ++i)
                real += sr::audioplat::testing::renderChannel(h, buf.data(), 2205);
            // The tolerance of 0.1 s leaves room for the padding a lossy encoder such as MP3 adds,
            // but not for an end guessed from the bitrate.
            EXPECT_NEAR(double(real) / kRate, 6.0, 0.1)
                << c.name << (withLength ? " with" : " without") << " a length";
            BASS_StreamFree(h);
        }
    }
}
