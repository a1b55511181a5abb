/*
 * Learning and walking share one description of a note, the state, and a walk can only follow the
 * table where its current state equals a learned one in all five fields. `buildTransitionTable`
 * counts the successions; `generateMarkovSequence` then fixes the key and length and, note by
 * note, follows a learned successor, jumps to a random source note or writes a cadence tone. The
 * recent pitches feed back into the next weighted choice. Random draws are made in sequence and
 * some are conditional, so adding, removing or reordering one changes all later results for the
 * same seed.
 */
#include "algorithms/melody/MarkovChainModel.h"

#include "algorithms/toolkit/MusicTheory.h"
#include "algorithms/melody/MarkovCadenceTable.h"
#include "settings/OVLogger.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

using MidiAlgorithms::NoteEvent;

namespace
{
constexpr std::array<int, 7> majorSteps { 0, 2, 4, 5, 7, 9, 11 };
constexpr std::array<int, 7> naturalMinorSteps { 0, 2, 3, 5, 7, 8, 10 };

// C++ keeps the sign in `%`, so the second step lifts negatives: -1 becomes 11.
int pitchClassOf (int pitch) noexcept
{
    return ((pitch % 12) + 12) % 12;
}

int velocityChange (int velocity, int previousVelocity) noexcept
{
    return juce::jlimit (-64, 64, velocity - previousVelocity);
}

/** Note `i` of `notes` as a state: its onset interval reaches the next note (0 for the last). */
MarkovChainModel::MarkovState stateOfNote (const std::vector<NoteEvent>& notes, size_t i, int ticksPerQuarter)
{
    MarkovChainModel::MarkovState state;
    state.pitch = notes[i].pitch;
    state.interval = i + 1 < notes.size() ? notes[i + 1].startTick - notes[i].startTick : 0;
    // The first note is compared with itself, which gives a change of 0 and avoids reading before
    // the list.
    state.velocityDelta = velocityChange (notes[i].velocity, notes[i > 0 ? i - 1 : 0].velocity);
    state.durationClass = MarkovChainModel::durationClass (notes[i].durationTicks, ticksPerQuarter);
    state.barPosition = MarkovChainModel::barPosition (notes[i].startTick, ticksPerQuarter);
    return state;
}

/** The state a walk moves to when it writes a pitch of its own at source position `u`. */
MarkovChainModel::MarkovState stateAtSourcePosition (int pitch, const std::vector<NoteEvent>& source, size_t u, int ticksPerQuarter)
{
    MarkovChainModel::MarkovState state;
    state.pitch = pitch;
    state.interval = u + 1 < source.size() ? source[u + 1].startTick - source[u].startTick : 0;
    // A pitch placed by the walk has no learned velocity step, so it counts as 0 and can match
    // only table states that also have 0.
    state.velocityDelta = 0;
    state.durationClass = MarkovChainModel::durationClass (source[u].durationTicks, ticksPerQuarter);
    state.barPosition = MarkovChainModel::barPosition (source[u].startTick, ticksPerQuarter);
    return state;
}

// Appends first and trims afterwards, so the newest pitch is always kept and the oldest goes once
// there are more than 12.
void remember (std::vector<int>& history, int pitch)
{
    history.push_back (pitch);

    if (history.size() > MarkovChainModel::historyLength)
        history.erase (history.begin());
}

/** The cut-off of a phrase: the source length varied a little, then pulled to the strongest
    phrase end close to it. */
int targetLength (const std::vector<NoteEvent>& source, const MarkovChainModel::MarkovParams& params,
                  int ticksPerQuarter, MidiAlgorithms::RandomGenerator& random)
{
    const auto n = (int) source.size();
    // Maps the draw to a factor around 1: with a variation of 0.15 it runs from 0.85 to 1.15, so
    // 20 notes aim for 17 to 23.
    const auto factor = (2.0 * random.next() - 1.0) * params.lengthVariation + 1.0;
    auto target = juce::jmin ((int) (n * factor), 2 * n);

    // Very short aims become 3 notes, which also catches a zero or negative result of a large
    // variation.
    if (target < 4)
        target = 3;

    double bestScore = 0.0;
    int bestDistance = -1;
    int bestIndex = 0;

    for (const auto& point : MarkovChainModel::phrasePoints (source, ticksPerQuarter))
    {
        const auto distance = std::abs ((int) point.index - target);
        // Distance wears the weight down gently: a 1.0 point 2 notes away scores 1.0 / 1.2 = 0.83
        // and beats a 0.7 point right on the target. Equal scores keep the earlier point in the
        // list.
        const auto score = point.weight / (distance * 0.1 + 1.0);

        if (score > bestScore)
        {
            bestScore = score;
            bestDistance = distance;
            bestIndex = (int) point.index;
        }
    }

    // Only a winner within a fifth of the target, rounded down, may move it. At 14 the reach is 2
    // notes; below 5 it is 0, so the target stays put.
    if (bestDistance >= 0 && bestDistance <= (int) (target * 0.2))
        target = bestIndex;

    return target;
}

// Draws twice, first for the set and then for the tone. With tonic 9 in minor, the third gives (9
// + 3) % 12 = 0 and the offset 7 gives 4, which an octave base of 60 turns into pitches 60 and 64.
// The final clamp keeps the range even if that moves the note off the chosen tone.
int cadencePitch (const MarkovChainModel::KeyInfo& key, int octaveBase, int lowest, int highest,
                  MidiAlgorithms::RandomGenerator& random)
{
    const auto& set = MarkovCadenceTable::set (random.drawInt (0, MarkovCadenceTable::setCount - 1));
    const auto thirdOffset = key.isMajor ? 4 : 3;

    double total = 0.0;
    for (int i = 0; i < set.toneCount; ++i)
        total += set.weights[(size_t) i];

    const auto r = random.next() * total;
    double running = 0.0;
    // Starts at the last tone so that a rounding gap between the running sum and the draw still
    // yields a valid index.
    int chosen = set.toneCount - 1;

    for (int i = 0; i < set.toneCount; ++i)
    {
        running += set.weights[(size_t) i];

        if (running >= r)
        {
            chosen = i;
            break;
        }
    }

    const auto offset = set.offsets[(size_t) chosen];
    const auto pitchClass = (key.tonic + (offset == MarkovCadenceTable::third ? thirdOffset : offset)) % 12;
    return juce::jlimit (lowest, highest, pitchClass + octaveBase);
}
} // namespace

