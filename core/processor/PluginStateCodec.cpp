/*
 * Converts between a State and the framework's binary chunk, with an XML tree as the step between.
 * Saving runs write, toXml, then generationToXml for each generation. Loading runs unwrapText,
 * StateXmlGuard, the XML parser, fromXml, then generationFromXml, and the guard must stay ahead of
 * the parser. Attribute names are plain literals repeated in the writing and the reading method,
 * so a rename has to be made in both. No state is kept between calls; applyCap is a separate step
 * that neither read nor write calls.
 */
#include "core/processor/PluginStateCodec.h"

#include "settings/OVLogger.h"
#include "core/processor/MidiRecordCodec.h"
#include "core/processor/StateXmlGuard.h"
#include "core/engines/TimingLimits.h"
#include "platform/SafeJson.h"
#include "platform/SafeNumbers.h"

#include <cstring>
#include <limits>

namespace
{
const juce::Identifier rootTag ("OrvantisState");
const juce::Identifier generationsTag ("Generations");
const juce::Identifier generationTag ("Gen");

constexpr double defaultTempo = 120.0;
constexpr double defaultSampleRate = 44100.0;

// Flags are stored as 1 or 0, which getBoolAttribute reads back as true and false.
int asFlag (bool value) noexcept
{
    return value ? 1 : 0;
}

/** A number attribute, read without JUCE's overflow on an exponent of many digits. */
double doubleAttribute (const juce::XmlElement& element, const juce::Identifier& name, double fallback)
{
    // The fallback covers only a missing attribute. Text that is present goes to readDouble
    // whatever it holds, so callers still have to check the range of the result.
    return element.hasAttribute (name) ? orvantis::readDouble (element.getStringAttribute (name)) : fallback;
}

/** A time attribute: a project can hold any text there, and a length of 1e300 seconds would
    overflow every conversion to samples. */
double secondsAttribute (const juce::XmlElement& element, const juce::Identifier& name)
{
    return TimingLimits::phraseSecondsOrZero (doubleAttribute (element, name, 0.0));
}

/** The decimal integer at the start of `text`, saturated at the 64-bit limits. */
juce::int64 leadingInteger (const juce::String& text)
{
    // Leading whitespace and one sign are skipped, and reading stops at the first character that
    // is no digit: "12ab" gives 12, and text without leading digits gives 0.
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative || *p == '+')
        ++p;

    constexpr auto largest = std::numeric_limits<juce::int64>::max();
    juce::int64 value = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const auto digit = (juce::int64) (*p - '0');
        // Tested before multiplying, because signed overflow is undefined. With 922337203685477580
        // read so far, a 7 still fits and gives exactly the maximum, while an 8 saturates; for a
        // negative number that result is the minimum, which is also the exact value.
        if (value > (largest - digit) / 10)
            return negative ? std::numeric_limits<juce::int64>::min() : largest;
        value = value * 10 + digit;
    }

    return negative ? -value : value;
}
} // namespace

void PluginStateCodec::write (const State& state, double sampleRate, juce::MemoryBlock& destData)
{
    destData.reset();
    juce::AudioProcessor::copyXmlToBinary (*toXml (state, sampleRate), destData);
}

std::string_view PluginStateCodec::unwrapText (const void* data, int sizeInBytes)
{
    // Eight bytes of header (magic and length) plus at least one byte of text.
    if (data == nullptr || sizeInBytes < 9)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != wrappingMagic)
        return {};

    // The stored length is unsigned, so one above the int range turns negative here and is refused
    // together with 0.
    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declaredLength <= 0)
        return {};

    // The text ends at its length, at the end of the data, or at a zero byte, whichever comes
    // first: the framework's own reader takes it the same way.
    const auto available = (size_t) juce::jmin (declaredLength, sizeInBytes - 8);
    // The returned view points into the caller's `data` and owns nothing, so it must not outlive
    // that block. A declared length of 100 in a 58-byte chunk leaves 50 bytes to search for the
    // zero.
    const auto* text = bytes + 8;
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));
    return { text, zero != nullptr ? (size_t) (zero - text) : available };
}

