#include "AllocationCounter.h"
#include "receiver/plugin/ReceiverProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;

/** 32 note-on/note-off pairs spread over one block. */
juce::MidiBuffer sixtyFourEvents()
{
    juce::MidiBuffer block;
    for (int pair = 0; pair < 32; ++pair)
    {
        block.addEvent (juce::MidiMessage::noteOn (1 + pair % 16, 36 + pair, (juce::uint8) 100), pair * 15);
        block.addEvent (juce::MidiMessage::noteOff (1 + pair % 16, 36 + pair), pair * 15 + 7);
    }
    return block;
}

void checkNoAllocations (benchmark::State& state, std::uint64_t allocations, juce::int64 blocks)
{
    state.counters["allocations"] = (double) allocations;
    state.counters["eventsPerBlock"] = 64.0;

    if (blocks == 0)
        state.SkipWithError ("nothing was measured");
    else if (allocations != 0)
        state.SkipWithError ("the ring writer or the receiver's block allocated on the audio thread");
}
} // namespace

// The main plug-in writing a 64-event block into a receiver's ring and the receiver playing it in
// its next block: the whole path of one block between the two audio threads.
static void sendAndDrainOneBlock (benchmark::State& state)
{
    OrvantisReceiverProcessor receiver ("Orvantis Receiver");
    SharedReceiverRegistry main;
    const auto slot = main.getSlotForUuid (receiver.getUuid());

    if (slot < 0)
    {
        state.SkipWithError ("the receiver holds no slot");
        return;
    }

    const auto block = sixtyFourEvents();
    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer output;
    output.ensureSize (4096);
    juce::uint64 sequence = 0;
    std::uint64_t allocations = 0;
    juce::int64 blocks = 0;
    int played = 0;

    for (int i = 0; i < 100; ++i) // the host's buffer reaches its steady size
    {
        main.sendMidi (slot, block, ++sequence);
        output.clear();
        receiver.processBlock (audio, output);
    }

    for (auto _ : state)
    {
        orvantis::bench::ScopedAllocationCount count;
        main.sendMidi (slot, block, ++sequence);
        output.clear();
        receiver.processBlock (audio, output);
        allocations += count.count();
        played = output.getNumEvents();
        ++blocks;
    }

    if (played != 64 || main.getWriterStatistics().blocksDropped != 0)
        state.SkipWithError ("the receiver did not play the whole block");
    else
        checkNoAllocations (state, allocations, blocks);
}
BENCHMARK (sendAndDrainOneBlock)->Unit (benchmark::kNanosecond);

// The ring alone: write 64 events and drain them, without the processor around the reader.
static void ringWriteAndDrain (benchmark::State& state)
{
    // Google Benchmark calls this function several times: each call gives its slot back.
    SharedReceiverRegistry main;
    const juce::String uuid = "0123456789abcdef0123456789abcdef";
    const auto slot = main.registerReceiver ("Bench", uuid, true);

    if (slot < 0)
    {
        state.SkipWithError ("no slot");
        return;
    }

    struct Count final : MidiRing::RecordSink
    {
        void takeRecord (int, const juce::uint8*, int) noexcept override { ++records; }
        int records = 0;
    } sink;

    const auto block = sixtyFourEvents();
    auto& record = main.getData()->slots[slot];
    juce::uint64 sequence = 0;
    std::uint64_t allocations = 0;
    juce::int64 blocks = 0;

    for (auto _ : state)
    {
        orvantis::bench::ScopedAllocationCount count;
        main.sendMidi (slot, block, ++sequence);
        MidiRing::drain (record, sink);
        allocations += count.count();
        ++blocks;
    }

    benchmark::DoNotOptimize (sink.records);
    main.unregisterReceiver (slot, uuid);
    checkNoAllocations (state, allocations, blocks);
}
BENCHMARK (ringWriteAndDrain)->Unit (benchmark::kNanosecond);