// The map finds states through this ordering, so it must compare the same fields as `operator==`;
// leaving one out would merge states that differ in it.
bool MarkovChainModel::MarkovState::operator< (const MarkovState& other) const noexcept
{
    return std::tie (pitch, interval, velocityDelta, durationClass, barPosition)
         < std::tie (other.pitch, other.interval, other.velocityDelta, other.durationClass, other.barPosition);
}

bool MarkovChainModel::MarkovState::operator== (const MarkovState& other) const noexcept
{
    return std::tie (pitch, interval, velocityDelta, durationClass, barPosition)
        == std::tie (other.pitch, other.interval, other.velocityDelta, other.durationClass, other.barPosition);
}

// Expects a pitch class from 0 to 11, not a raw pitch, because the chord tones are wrapped into
// that range.
bool MarkovChainModel::KeyInfo::isTriadTone (int pitchClass) const noexcept
{
    const auto third = (tonic + (isMajor ? 4 : 3)) % 12;
    const auto fifth = (tonic + 7) % 12;
    return pitchClass == tonic || pitchClass == third || pitchClass == fifth;
}

bool MarkovChainModel::KeyInfo::isScaleTone (int pitchClass) const noexcept
{
    return std::find (scale.begin(), scale.end(), pitchClass) != scale.end();
}

