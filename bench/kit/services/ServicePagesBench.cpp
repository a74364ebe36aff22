// The services' reply and blob paths: 100-score pages with a nested user and a blob URL each,
// parsed into resources by the services' own name map (pages per second, allocations per score),
// and the cloud blob format on 256 KiB of random and of repetitive data (MB/s each way).
//
// Run: build/dev/bench/kit/services/bench_kit_services_pages

#include "bench/support/AllocationCounter.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZResource.h"
#include "kit/core/VZUser.h"
#include "kit/kernel/VZCompressableData.h"
#include "kit/services/VZHighScore.h"

#include "platform/foundation/Text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// The page builder, the parse check and the allocation average all use this count. The header's
// per_page and the error text spell out 100 themselves, so a new value must be carried there by
// hand.
constexpr int kScoresPerPage = 100;
// 256 * 1024. It is the uncompressed size, and also the length a blob must have after it is read
// back.
constexpr std::size_t kBlobBytes = 262144;

// The text is built on the first call and kept for the rest of the program, so the returned
// reference stays valid. BM_ScorePage calls this before its loop, which keeps the building out of
// both the timing and the allocation count.
const std::string& scorePage()
{
    static const std::string text = []
    {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources>\n";
        for (int i = 0; i < kScoresPerPage; ++i)
        {
            const std::string n = std::to_string(i);
            // For i = 99 this gives id 500099, score 8999999307, rank 100 and user id 7099. The
            // scores don't fit in 32 bits, hence the LL, and the &amp; makes the parser decode an
            // entity in each score.
            s += "<high_score><id>" + std::to_string(500000 + i) + "</id><score>" +
                 std::to_string(9000000000LL - i * 7) + "</score><rank>" + std::to_string(i + 1) +
                 "</rank><leaderboard_id>31</leaderboard_id><display_text>" + n +
                 " points &amp; more</display_text><custom_data>level=" + n +
                 "</custom_data><blob_url>"
                 "https://storage.example/blobs/" +
                 n + ".blob</blob_url><user><id>" + std::to_string(7000 + i) + "</id><name>Player " + n +
                 "</name><profile_picture_url>https://img.example/" + n +
                 ".png</profile_picture_url><online>true</online></user></high_score>\n";
        }
        s += "<pagination_header><current_offset>0</current_offset><current_page>1</current_page>"
             "<total_pages>40</total_pages><per_page>100</per_page><total_entries>4000</total_entries>"
             "</pagination_header>\n</resources>\n";
        return s;
    }();
    return text;
}

// Maps both element names to their class records: the outer scores and the user nested in each.
VZResourceNameMap scoreNames()
{
    VZResourceNameMap m;
    m.addResource(VZHighScore::kResourceName, VZHighScore::resourceClassRecord());
    m.addResource(VZUser::kResourceName, VZUser::resourceClassRecord());
    return m;
}

void BM_ScorePage(benchmark::State& state)
{
    const auto names = scoreNames();
    const std::string& text = scorePage();
    long long allocations = 0;
    long long pages = 0;
    for (auto _ : state)
    {
        // The count restarts each iteration and is switched off right after the parse, so it
        // covers building the document and the resources. Destroying them at the end of the
        // iteration is uncounted but still timed.
        bdbench::resetAllocationCount();
        bdbench::countAllocations(true);
        auto document = VZXmlDocument::xmlDocumentWithString(text);
        // A failed document becomes a null page, so the one check below catches both failures.
        auto page = document ? VZResource::resourcesFromXml(*document, names) : nullptr;
        bdbench::countAllocations(false);
        allocations += bdbench::allocationCount();
        ++pages;
        if (!page || page->count() != kScoresPerPage)
        {
            state.SkipWithError("the page did not parse into 100 scores");
            return;
        }
        benchmark::DoNotOptimize(page);
    }
    // One item is one page, so the items rate reads as pages per second.
    state.SetItemsProcessed(pages);
    state.SetBytesProcessed(pages * static_cast<long long>(text.size()));
    // An average over all iterations: 3 pages with 6000 allocations would give 6000 / 300 = 20.
    // The pages test keeps the divisor from being zero.
    if (bdbench::kCountsAllocations && pages > 0)
        state.counters["allocs/score"] =
            static_cast<double>(allocations) / static_cast<double>(pages * kScoresPerPage);
}
BENCHMARK(BM_ScorePage)->Unit(benchmark::kMicrosecond);

platform::Data blobOf(bool random)
{
    platform::Data d;
    // The length must be set before the pointer is taken, since both branches write kBlobBytes
    // bytes through it.
    d.setLength(kBlobBytes);
    auto* bytes = d.mutableBytes();
    if (random)
    {
        const auto r = platform::randomBytes(kBlobBytes);
        std::copy(r.begin(), r.end(), bytes);
    }
    else
    {
        const std::string pattern = "level 3, ghost run, checkpoint 12; ";
        // The pattern is 35 bytes long, so it repeats 7489 times and the last copy stops after 29
        // bytes.
        for (std::size_t i = 0; i < kBlobBytes; ++i)
            bytes[i] = static_cast<std::uint8_t>(pattern[i % pattern.size()]);
    }
    return d;
}

void BM_BlobSerialize(benchmark::State& state)
{
    // Set explicitly because the switch is static and outlives a single benchmark.
    VZCompressableData::setDisableCompression(false);
    const platform::Data blob = blobOf(state.range(0) != 0);
    std::size_t out = 0;
    for (auto _ : state)
    {
        auto serialized = VZCompressableData::serializedDataFromData(blob);
        out = serialized.length();
        benchmark::DoNotOptimize(serialized);
    }
    // The rate counts uncompressed bytes, as BM_BlobRead does, so the two directions compare
    // directly.
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(kBlobBytes));
    // Uses the last iteration's length: 131072 bytes out would show 0.5, and a value above 1 means
    // the serialized form is larger than its input.
    state.counters["out/in"] = static_cast<double>(out) / static_cast<double>(kBlobBytes);
    state.SetLabel(state.range(0) ? "random" : "repetitive");
}
BENCHMARK(BM_BlobSerialize)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_BlobRead(benchmark::State& state)
{
    VZCompressableData::setDisableCompression(false);
    // Serialized once ahead of the loop, so only the reading is timed.
    const platform::Data serialized = VZCompressableData::serializedDataFromData(blobOf(state.range(0) != 0));
    for (auto _ : state)
    {
        auto back = VZCompressableData::uncompressedDataFromSerializedData(serialized);
        // A null result or a wrong length ends the run before any rate is set.
        if (!back || back->length() != kBlobBytes)
        {
            state.SkipWithError("the blob did not read back");
            return;
        }
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(kBlobBytes));
    state.SetLabel(state.range(0) ? "random" : "repetitive");
}
BENCHMARK(BM_BlobRead)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
