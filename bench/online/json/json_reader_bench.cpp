// Our JSON reader against nlohmann/json on the same reply-shaped document, in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/online/json/reply_document.h"
#include "online/json/json_reader.h"
#include "online/json/utf_text.h"

namespace {

constexpr size_t kDocumentBytes = 10u * 1024u * 1024u;

const std::string& document() {
    static const std::string doc = makeReplyDocument(kDocumentBytes);
    return doc;
}

const std::u16string& documentText() {
    static const std::u16string text = sr::json::utf8ToText(document());
    return text;
}

// The reply body as it arrives (UTF-8 bytes): conversion to text plus the parse.
void BM_OurReaderFromBytes(benchmark::State& state) {
    for (auto _ : state) {
        sr::json::JsonValue v = sr::json::ParseJson(std::string_view(document()));
        benchmark::DoNotOptimize(v);
        if (!sr::json::JsonParseErrors().empty())
            state.SkipWithError("parse errors");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

// The parse alone, from text already converted.
void BM_OurReaderFromText(benchmark::State& state) {
    for (auto _ : state) {
        sr::json::JsonParseResult r = sr::json::parseJsonText(documentText());
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

void BM_Nlohmann(benchmark::State& state) {
    for (auto _ : state) {
        nlohmann::json v = nlohmann::json::parse(document());
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

BENCHMARK(BM_OurReaderFromBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurReaderFromText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nlohmann)->Unit(benchmark::kMillisecond);

// Prints the usual table and keeps each benchmark's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {} // plain text: the output usually goes to a log
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Build both forms of the document before any timing starts.
    std::printf("document: %zu bytes, %zu characters\n", document().size(), documentText().size());
    // One untimed parse each, so that the first timed one does not pay for growing the heap.
    if (sr::json::ParseJson(std::string_view(document())).isEmpty() ||
        nlohmann::json::parse(document()).empty())
        std::printf("warning: the document did not parse\n");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.times;
    const auto ratio = [&t](const char* ours, const char* theirs) {
        if (t.count(ours) && t.count(theirs) && t.at(theirs) > 0)
            std::printf("%s / %s = %.2f (time ratio, lower is better for ours)\n", ours, theirs,
                        t.at(ours) / t.at(theirs));
    };
    ratio("BM_OurReaderFromBytes", "BM_Nlohmann");
    ratio("BM_OurReaderFromText", "BM_Nlohmann");
    benchmark::Shutdown();
    return 0;
}