// Limits are inclusive and use whole ticks: at 480 per quarter, 120 ticks is class 0, 121 is class
// 1 and 481 is class 3.
juce::uint8 MarkovChainModel::durationClass (int durationTicks, int ticksPerQuarter) noexcept
{
    if (durationTicks <= ticksPerQuarter / 4)
        return 0;
    if (durationTicks <= ticksPerQuarter / 2)
        return 1;
    if (durationTicks <= ticksPerQuarter)
        return 2;
    return 3;
}

// At 480 ticks per quarter a bar has 1920 ticks, so tick 2400 lies 480 into its bar and gives 480
// / 1920 * 8 = 2. Negative ticks wrap into the bar before; `ticksPerQuarter` must not be 0.
juce::uint8 MarkovChainModel::barPosition (int startTick, int ticksPerQuarter) noexcept
{
    const auto bar = 4 * ticksPerQuarter;
    const auto inBar = ((startTick % bar) + bar) % bar;
    return (juce::uint8) juce::jlimit (0, 7, (int) std::floor ((double) inBar / bar * 8.0));
}

// Uses `probability` as a plain counter first and turns it into a share only at the end:
// successors met 2 and 1 times become 0.67 and 0.33. Fewer than two notes give an empty table.
MarkovChainModel::TransitionTable MarkovChainModel::buildTransitionTable (const std::vector<NoteEvent>& notes, int ticksPerQuarter)
{
    TransitionTable table;

    // The last note is entered only as a successor. Unless an equal state occurs earlier, a walk
    // that reaches it finds no entry and has to jump.
    for (size_t i = 0; i + 1 < notes.size(); ++i)
    {
        auto& successors = table[stateOfNote (notes, i, ticksPerQuarter)];
        const auto next = stateOfNote (notes, i + 1, ticksPerQuarter);
        auto known = std::find_if (successors.begin(), successors.end(), [&] (const Transition& t) { return t.next == next; });

        if (known != successors.end())
            known->probability += 1.0;
        else
            successors.push_back ({ next, 1.0 });
    }

    for (auto& [state, successors] : table)
    {
        double total = 0.0;
        for (const auto& t : successors)
            total += t.probability;

        // The total is at least 1, since a state enters the table together with its first
        // successor.
        for (auto& t : successors)
            t.probability /= total;
    }

    return table;
}

MarkovChainModel::KeyInfo MarkovChainModel::detectKey (const std::vector<NoteEvent>& notes)
{
    const auto estimate = MidiAlgorithms::MusicTheory::detectKeyKS (notes, 480);

    KeyInfo key;
    key.tonic = estimate.tonic;
    // Any mode other than "Major" is handled as minor, with the natural minor steps.
    key.isMajor = estimate.mode == "Major";

    if (estimate.lowConfidence)
        OVLogger::getInstance()->logDebug ("Markov: low-confidence key estimate; using " + juce::String (key.tonic)
                                           + (key.isMajor ? " Major" : " Minor"));

    const auto& steps = key.isMajor ? majorSteps : naturalMinorSteps;
    for (size_t i = 0; i < steps.size(); ++i)
        key.scale[i] = (key.tonic + steps[i]) % 12;

    return key;
}

