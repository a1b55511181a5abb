/*
 * Turns a model's text answer into notes and reshapes them in a fixed chain of stages.
 * jsonToNoteEvents tries up to three readings of the text and takes the first that yields an
 * array. process then hands one vector from stage to stage: grid, pitch range, key, voices per
 * tick, minimum length, phrase length and last the validity filter. The order matters, since later
 * stages build on what earlier ones settled, for instance on equal start ticks when voices are
 * counted. No state outlives a call.
 */
#include "ai/MidiPostProcessor.h"

#include "ai/JsonText.h"

#include <algorithm>
#include <array>
#include <map>

namespace
{
// Adds half a step and cuts the remainder off, so a value halfway goes up: on a grid of 120, 59
// gives 0 and 60 gives 120. The grid must be above 0, which the stages check first, as a remainder
// by 0 is undefined.
int roundToGrid (int value, int grid)
{
    const auto shifted = value + grid / 2;
    return shifted - shifted % grid;
}

// A length that would round to 0 becomes one step, so a short note cannot vanish: 30 on a grid of
// 120 gives 120.
int roundToGridAtLeastOne (int value, int grid)
{
    return std::max (roundToGrid (value, grid), grid);
}

void quantize (std::vector<NoteEvent>& notes, int grid)
{
    for (auto& note : notes)
    {
        note.startTick = roundToGrid (note.startTick, grid);
        note.durationTicks = roundToGridAtLeastOne (note.durationTicks, grid);
    }
}

/** Moves a pitch by whole octaves towards the range, then forces it inside. */
int clampPitch (int pitch, int minPitch, int maxPitch)
{
    // The fold limits stop where twelve pitches still fit, 116 to 127 at the top and 0 to 11 at
    // the bottom, so a fold towards an extreme range still lands on a MIDI pitch.
    const auto lowerFold = std::min (minPitch, 116);
    const auto upperFold = std::max (maxPitch, 11);

    // Rounds the missing distance up to whole octaves: with a lower limit of 48, pitch 40 gives (8
    // + 11) / 12 = 1 octave and becomes 52.
    if (pitch < lowerFold)
        pitch += 12 * ((lowerFold - pitch + 11) / 12);
    if (pitch > upperFold)
        pitch -= 12 * ((pitch - upperFold + 11) / 12);

    // Needed when the range holds no octave of the pitch. With 60 to 64, pitch 58 folds up to 70,
    // back down to 58 and is then set to 60.
    if (pitch < minPitch)
        pitch = minPitch;
    if (pitch > maxPitch)
        pitch = maxPitch;
    return pitch;
}

void clampPitches (std::vector<NoteEvent>& notes, const PostProcessConfig& config)
{
    for (auto& note : notes)
        note.pitch = clampPitch (note.pitch, config.minPitch, config.maxPitch);
}

int pitchClassOf (int pitch)
{
    // The second remainder keeps negative pitches within 0 to 11: -1 gives 11.
    return ((pitch % 12) + 12) % 12;
}

// The seven pitch classes of the key, starting at its root and so not always ascending: A minor
// gives 9, 11, 0, 2, 4, 5, 7. Ties in snapToScale depend on this order.
std::array<int, 7> scaleOf (const juce::String& key)
{
    static constexpr std::array<int, 7> major { 0, 2, 4, 5, 7, 9, 11 };
    static constexpr std::array<int, 7> minor { 0, 2, 3, 5, 7, 8, 10 };

    const auto root = MidiPostProcessor::keyRoot (key);
    auto scale = MidiPostProcessor::isMinorKey (key) ? minor : major;
    for (auto& tone : scale)
        tone = (root + tone) % 12;
    return scale;
}

bool inScale (const std::array<int, 7>& scale, int pitch)
{
    return std::find (scale.begin(), scale.end(), pitchClassOf (pitch)) != scale.end();
}

int snapToScale (int pitch, const std::array<int, 7>& scale)
{
    const auto pitchClass = pitchClassOf (pitch);
    int best = 0;
    bool found = false;

    for (const auto tone : scale)
    {
        // Takes the shorter way round the octave, from -6 to 5: from pitch class 11 to tone 0 it
        // is +1, not -11.
        auto distance = (tone - pitchClass + 12) % 12;
        if (distance >= 6)
            distance -= 12;
        // Only a strictly smaller distance replaces the best, so on a tie the tone that comes
        // first in the scale wins: in C major 61 goes down to 60, while in A minor 68 goes up to
        // 69, the root.
        if (! found || std::abs (distance) < std::abs (best))
        {
            best = distance;
            found = true;
        }
    }

    auto snapped = pitch + best;
    // The nearest tone can lie just outside the MIDI range: in G# minor 127 snaps to 128, is set
    // back to 127 and steps down to 126. The loop ends because scale tones are never more than a
    // few semitones apart.
    if (snapped < 0 || snapped > 127)
    {
        const auto step = snapped < 0 ? 1 : -1;
        snapped = juce::jlimit (0, 127, snapped);
        while (! inScale (scale, snapped))
            snapped += step;
    }
    return snapped;
}

void snapToKey (std::vector<NoteEvent>& notes, const PostProcessConfig& config)
{
    const auto scale = scaleOf (config.key);
    for (auto& note : notes)
        note.pitch = snapToScale (note.pitch, scale);

    // Snapping may push a note over the edge of the range, so the clamp runs again. Its octave
    // moves stay in key; the hard limit of a narrow range may not.
    if (config.clampPitch)
        clampPitches (notes, config);
}

void lengthenShortNotes (std::vector<NoteEvent>& notes, const PostProcessConfig& config)
{
    for (auto& note : notes)
    {
        note.durationTicks = std::max (note.durationTicks, config.minDurationTicks);
        // Uses the grid even when the quantize stage is off: with a minimum of 100 and a grid of
        // 120, a length of 30 becomes 120.
        if (config.gridTicks >= 1)
            note.durationTicks = roundToGridAtLeastOne (note.durationTicks, config.gridTicks);
    }
}

int endOf (const NoteEvent& note)
{
    return note.startTick + note.durationTicks;
}

/** Cuts the notes to the phrase length; when they end short of it, the note that ends last is
    held to the end, so the clip keeps its length. */
void trimToLength (std::vector<NoteEvent>& notes, int length)
{
    // Has to come before the cut below, which would give a note starting at or after the end a
    // length of 0 or less.
    notes.erase (std::remove_if (notes.begin(), notes.end(), [length] (const NoteEvent& n) { return n.startTick >= length; }), notes.end());

    for (auto& note : notes)
        if (endOf (note) > length)
            note.durationTicks = length - note.startTick;

    if (notes.empty())
        return;

    auto latest = notes.begin();
    // On equal ends the later note in the list is taken, so just one note of a final chord is
    // held.
    for (auto it = notes.begin(); it != notes.end(); ++it)
        if (endOf (*it) >= endOf (*latest))
            latest = it;

    const auto latestEnd = std::max (0, endOf (*latest));
    // With a length of 1920, a last note from 1680 to 1800 grows from 120 to 240 ticks.
    if (latestEnd < length)
        latest->durationTicks += length - latestEnd;
}

void removeInvalid (std::vector<NoteEvent>& notes)
{
    notes.erase (std::remove_if (notes.begin(), notes.end(),
                                 [] (const NoteEvent& n)
                                 { return n.durationTicks <= 0 || n.pitch < 0 || n.pitch > 127 || n.startTick < 0; }),
                 notes.end());
}

// Void stands for failure, so an empty array counts as read and stops further attempts.
juce::var parseArray (const juce::String& text)
{
    auto parsed = JsonText::parse (text);
    return parsed.isArray() ? parsed : juce::var();
}

juce::String withoutFence (juce::String text)
{
    text = text.trim();
    if (! text.startsWith ("```"))
        return text;

    // Drops the whole opening line, and with it a language tag behind the fence.
    if (text.containsChar ('\n'))
        text = text.fromFirstOccurrenceOf ("\n", false, false).trim();
    if (text.endsWith ("```"))
        text = text.dropLastCharacters (3).trim();
    return text;
}

juce::String withoutLineComments (const juce::String& text)
{
    juce::StringArray lines;
    lines.addTokens (text, "\n", {});

    juce::String joined;
    joined.preallocateBytes (text.getNumBytesAsUTF8() + (size_t) lines.size());
    for (const auto& line : lines)
        joined << line.upToFirstOccurrenceOf ("//", false, false) << "\n";
    return joined;
}
} // namespace

