/*
 * Holds the melodic shapes as constant arrays of relative semitone steps and hands them out as one
 * shared, ordered list. Each array is paired with its name and length in a fixed table, and the
 * first call to getPatterns copies that table into a vector that later calls reuse. The entries
 * point at the arrays and do not own them, which works because the arrays live as long as the
 * program. Since steps are relative, changing one value shifts every later pitch of the cycle and
 * also the pitch at which the next cycle starts.
 */
#include "algorithms/bass/AcidPatternLibrary.h"

#include <array>

namespace
{
// The interval steps of every library pattern: each is added to the running pitch of the line,
// one onset after another, and the pattern cycles.
constexpr std::array<int, 6> chicago_01 { +3, +2, -2, -3, +12, -24 };
// The steps sum to zero: from the starting pitch the line goes 0, +3, 0, +5, +3, 0, so the next
// cycle begins where this one did. A step of 0 repeats the pitch and still uses up an onset.
constexpr std::array<int, 6> chicago_02 { 0, +3, -3, +5, -2, -3 };
// The sum is -12, so before any folding into range each cycle starts an octave below the one
// before.
constexpr std::array<int, 6> chicago_03 { +3, +4, -2, -2, -3, -12 };
constexpr std::array<int, 6> chicago_04 { +3, +2, -2, -3, +3, -15 };
// The sum is -9, not a whole octave, so a repeat is transposed: the first cycle opens at +3 and
// the second at -6.
constexpr std::array<int, 5> chicago_05 { +3, +4, -7, -5, -4 };
// The last step is taken from the starting pitch, so the cycle ends 15 semitones up and the next
// one starts there.
constexpr std::array<int, 6> chicago_06 { 0, +3, -3, -5, +5, +15 };
constexpr std::array<int, 7> chicago_07 { 0, +3, +2, -2, -3, -2, +2 };
constexpr std::array<int, 6> chicago_08 { +3, -3, -2, -3, +3, +2 };
// The +9 is taken from +3 and lands on the octave, +12; the closing -15 goes from +3 to -12.
constexpr std::array<int, 5> chicago_09 { 0, +3, +9, -9, -15 };
constexpr std::array<int, 6> chicago_10 { 0, +3, -3, -2, 0, -3 };
// The first two steps climb to +19, and the four falls of 7, 5, 3 and 4 add up to the same 19,
// which closes the cycle at its start.
constexpr std::array<int, 6> uk_01 { +4, +15, -7, -5, -3, -4 };
constexpr std::array<int, 5> uk_02 { 0, +3, -3, -7, +7 };
constexpr std::array<int, 6> uk_03 { +3, +2, -2, -3, -5, +5 };
constexpr std::array<int, 7> uk_04 { +3, +4, -4, -3, 0, -5, +8 };
// Running positions are +5, +7, +12, 0, +17, +7, -12, a span of 29 semitones within one cycle.
constexpr std::array<int, 7> uk_05 { +5, +2, +5, -12, +17, -10, -19 };
constexpr std::array<int, 6> uk_06 { +3, +16, -16, -3, 0, -5 };
constexpr std::array<int, 6> uk_07 { 0, +3, +4, -4, -3, -17 };
// Each wide leap is undone by its opposite, -17 by +17 and +15 by -15, so the cycle drifts
// nowhere.
constexpr std::array<int, 7> techno_01 { 0, +3, -3, -17, +17, +15, -15 };
constexpr std::array<int, 7> techno_02 { +3, +2, -2, -3, 0, +17, -26 };
// The final +12 brings the line back from -12 to its start; without it each cycle would sink an
// octave.
constexpr std::array<int, 8> techno_03 { +3, +2, -2, -3, +15, -10, -17, +12 };
constexpr std::array<int, 7> techno_04 { +3, +4, -4, -3, 0, -17, +20 };
constexpr std::array<int, 7> techno_05 { +3, +4, -4, -3, 0, +7, -16 };
constexpr std::array<int, 7> techno_06 { +3, +4, -4, +9, -17, +5, +3 };
// The closing +7 leaves the line a fifth up, so successive cycles start at 0, +7, +14 before
// folding.
constexpr std::array<int, 7> techno_07 { 0, 0, +3, -15, +12, 0, +7 };
constexpr std::array<int, 7> techno_08 { +3, +16, -16, -3, 0, -5, +8 };
// The -28 is measured from the peak at +19, so it lands on -9 and not 28 below the start.
constexpr std::array<int, 7> techno_09 { +3, +4, -4, -3, 0, +19, -28 };
constexpr std::array<int, 7> techno_10 { +3, +4, -4, -3, +3, -15, +12 };
constexpr std::array<int, 6> techno_11 { +3, +4, +5, -5, -4, -3 };
constexpr std::array<int, 6> techno_12 { 0, +3, -3, 0, +3, -15 };
constexpr std::array<int, 6> techno_13 { +3, +4, -4, -3, 0, -17 };
constexpr std::array<int, 7> techno_14 { +3, +4, +5, -9, -3, -5, +5 };
// Positions are +2, +4, +7, +9, +7, +4, +2. Counted from the root, the pentatonic snap turns 2 and
// 4 into 3, and 9 into 10.
constexpr std::array<int, 7> techno_15 { +2, +2, +3, +2, -2, -3, -2 };
// The sum of +19 is the largest upward drift here. Two cycles already climb 38 semitones, more
// than the 36 between the lowest and highest pitch of the line, so a user of this pattern has to
// fold the pitch.
constexpr std::array<int, 7> revival_01 { +3, +4, -4, -3, +3, -15, +31 };
constexpr std::array<int, 5> revival_02 { 0, +3, +2, -2, -3 };
// Same steps as techno_03 without the closing +12, so this one ends at -12 and drops an octave per
// cycle.
constexpr std::array<int, 7> revival_03 { +3, +2, -2, -3, +15, -10, -17 };
constexpr std::array<int, 6> revival_04 { +3, +4, -4, -3, 0, -5 };
// The odd number of octave steps leaves the cycle at -12: the first pass gives -12, 0, -12 and the
// second -24, -12, -24.
constexpr std::array<int, 3> revival_05 { -12, +12, -12 };
// Same steps as chicago_06 plus a closing -15, which cancels the upward drift of that pattern.
constexpr std::array<int, 7> revival_06 { 0, +3, -3, -5, +5, +15, -15 };
constexpr std::array<int, 6> revival_07 { +3, +2, -2, -3, -2, +2 };
constexpr std::array<int, 6> revival_08 { 0, 0, 0, +3, -3, -12 };
constexpr std::array<int, 6> revival_09 { +3, +2, -2, -3, 0, -5 };
constexpr std::array<int, 7> modern_01 { 0, +3, +4, -4, -3, 0, -17 };
constexpr std::array<int, 7> modern_02 { +3, +4, -4, -3, +3, -15, +19 };
constexpr std::array<int, 5> modern_03 { +3, +2, -5, +3, -15 };
constexpr std::array<int, 7> modern_04 { +3, +4, -4, -3, 0, -5, +20 };
constexpr std::array<int, 6> modern_05 { 0, +3, -3, -17, +17, +12 };
constexpr std::array<int, 7> modern_06 { +3, +4, -4, -3, +19, -28, +9 };
constexpr std::array<int, 7> modern_07 { +3, +4, -4, -3, -17, +17, +3 };
// The third comes as 4 semitones before 3, giving 0, +4, +7, +4, 0, -12. Above the root, the snap
// lowers the 4 to 3.
constexpr std::array<int, 6> modern_08 { 0, +4, +3, -3, -4, -12 };
constexpr std::array<int, 7> modern_09 { +3, -3, 0, -5, +5, +3, +9 };
constexpr std::array<int, 7> modern_10 { +3, +4, +5, -5, -4, -3, -5 };
constexpr std::array<int, 7> modern_11 { 0, +3, +4, -4, -3, +12, -21 };
constexpr std::array<int, 8> trance_01 { +3, +16, -16, -3, +3, +4, -4, -15 };
// After the peak at +19 the line falls to -5, and the last +20 lifts it to +15, where the next
// cycle starts.
constexpr std::array<int, 7> trance_02 { +3, +16, -16, -3, 0, -5, +20 };
constexpr std::array<int, 7> trance_03 { +3, +4, +5, -9, +16, -31, +15 };
constexpr std::array<int, 6> trance_04 { +3, +2, +2, -2, -2, -3 };
constexpr std::array<int, 7> cross_01 { 0, 0, +5, -5, 0, 0, +7 };
// The fifth step reaches +6, which the snap lowers to 5 when it is counted from the root.
constexpr std::array<int, 8> cross_02 { +3, +2, -5, +3, +3, -1, -2, -15 };
constexpr std::array<int, 8> cross_03 { 0, 0, 0, +3, -3, 0, -5, +5 };
constexpr std::array<int, 6> cross_04 { 0, +3, +2, -2, -3, -12 };
constexpr std::array<int, 6> template_01 { +3, +2, +1, -1, -2, -3 };
// A chromatic rise and fall, +1, +2, +3, +2, +1, 0. Counted from the root, these snap to 0, 3, 3,
// 3, 0, 0, so neighbouring steps can end on the same pitch.
constexpr std::array<int, 6> template_02 { +1, +1, +1, -1, -1, -1 };
constexpr std::array<int, 6> template_03 { +3, -3, +3, +4, -4, -3 };
// Octave multiples only, so the pitch class stays the same while the line jumps between +12, 0 and
// -12.
constexpr std::array<int, 7> template_04 { +12, -24, +24, -12, -12, +24, -12 };
constexpr std::array<int, 6> template_05 { +1, +2, +2, -2, -2, -1 };
constexpr std::array<int, 6> template_06 { +7, -7, +7, -7, -5, +5 };
// Falls through -5 and -9 to -12, so it moves down one octave per cycle.
constexpr std::array<int, 3> template_07 { -5, -4, -3 };
// Rises through +3 and +7 to +12, so it moves up one octave per cycle.
constexpr std::array<int, 3> template_08 { +3, +4, +5 };

// Library order matters: candidates are enumerated and drawn in this order.
constexpr std::array<AcidPatternLibrary::PatternEntry, 68> libraryEntries {
    AcidPatternLibrary::PatternEntry { "chicago_01", chicago_01.data(), (int) chicago_01.size() },
    AcidPatternLibrary::PatternEntry { "chicago_02", chicago_02.data(), (int) chicago_02.size() },
    AcidPatternLibrary::PatternEntry { "chicago_03", chicago_03.data(), (int) chicago_03.size() },
    AcidPatternLibrary::PatternEntry { "chicago_04", chicago_04.data(), (int) chicago_04.size() },
    AcidPatternLibrary::PatternEntry { "chicago_05", chicago_05.data(), (int) chicago_05.size() },
    AcidPatternLibrary::PatternEntry { "chicago_06", chicago_06.data(), (int) chicago_06.size() },
    AcidPatternLibrary::PatternEntry { "chicago_07", chicago_07.data(), (int) chicago_07.size() },
    AcidPatternLibrary::PatternEntry { "chicago_08", chicago_08.data(), (int) chicago_08.size() },
    AcidPatternLibrary::PatternEntry { "chicago_09", chicago_09.data(), (int) chicago_09.size() },
    AcidPatternLibrary::PatternEntry { "chicago_10", chicago_10.data(), (int) chicago_10.size() },
    AcidPatternLibrary::PatternEntry { "uk_01", uk_01.data(), (int) uk_01.size() },
    AcidPatternLibrary::PatternEntry { "uk_02", uk_02.data(), (int) uk_02.size() },
    AcidPatternLibrary::PatternEntry { "uk_03", uk_03.data(), (int) uk_03.size() },
    AcidPatternLibrary::PatternEntry { "uk_04", uk_04.data(), (int) uk_04.size() },
    AcidPatternLibrary::PatternEntry { "uk_05", uk_05.data(), (int) uk_05.size() },
    AcidPatternLibrary::PatternEntry { "uk_06", uk_06.data(), (int) uk_06.size() },
    AcidPatternLibrary::PatternEntry { "uk_07", uk_07.data(), (int) uk_07.size() },
    AcidPatternLibrary::PatternEntry { "techno_01", techno_01.data(), (int) techno_01.size() },
    AcidPatternLibrary::PatternEntry { "techno_02", techno_02.data(), (int) techno_02.size() },
    AcidPatternLibrary::PatternEntry { "techno_03", techno_03.data(), (int) techno_03.size() },
    AcidPatternLibrary::PatternEntry { "techno_04", techno_04.data(), (int) techno_04.size() },
    AcidPatternLibrary::PatternEntry { "techno_05", techno_05.data(), (int) techno_05.size() },
    AcidPatternLibrary::PatternEntry { "techno_06", techno_06.data(), (int) techno_06.size() },
    AcidPatternLibrary::PatternEntry { "techno_07", techno_07.data(), (int) techno_07.size() },
    AcidPatternLibrary::PatternEntry { "techno_08", techno_08.data(), (int) techno_08.size() },
    AcidPatternLibrary::PatternEntry { "techno_09", techno_09.data(), (int) techno_09.size() },
    AcidPatternLibrary::PatternEntry { "techno_10", techno_10.data(), (int) techno_10.size() },
    AcidPatternLibrary::PatternEntry { "techno_11", techno_11.data(), (int) techno_11.size() },
    AcidPatternLibrary::PatternEntry { "techno_12", techno_12.data(), (int) techno_12.size() },
    AcidPatternLibrary::PatternEntry { "techno_13", techno_13.data(), (int) techno_13.size() },
    AcidPatternLibrary::PatternEntry { "techno_14", techno_14.data(), (int) techno_14.size() },
    AcidPatternLibrary::PatternEntry { "techno_15", techno_15.data(), (int) techno_15.size() },
    AcidPatternLibrary::PatternEntry { "revival_01", revival_01.data(), (int) revival_01.size() },
    AcidPatternLibrary::PatternEntry { "revival_02", revival_02.data(), (int) revival_02.size() },
    AcidPatternLibrary::PatternEntry { "revival_03", revival_03.data(), (int) revival_03.size() },
    AcidPatternLibrary::PatternEntry { "revival_04", revival_04.data(), (int) revival_04.size() },
    AcidPatternLibrary::PatternEntry { "revival_05", revival_05.data(), (int) revival_05.size() },
    AcidPatternLibrary::PatternEntry { "revival_06", revival_06.data(), (int) revival_06.size() },
    AcidPatternLibrary::PatternEntry { "revival_07", revival_07.data(), (int) revival_07.size() },
    AcidPatternLibrary::PatternEntry { "revival_08", revival_08.data(), (int) revival_08.size() },
    AcidPatternLibrary::PatternEntry { "revival_09", revival_09.data(), (int) revival_09.size() },
    AcidPatternLibrary::PatternEntry { "modern_01", modern_01.data(), (int) modern_01.size() },
    AcidPatternLibrary::PatternEntry { "modern_02", modern_02.data(), (int) modern_02.size() },
    AcidPatternLibrary::PatternEntry { "modern_03", modern_03.data(), (int) modern_03.size() },
    AcidPatternLibrary::PatternEntry { "modern_04", modern_04.data(), (int) modern_04.size() },
    AcidPatternLibrary::PatternEntry { "modern_05", modern_05.data(), (int) modern_05.size() },
    AcidPatternLibrary::PatternEntry { "modern_06", modern_06.data(), (int) modern_06.size() },
    AcidPatternLibrary::PatternEntry { "modern_07", modern_07.data(), (int) modern_07.size() },
    AcidPatternLibrary::PatternEntry { "modern_08", modern_08.data(), (int) modern_08.size() },
    AcidPatternLibrary::PatternEntry { "modern_09", modern_09.data(), (int) modern_09.size() },
    AcidPatternLibrary::PatternEntry { "modern_10", modern_10.data(), (int) modern_10.size() },
    AcidPatternLibrary::PatternEntry { "modern_11", modern_11.data(), (int) modern_11.size() },
    AcidPatternLibrary::PatternEntry { "trance_01", trance_01.data(), (int) trance_01.size() },
    AcidPatternLibrary::PatternEntry { "trance_02", trance_02.data(), (int) trance_02.size() },
    AcidPatternLibrary::PatternEntry { "trance_03", trance_03.data(), (int) trance_03.size() },
    AcidPatternLibrary::PatternEntry { "trance_04", trance_04.data(), (int) trance_04.size() },
    AcidPatternLibrary::PatternEntry { "cross_01", cross_01.data(), (int) cross_01.size() },
    AcidPatternLibrary::PatternEntry { "cross_02", cross_02.data(), (int) cross_02.size() },
    AcidPatternLibrary::PatternEntry { "cross_03", cross_03.data(), (int) cross_03.size() },
    AcidPatternLibrary::PatternEntry { "cross_04", cross_04.data(), (int) cross_04.size() },
    AcidPatternLibrary::PatternEntry { "template_01", template_01.data(), (int) template_01.size() },
    AcidPatternLibrary::PatternEntry { "template_02", template_02.data(), (int) template_02.size() },
    AcidPatternLibrary::PatternEntry { "template_03", template_03.data(), (int) template_03.size() },
    AcidPatternLibrary::PatternEntry { "template_04", template_04.data(), (int) template_04.size() },
    AcidPatternLibrary::PatternEntry { "template_05", template_05.data(), (int) template_05.size() },
    AcidPatternLibrary::PatternEntry { "template_06", template_06.data(), (int) template_06.size() },
    AcidPatternLibrary::PatternEntry { "template_07", template_07.data(), (int) template_07.size() },
    AcidPatternLibrary::PatternEntry { "template_08", template_08.data(), (int) template_08.size() }
};

} // namespace

// Callers share one vector through a const reference, so indexes and entry pointers stay valid
// between calls. A new pattern needs its array, its table entry and a larger table size; a size
// larger than the number of entries would compile and leave trailing entries with null pointers
// and a count of 0.
const std::vector<AcidPatternLibrary::PatternEntry>& AcidPatternLibrary::getPatterns()
{
    // The language guarantees that a local static is initialised once, even when several threads
    // make the first call together. Only the small entries are copied; the interval arrays stay
    // where they are.
    static const std::vector<PatternEntry> patterns (libraryEntries.begin(), libraryEntries.end());
    return patterns;
}