// One note may add several points, one for each test it passes. The final note always adds one
// with the top weight, so a non-empty source never lacks a candidate.
std::vector<MarkovChainModel::PhrasePoint> MarkovChainModel::phrasePoints (const std::vector<NoteEvent>& source, int ticksPerQuarter)
{
    const auto bar = 4 * ticksPerQuarter;
    std::vector<PhrasePoint> points;

    for (size_t i = 0; i < source.size(); ++i)
    {
        const auto& note = source[i];
        const auto end = note.startTick + note.durationTicks;
        const auto index = (unsigned int) i;

        // Tests where the note ends, not where it starts: an end on a bar line or less than a
        // sixteenth after it counts.
        if (((end % bar) + bar) % bar < ticksPerQuarter / 4)
            points.push_back ({ index, 0.7, 0 });

        if (note.durationTicks >= 2 * ticksPerQuarter)
            points.push_back ({ index, 0.6, 2 });

        if (i + 1 < source.size() && source[i + 1].startTick - end >= ticksPerQuarter / 2)
            points.push_back ({ index, 0.8, 1 });

        // Sixteen quarters make four bars; a note starting in the first beat of such a group
        // counts.
        const auto group = 16 * ticksPerQuarter;
        if (((note.startTick % group) + group) % group < ticksPerQuarter)
            points.push_back ({ index, 0.9, 3 });
    }

    if (! source.empty())
        points.push_back ({ (unsigned int) (source.size() - 1), 1.0, 3 });

    return points;
}

// Position 0 is the source's first note and the loop fills the rest, copying each source note and
// replacing its pitch and often its velocity. Lookups use `state`, which describes where the chain
// is and not necessarily the source position being written.
std::vector<NoteEvent> MarkovChainModel::generateMarkovSequence (const std::vector<NoteEvent>& source,
                                                                 const TransitionTable& table,
                                                                 const MarkovParams& params,
                                                                 int ticksPerQuarter,
                                                                 MidiAlgorithms::RandomGenerator& random)
{
    if (source.empty())
        return {};

    const auto n = source.size();
    const auto key = detectKey (source);
    const auto target = targetLength (source, params, ticksPerQuarter, random);

    const auto [lowestNote, highestNote] = std::minmax_element (source.begin(), source.end(),
                                                                [] (const NoteEvent& a, const NoteEvent& b) { return a.pitch < b.pitch; });
    const auto lowest = lowestNote->pitch;
    const auto highest = highestNote->pitch;
    // Rounds the middle of the range down to a multiple of 12: pitches 60 to 76 give 136 / 24 = 5,
    // so 60.
    const auto octaveBase = (lowest + highest) / 24 * 12;

    std::vector<NoteEvent> result;
    auto first = source.front();
    first.startTick = 0;
    result.push_back (first);

    auto state = stateAtSourcePosition (first.pitch, source, 0, ticksPerQuarter);
    state.barPosition = 0;
    std::vector<int> history { first.pitch };

    // The source length caps the count, which keeps `source[u]` valid however long the target is.
    const auto count = (size_t) juce::jmax (0, juce::jmin ((int) n, target));

    if (count < 2)
        return result;

    result.reserve (count);

    for (size_t u = 1; u < count; ++u)
    {
        const auto known = table.find (state);
        // An unknown state forces the jump and skips the draw, as the left side is tested first.
        // At a creativity of 0.45 a known state jumps with a chance of 0.135.
        const auto jump = known == table.end() || random.next() < params.creativity * 0.3;

        // Each of the last three positions has a 30% chance of a cadence tone, which overrides the
        // jump decided above. Testing `count >= 3` first keeps the unsigned subtraction from
        // wrapping.
        if (count >= 3 && u >= count - 3 && random.next() < 0.3)
        {
            auto note = source[u];
            note.pitch = cadencePitch (key, octaveBase, lowest, highest, random);

            if (u + 1 < n)
                state = stateAtSourcePosition (note.pitch, source, u, ticksPerQuarter);

            remember (history, note.pitch);
            result.push_back (note);
            continue;
        }

        auto note = source[u];

        if (jump)
        {
            const auto& picked = source[(size_t) random.drawInt (0, (int) n - 1)];
            note.pitch = picked.pitch;
            note.velocity = juce::jlimit (1, 127, picked.velocity);
            // The jump borrows pitch and velocity from a random note, but its state takes the
            // timing of position `u`, where the note is written.
            state = stateAtSourcePosition (picked.pitch, source, u, ticksPerQuarter);
        }
        else
        {
            const auto& chosen = chooseWeightedRandomWithTonality (known->second, history, key, params, random);
            note.pitch = juce::jlimit (lowest, highest, chosen.next.pitch);
            // The learned change is added to the velocity just written, so changes build up along
            // the walk; 120 plus 20 stops at 127.
            note.velocity = juce::jlimit (1, 127, result.back().velocity + chosen.next.velocityDelta);
            // Adopts the successor whole, with its learned interval and bar position, so the next
            // lookup can match the table.
            state = chosen.next;
        }

        remember (history, note.pitch);
        result.push_back (note);
    }

    return result;
}