std::optional<PluginStateCodec::State> PluginStateCodec::read (const void* data, int sizeInBytes, double sampleRate)
{
    const auto text = unwrapText (data, sizeInBytes);
    if (text.empty())
        return std::nullopt;

    // JUCE's XML reader is unsafe on hostile text (see StateXmlGuard): a project file from
    // anywhere is checked before it gets there.
    if (const auto problem = StateXmlGuard::findProblem (text.data(), text.size()); problem.isNotEmpty())
    {
        OVLogger::getInstance()->logInfo ("Saved state ignored: its XML cannot be read safely (" + problem + ")");
        return std::nullopt;
    }

    // The text is copied into a String here, so the parsed tree does not depend on `data`. The
    // cast cannot lose anything, as the view is shorter than `sizeInBytes`.
    const auto root = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    if (root == nullptr)
        return std::nullopt;

    return fromXml (*root, sampleRate);
}

std::unique_ptr<juce::XmlElement> PluginStateCodec::toXml (const State& state, double sampleRate)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);

    // Take and tempo are written together or not at all; fromXml looks at the tempo only after the
    // take has decoded.
    if (state.hasTake)
    {
        root->setAttribute ("recordedMidi", MidiRecordCodec::encodeTimedRecords (state.take, sampleRate));
        root->setAttribute ("recordingTempo", state.takeTempo);
    }

    // Absent switches and times are written as defaults, so a value that was empty in `state`
    // comes back from a round trip as present: an unset padToBar returns as true.
    root->setAttribute ("padToBar", asFlag (state.padToBar.value_or (true)));
    root->setAttribute ("autoRecordOnPlay", asFlag (state.autoRecordOnPlay.value_or (true)));
    root->setAttribute ("recordingDuration", state.recordingDuration.value_or (0.0));
    root->setAttribute ("loopStart", state.loopStart.value_or (0.0));
    root->setAttribute ("loopEnd", state.loopEnd.value_or (0.0));

    // Written even when there are no generations, so that a reader can tell an empty list from a
    // chunk that carries none.
    auto* list = root->createNewChildElement (generationsTag);
    // addChildElement takes ownership of the raw pointer, hence the release.
    for (const auto& generation : state.generations)
        list->addChildElement (generationToXml (generation).release());

    return root;
}

PluginStateCodec::State PluginStateCodec::fromXml (const juce::XmlElement& root, double sampleRate)
{
    State state;

    // Decoding is tried only when the attribute exists. If it fails, hasTake stays false and the
    // tempo keeps its default, so callers must go by hasTake and not by the contents of `take`.
    if (root.hasAttribute ("recordedMidi")
        && MidiRecordCodec::decodeTimedRecords (root.getStringAttribute ("recordedMidi"), sampleRate, state.take))
    {
        state.hasTake = true;
        state.takeTempo = TimingLimits::tempoOr (doubleAttribute (root, "recordingTempo", defaultTempo), defaultTempo);
    }

    if (root.hasAttribute ("padToBar"))
        state.padToBar = root.getBoolAttribute ("padToBar");
    if (root.hasAttribute ("autoRecordOnPlay"))
        state.autoRecordOnPlay = root.getBoolAttribute ("autoRecordOnPlay");
    if (root.hasAttribute ("recordingDuration"))
        state.recordingDuration = secondsAttribute (root, "recordingDuration");
    // The loop is taken as a pair: with only one end stored, both stay empty, so a new end is
    // never combined with an old start.
    if (root.hasAttribute ("loopStart") && root.hasAttribute ("loopEnd"))
    {
        state.loopStart = secondsAttribute (root, "loopStart");
        state.loopEnd = secondsAttribute (root, "loopEnd");
    }

    if (const auto* list = root.getChildByName (generationsTag))
    {
        state.hasGenerations = true;
        // Children are read whatever their tag name and keep their document order, which applyCap
        // relies on as oldest first.
        for (const auto* element : list->getChildIterator())
            state.generations.add (generationFromXml (*element));
    }

    return state;
}

