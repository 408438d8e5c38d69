// Our JSON reader against RapidJSON's DOM and nlohmann/json on the same reply-shaped document, in the
// same run. Before any timing, our tree is checked against RapidJSON's: the same names in the same
// order, the same texts, numbers, truth values and nulls.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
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

void BM_RapidJsonDom(benchmark::State& state) {
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse(document().data(), document().size());
        benchmark::DoNotOptimize(d);
        if (d.HasParseError())
            state.SkipWithError("parse errors");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

// Whether our value holds what RapidJSON read; where names the first difference.
bool sameTree(const sr::json::JsonValue& ours, const rapidjson::Value& theirs, std::string& where) {
    using sr::json::JsonKind;
    switch (theirs.GetType()) {
    case rapidjson::kNullType:
        return ours.isNull() || (where = "null", false);
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
        return (ours.isBoolean() && ours.asBoolean() == theirs.GetBool()) || (where = "boolean", false);
    case rapidjson::kNumberType:
        return (ours.isNumber() && ours.asNumber().toDouble() == theirs.GetDouble()) ||
               (where = "number", false);
    case rapidjson::kStringType:
        return (ours.isText() && sr::json::textToUtf8(ours.asText()) ==
                                     std::string(theirs.GetString(), theirs.GetStringLength())) ||
               (where = std::string("text ") + theirs.GetString(), false);
    case rapidjson::kArrayType: {
        if (!ours.isArray() || ours.array().count() != static_cast<int32_t>(theirs.Size()))
            return where = "array", false;
        int32_t i = 1;
        for (const auto& item : theirs.GetArray())
            if (!sameTree(ours.array().item(i++), item, where))
                return false;
        return true;
    }
    case rapidjson::kObjectType: {
        if (!ours.isObject() || ours.object().count() != static_cast<int32_t>(theirs.MemberCount()))
            return where = "object", false;
        auto mine = ours.object().begin();
        for (const auto& m : theirs.GetObject()) {
            if (sr::json::textToUtf8(mine->first) != m.name.GetString())
                return where = std::string("name ") + m.name.GetString(), false;
            if (!sameTree(mine->second, m.value, where))
                return false;
            ++mine;
        }
        return true;
    }
    }
    return false;
}

BENCHMARK(BM_OurReaderFromBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonDom)->Unit(benchmark::kMillisecond);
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
    {
        rapidjson::Document d;
        d.Parse(document().data(), document().size());
        std::string where;
        if (d.HasParseError() || !sameTree(sr::json::ParseJson(std::string_view(document())), d, where)) {
            std::printf("our tree differs from RapidJSON's at: %s\n", where.c_str());
            return 1;
        }
        std::printf("our tree holds what RapidJSON read\n");
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.times;
    const auto ratio = [&t](const char* ours, const char* theirs) {
        if (t.count(ours) && t.count(theirs) && t.at(theirs) > 0)
            std::printf("%s / %s = %.2f (time ratio, lower is better for ours)\n", ours, theirs,
                        t.at(ours) / t.at(theirs));
    };
    ratio("BM_OurReaderFromBytes", "BM_RapidJsonDom");
    ratio("BM_OurReaderFromText", "BM_RapidJsonDom");
    ratio("BM_OurReaderFromBytes", "BM_Nlohmann");
    ratio("BM_OurReaderFromText", "BM_Nlohmann");
    benchmark::Shutdown();
    return 0;
}
