// The idle player with a MIDI controller attached: the real Stingrack with a full palette and nothing
// playing, its MIDI input open on a python3-mido controller under jackd's dummy driver, beside the same
// player on the same server with MIDI switched off, in the same run (target: at most 1.5 times it), and
// beside the floor of any JACK MIDI input: a bare libjack client of this program with one input port joined
// to the same controller and a process callback that only counts the cycle's events. Measured from the
// scheduler's per-thread times over 30 s, as bench_idle_player measures. Skipped without jackd or
// python3-mido.
#include <benchmark/benchmark.h>

#include <jack/jack.h>
#include <jack/midiport.h>

#include "bench/app/idle_measure.h"

namespace {

using namespace sr::bench;

std::string g_self;
double g_without = 0, g_bare = 0;

// A controller that only sits there: one pad port "srbench:pad".
const char kController[] = R"PY(
import sys, time
import mido
backend = mido.Backend('mido.backends.rtmidi/UNIX_JACK')
for _ in range(100):
    try:
        pad = backend.open_output('pad', virtual=True, client_name='srbench')
        break
    except Exception:
        time.sleep(0.2)
else:
    sys.exit(1)
while True:
    time.sleep(3600)
)PY";

// jackd's dummy driver and the controller, for as long as it lives; `why` says what is missing.
struct Server {
    std::vector<std::string> env;
    pid_t jack = -1, controller = -1;
    std::string why;

    explicit Server(std::vector<std::string> base, const fs::path& folder) : env(std::move(base)) {
        if (access("/usr/bin/jackd", X_OK) != 0 || access("/usr/bin/jack_wait", X_OK) != 0 ||
            access("/usr/bin/jack_lsp", X_OK) != 0) {
            why = "jackd is needed";
            return;
        }
        const std::string name = "srbench" + std::to_string(getpid());
        env.push_back("JACK_DEFAULT_SERVER=" + name);
        jack = sr::test::SpawnQuiet(
            {"/usr/bin/jackd", "-n", name, "--no-realtime", "-t", "10000", "-d", "dummy", "-r", "44100"},
            &env);
        sr::test::WaitExit(sr::test::SpawnQuiet({"/usr/bin/jack_wait", "-s", name, "-w", "-t", "20"}, &env));
        std::ofstream(folder / "controller.py") << kController;
        controller = sr::test::SpawnQuiet({"/usr/bin/python3", (folder / "controller.py").string()}, &env);
        for (int i = 0; i < 200 && !listed(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!listed())
            why = "the JACK server or the python3-mido controller did not come up here";
    }
    ~Server() {
        end(controller);
        // A killed server keeps its place in the shared registry, whose eight places would fill over
        // repeated runs and keep every later server from starting: a busy machine's server is given time.
        end(jack, 30);
    }
    bool listed() {
        const fs::path out = fs::temp_directory_path() / ("srbench-lsp-" + std::to_string(getpid()));
        const std::string cmd = "/usr/bin/jack_lsp > '" + out.string() + "' 2>/dev/null";
        std::vector<std::string> shell = env;
        const pid_t pid = sr::test::SpawnQuiet({"/bin/sh", "-c", cmd}, &shell);
        sr::test::WaitExit(pid);
        std::ifstream f(out);
        const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        fs::remove(out);
        return text.find("srbench:pad") != std::string::npos;
    }
};

// The floor: a client that the server wakes once a period, as it wakes every client with a process
// callback, and that does nothing else.
void BM_BareJackClientWithMidiInput(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("sr-idle-bare-" + std::to_string(getpid()));
    fs::create_directories(folder);
    {
        Display display;
        Server server(display.env, folder);
        if (server.why.empty())
            g_bare = measure(state, display, [&](const std::vector<std::string>&) {
                return sr::test::SpawnQuiet({g_self, "--bare-jack-input", "srbench:pad"}, &server.env);
            });
        else
            state.SkipWithError(server.why.c_str());
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

void idle(benchmark::State& state, bool midi) {
    const fs::path bin = fs::path(g_self).parent_path().parent_path() / "bin";
    const fs::path folder =
        FullPaletteFolder(bin, midi ? "sr-idle-midi" : "sr-idle-nomidi",
                          midi ? "MIDIEnabled=1\r\nMIDIDevice=srbench:pad\r\n" : "MIDIEnabled=0\r\n");
    Display display;
    Server server(display.env, folder);
    if (!server.why.empty()) {
        state.SkipWithError(server.why.c_str());
        return;
    }
    const double share = measure(state, display, [&](std::vector<std::string> env) {
        env = server.env;
        env.push_back("STINGRACK_AUDIO_NO_HARDWARE=1");
        env.push_back("STINGRACK_MIDI_BACKEND=jack");
        return sr::test::SpawnQuiet({(folder / "Stingrack").string()}, &env, folder.string());
    });
    if (!midi)
        g_without = share;
    else if (g_without > 0) {
        state.counters["times_the_player_without_midi"] = share / g_without;
        // What the input adds, in bare clients' worth: 1 is all the server's wakes cost any client.
        if (g_bare > 0)
            state.counters["added_times_a_bare_jack_client"] = (share - g_without) / g_bare;
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

void BM_IdlePlayerWithoutMidi(benchmark::State& state) {
    idle(state, false);
}
void BM_IdlePlayerWithMidiInputOpen(benchmark::State& state) {
    idle(state, true);
}

BENCHMARK(BM_IdlePlayerWithoutMidi)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_BareJackClientWithMidiInput)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_IdlePlayerWithMidiInputOpen)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

jack_port_t* g_port = nullptr;

int countEvents(jack_nframes_t frames, void*) {
    benchmark::DoNotOptimize(jack_midi_get_event_count(jack_port_get_buffer(g_port, frames)));
    return 0;
}

// The bare client, joined to `source`; it lives until it is ended.
int runBareClient(const char* source) {
    jack_client_t* client = jack_client_open("srbare", JackNoStartServer, nullptr);
    if (!client)
        return 1;
    g_port = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!g_port || jack_set_process_callback(client, countEvents, nullptr) != 0 ||
        jack_activate(client) != 0 || jack_connect(client, source, jack_port_name(g_port)) != 0)
        return 1;
    for (;;)
        pause();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--bare-jack-input")
        return runBareClient(argv[2]);
    g_self = fs::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