int MidiPostProcessor::keyRoot (const juce::String& key)
{
    const auto root = key.upToFirstOccurrenceOf (" ", false, false).trim();

    // Matched as prefixes from the top, so each two-character name must stand before its single
    // letter; otherwise "C#" would match "c" and give 0 instead of 1.
    static constexpr std::pair<const char*, int> names[] = {
        { "c#", 1 }, { "db", 1 }, { "c", 0 },  { "d#", 3 }, { "eb", 3 },  { "d", 2 },   { "e", 4 }, { "f#", 6 }, { "gb", 6 },
        { "f", 5 },  { "g#", 8 }, { "ab", 8 }, { "g", 7 },  { "a#", 10 }, { "bb", 10 }, { "a", 9 }, { "b", 11 },
    };

    for (const auto& [name, pitchClass] : names)
        if (root.startsWithIgnoreCase (name))
            return pitchClass;
    return 0;
}

bool MidiPostProcessor::isMinorKey (const juce::String& key)
{
    const auto lower = key.toLowerCase();
    // A text with neither word, or with both, counts as major.
    return lower.contains ("minor") && ! lower.contains ("major");
}

std::vector<NoteEvent> MidiPostProcessor::jsonToNoteEvents (const juce::String& answer)
{
    const auto unfenced = withoutFence (answer);

    auto list = parseArray (withoutLineComments (unfenced));
    if (list.isVoid())
        list = parseArray (unfenced);
    // With the white space gone, a number broken by a line end is whole again: "4" and "80" become
    // "480".
    if (list.isVoid())
        list = parseArray (answer.removeCharacters ("\n\r\t "));

    std::vector<NoteEvent> notes;
    if (list.isVoid())
        return notes;

    // Elements that are no array or hold fewer than four values are passed over; values after the
    // fourth are ignored.
    for (const auto& element : *list.getArray())
        if (element.isArray() && element.size() >= 4)
            notes.push_back (
                { JsonText::toInt (element[0]), JsonText::toInt (element[1]), JsonText::toInt (element[2]), JsonText::toInt (element[3]) });

    return notes;
}