std::unique_ptr<juce::XmlElement> PluginStateCodec::generationToXml (const Generation& generation)
{
    auto element = std::make_unique<juce::XmlElement> (generationTag);
    element->setAttribute ("id", generation.id);
    element->setAttribute ("filename", generation.filename);
    element->setAttribute ("transformationType", generation.transformationType);
    element->setAttribute ("algorithmName", generation.algorithmName);
    element->setAttribute ("isFavorite", asFlag (generation.isFavorite));
    // Stored as text because XmlElement has no 64-bit integer attribute, and a double is exact
    // only up to 2^53. leadingInteger reads it back.
    element->setAttribute ("timestamp", juce::String (generation.timestamp));
    element->setAttribute ("generationTempo", generation.generationTempo);
    element->setAttribute ("sampleRateHz", generation.sampleRateHz);
    element->setAttribute ("targetReceiverUuid", generation.targetReceiverUuid);
    element->setAttribute ("isSelectedForPlay", asFlag (generation.isSelectedForPlay));
    element->setAttribute ("loopStartTime", generation.loopStartTime);
    element->setAttribute ("loopEndTime", generation.loopEndTime);

    // Void parameters leave the attribute out; the reader then gets an empty string and restores a
    // void value.
    if (! generation.parameters.isVoid())
        element->setAttribute ("parameters", juce::JSON::toString (generation.parameters, true, 15));

    // No rate is passed here, unlike for the take: the positions belong with the sampleRateHz
    // stored beside them.
    element->setAttribute ("midi", MidiRecordCodec::encodeSampleRecords (generation.midi));
    return element;
}

// Never fails as a whole: missing or unusable attributes fall back one by one, so a damaged entry
// still yields a generation.
Generation PluginStateCodec::generationFromXml (const juce::XmlElement& element)
{
    Generation generation;
    generation.id = element.getStringAttribute ("id");
    generation.filename = element.getStringAttribute ("filename");
    generation.transformationType = element.getStringAttribute ("transformationType");
    generation.algorithmName = element.getStringAttribute ("algorithmName");
    generation.targetReceiverUuid = element.getStringAttribute ("targetReceiverUuid");
    generation.isFavorite = element.getBoolAttribute ("isFavorite");
    generation.isSelectedForPlay = element.getBoolAttribute ("isSelectedForPlay");
    generation.timestamp = leadingInteger (element.getStringAttribute ("timestamp"));
    generation.generationTempo = TimingLimits::tempoOr (doubleAttribute (element, "generationTempo", defaultTempo), defaultTempo);
    generation.sampleRateHz = TimingLimits::sampleRateOr (doubleAttribute (element, "sampleRateHz", defaultSampleRate), defaultSampleRate);
    generation.loopStartTime = secondsAttribute (element, "loopStartTime");
    generation.loopEndTime = secondsAttribute (element, "loopEndTime");

    const auto parameters = element.getStringAttribute ("parameters");
    generation.parameters = parameters.isNotEmpty() ? orvantis::parseJson (parameters) : juce::var();

    generation.midi.clear();
    // A failed decode may have added events already, so they are dropped and the generation stays
    // with empty MIDI.
    if (! MidiRecordCodec::decodeSampleRecords (element.getStringAttribute ("midi"), generation.midi))
        generation.midi.clear();

    return generation;
}

// Walks from the front, where the oldest stand, and skips non-favourites until the excess is used
// up. With a cap of 3 and A, B (favourite), C, D, E, the excess is 2: A and C go, and B, D, E
// remain in order.
void PluginStateCodec::applyCap (juce::Array<Generation>& generations, int cap)
{
    int excess = generations.size() - cap;
    if (excess <= 0)
        return;

    juce::Array<Generation> kept;
    kept.ensureStorageAllocated (generations.size());

    for (const auto& generation : generations)
    {
        if (excess > 0 && ! generation.isFavorite)
        {
            --excess;
            continue;
        }

        kept.add (generation);
    }

    // The array is replaced only once the kept list is complete; the old elements are freed with
    // `kept`.
    generations.swapWith (kept);
}