// Returns a reference into `transitions`, which must outlive its use. If the weights cannot be
// summed to a positive finite total, the first entry is returned and no random number is drawn.
// Temperature and repetition penalty are divisors here and must not be 0.
const MarkovChainModel::Transition& MarkovChainModel::chooseWeightedRandomWithTonality (const std::vector<Transition>& transitions,
                                                                                       const std::vector<int>& history,
                                                                                       const KeyInfo& key,
                                                                                       const MarkovParams& params,
                                                                                       MidiAlgorithms::RandomGenerator& random)
{
    std::vector<std::pair<double, size_t>> weighted;
    weighted.reserve (transitions.size());
    double total = 0.0;

    for (size_t i = 0; i < transitions.size(); ++i)
    {
        const auto pitch = transitions[i].next.pitch;
        auto tonalFactor = 1.0;

        if (params.tonalityStrength > 0.0)
        {
            const auto pitchClass = pitchClassOf (pitch);
            const auto fit = key.isTriadTone (pitchClass) ? 1.0 : (key.isScaleTone (pitchClass) ? 0.7 : 0.3);
            // At a strength of 0.35 a triad tone keeps its full weight, another scale tone gets 1
            // - 0.35 * 0.3 = 0.895 and a tone outside the scale 0.755.
            tonalFactor = 1.0 - params.tonalityStrength * (1.0 - fit);
        }

        auto weight = tonalFactor * transitions[i].probability;
        const auto repeats = std::count (history.begin(), history.end(), pitch);

        if (repeats > 0)
            weight /= std::pow (params.repetitionPenalty, (double) repeats);

        // A temperature below 1 widens the gaps between weights and one above 1 narrows them: at
        // 0.5 a ratio of 2 to 1 becomes 4 to 1.
        weight = std::pow (weight, 1.0 / params.temperature);
        weighted.emplace_back (weight, i);
        total += weight;
    }

    // Weights too small to sum leave nothing to choose by: the first successor stands.
    if (! (total > 0.0) || ! std::isfinite (total))
        return transitions.front();

    for (auto& entry : weighted)
        entry.first /= total;

    // Stable, so equal weights stay in the order the successors were met and a given seed keeps
    // giving the same pick.
    std::stable_sort (weighted.begin(), weighted.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });

    // Starts at the full list in case rounding leaves the sum just short of `topP`. With shares
    // 0.5, 0.3, 0.15 and 0.05 and a cut of 0.9, the sum passes it at the third entry, so three
    // remain.
    size_t nucleusSize = weighted.size();
    double nucleusTotal = 0.0;

    for (size_t i = 0; i < weighted.size(); ++i)
    {
        nucleusTotal += weighted[i].first;

        if (nucleusTotal >= params.topP)
        {
            nucleusSize = i + 1;
            break;
        }
    }

    nucleusTotal = 0.0;
    for (size_t i = 0; i < nucleusSize; ++i)
        nucleusTotal += weighted[i].first;

    // Scaling the draw by what the cut left, 0.95 in that case, spares dividing the shares again.
    const auto r = random.next() * nucleusTotal;
    double running = 0.0;

    for (size_t i = 0; i < nucleusSize; ++i)
    {
        running += weighted[i].first;

        if (running >= r)
            return transitions[weighted[i].second];
    }

    return transitions[weighted[nucleusSize - 1].second];
}