std::vector<NoteEvent> MidiPostProcessor::limitPolyphony (std::vector<NoteEvent> notes, int maxVoices)
{
    if (maxVoices < 0)
        return notes;

    // Brings the notes of one tick together, lowest pitch first, which the count below relies on.
    std::sort (notes.begin(), notes.end());

    std::vector<NoteEvent> kept;
    kept.reserve (notes.size());
    int voicesAtTick = 0;

    for (size_t i = 0; i < notes.size(); ++i)
    {
        if (i == 0 || notes[i].startTick != notes[i - 1].startTick)
            voicesAtTick = 0;
        // Counts starts on this tick, not notes still sounding from earlier: with a limit of 2,
        // pitches 60, 64 and 67 on one tick lose 67.
        if (voicesAtTick++ < maxVoices)
            kept.push_back (notes[i]);
    }

    return kept;
}

std::vector<NoteEvent> MidiPostProcessor::process (std::vector<NoteEvent> notes, const PostProcessConfig& config)
{
    if (config.quantize && config.gridTicks > 0)
        quantize (notes, config.gridTicks);

    if (config.clampPitch)
        clampPitches (notes, config);

    if (config.enforceKey && config.key.isNotEmpty())
        snapToKey (notes, config);

    // With no more notes than voices, no tick can exceed the limit, so the list passes without
    // being sorted.
    if (config.limitPolyphony && config.maxVoices < (int) notes.size())
        notes = limitPolyphony (std::move (notes), config.maxVoices);

    if (config.clampDuration && ! notes.empty())
        lengthenShortNotes (notes, config);

    // Follows the lengthening, so the phrase end has the last word on how long a note is.
    if (config.trimToLength && config.targetLengthTicks > 0 && ! notes.empty())
        trimToLength (notes, config.targetLengthTicks);

    removeInvalid (notes);
    return notes;
}
