/*
 * Holds the step cycles that MelodyLibrary hands out and the list that gives each one its name,
 * address and length. A caller adds the steps to the note before, one after another, and starts
 * again at the end, so the sum of a cycle is how far the raw line moves per repeat. choosePattern
 * in MelodyFromScratchGenerator measures that movement over 7 * bars - 1 steps and accepts at most
 * 6 either way. The generator then snaps to the scale and moves octaves, so the sounding interval
 * can differ from the written step.
 */
#include "algorithms/harmony/MelodyPatternTable.h"

// The melodic shapes, category after category. Pattern mode breaks its ties and selectRandom maps
// its draw by this order, so a reordered table would change every seeded result.
namespace MelodyPatternTable
{
namespace
{
// Rises 12 and falls 7, so each cycle ends 5 above its start. One bar uses exactly these six steps
// and passes the drift test with 5; two bars take 13 steps, end at 5 + 5 + 5 = 15 and fail it.
constexpr int arch_01[] { +5, +2, +5, -2, -3, -2 };
constexpr int arch_02[] { +1, +1, +7, +1, +1, +1, +2, -1, -1, -1, -7, -2, -2, -2, -2 };
// The cycle sums to -6, yet two bars pass: 13 steps are one cycle plus its first five steps, -6 +
// 1 = -5. Three bars end at -12 + 2 = -10 and do not.
constexpr int arch_03[] { +1, +1, +1, -1, -1, -2, -2, -3 };
// Seven steps are as many as a bar has notes, so b bars always stop after the sixth step of a
// cycle, at 5 * (b - 1) + 7. That is above 6 for every bar count, and choosePattern can return
// this pattern only from its last, unchecked draw.
constexpr int arch_04[] { +2, +5, +5, -2, -2, -1, -2 };
constexpr int arch_05[] { +1, +2, +2, +2, -2, -2, -2, -2, -3, -3, -1, -1 };
constexpr int arch_06[] { +4, +1, +3, -2, -3, -2, -2, -2, -1, -2 };
constexpr int arch_07[] { +2, +4, +4, +2, +4, +2, +3, -3, -2, -3, -1, -2, -3, -2 };
constexpr int arch_08[] { +1, +1, +1, +1, +1, +2, +1, +2, -2, -2, -4, -3 };
constexpr int arch_09[] { +1, +1, +2, -1, -1, -2, -2 };
constexpr int arch_10[] { +2, +4, +2, +1, +2, -1, -1, -1, -4 };
// Loses 1 per cycle and stands at 1 after six steps, so b bars drift by 2 - b. It therefore passes
// for one to eight bars.
constexpr int arch_11[] { +2, +5, -1, -2, -1, -2, -2 };
constexpr int arch_12[] { +1, +1, +1, +1, +1, +1, +1, -2, -3, -4, -2, -2 };
constexpr int arch_13[] { +1, +1, +1, +1, +1, +1, +1, +2, +2, -3, -1, -2, -4, -2, -2 };
constexpr int arch_14[] { +1, +2, +2, -3, -2, -1 };
constexpr int arch_15[] { +1, +1, +1, +1, +1, +2, -2, -2, -2, -1, -3, -2, -1, -1, -1 };
constexpr int arch_16[] { +1, +1, +1, +1, +1, +1, +2, +2, -2, -3, -2, -2, -2 };
constexpr int arch_17[] { +1, +1, +1, +1, +1, +1, +1, -3, -3, -3, -3, -2 };
// Climbs 15 and comes down 15, a closed cycle, but that alone does not make it acceptable. Two
// bars use all 13 steps and end at 0, while one bar stops at 12, shortly after the peak, and is
// refused.
constexpr int arch_18[] { +5, +2, +5, +3, -2, -1, -3, -1, -4, -1, -1, -1, -1 };
constexpr int arch_19[] { +3, +2, -1, -1, -1, -1 };
constexpr int arch_20[] { +1, +1, +1, +1, +1, -2, -2, -1, -4, -3, -1, -2 };
constexpr int arch_21[] { +3, +2, +2, +2, +2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
constexpr int arch_22[] { +1, +1, +1, -4, -1, -4, -4 };
constexpr int arch_23[] { +1, +1, +1, -1, -2, -1, -3 };
constexpr int arch_24[] { +2, +2, +3, +4, +3, -2, -1, -1, -1, -1, -1, -2, -1, -2 };
constexpr int arch_25[] { +3, +2, +1, -1, -2, -3, -2, -2, -2, -1, -3 };
constexpr int arch_26[] { +1, +1, +1, +1, +1, -4, -4, -3 };
constexpr int arch_27[] { +2, +2, +4, +4, -4, -1, -2 };
constexpr int arch_28[] { +1, +1, +1, +1, +1, +1, +1, -4, -1, -2, -1, -1, -2 };
constexpr int arch_29[] { +1, +1, +1, +1, +1, +1, +1, +1, -4, -4, -3, -3, -1, -3 };
// The +12 is not heard as an octave leap in generate: from 60 the candidate 72 is moved back to
// 60, since that octave is nearer, and the note repeats. The raw sum after six steps is 7, so the
// drift test refuses the pattern even for one bar.
constexpr int ascending_01[] { 0, 0, +1, +12, -7, +1, +1 };
constexpr int ascending_02[] { -2, +2, +1, +1, 0, +1, -3, 0, -1, +1, +2, 0, +2, +2, +2 };
constexpr int ascending_03[] { 0, +1, 0, +1, +1, 0, +1, +1, +1, +1, +1, +1, +1, +1 };
// After 13 steps the sum is 6, which the inclusive limit still lets through for two bars. Raising
// one of those 13 steps by 1 would take the pattern out of the two-bar choices.
constexpr int ascending_04[] { +1, +2, +1, -1, +1, +1, +1, 0, -1, +1, +2, +1, -3, +2, +2 };
constexpr int ascending_05[] { -1, +1, +2, +2, +1, +2, +1, +2, +3, 0, -1, +2, +2 };
constexpr int ascending_06[] { +1, +2, -1, +1, +2, +2, +1, +1, +2, +2, +1, 0, 0, +2 };
// Six of the 14 steps are 0, so it climbs slowly: the drift is 1, 4 and 6 for one, two and three
// bars. Four bars end at 5 + 4 = 9 and fail.
constexpr int ascending_07[] { 0, +1, 0, 0, 0, 0, 0, +1, -2, +1, +1, +1, +1, +1 };
constexpr int ascending_08[] { +6, +4, 0, -3, +4, +2, +4 };
constexpr int ascending_09[] { +2, +1, 0, +1, +2, +1, +2, +2, +1, +1, -2, +2, 0, +1 };
constexpr int ascending_10[] { -3, 0, +2, -2, +2, +2, -3, 0, +2, +7 };
constexpr int ascending_11[] { +2, 0, +2, +2, -2, +2, +3, -1, 0, -1, 0, +2, +1, +1 };
constexpr int ascending_12[] { -1, +1, +1, +1, +1, +1, +1, 0, -1, +1, +2, +2, +1 };
constexpr int ascending_13[] { +3, +1, -2, +3, +1, -2, 0, +2, +2, +2, -2, +2, +2, 0, +2 };
constexpr int ascending_14[] { +2, -1, +5, +2, +1, +3, 0, +3 };
constexpr int ascending_15[] { +2, +1, +1, +1, +2, +2, +2, +1, +2, +2, 0, -2, +1, +1 };
constexpr int ascending_16[] { +5, +5, 0, 0, -2, +2, +5, 0 };
constexpr int ascending_17[] { +5, +2, +1, +5, -1, -2, +5, -3, +7 };
constexpr int ascending_18[] { +2, 0, +2, 0, 0, +2, +2, -2, +3, +1, +5, -2, +1, +2, +3 };
constexpr int ascending_19[] { +3, +1, +1, +2, +5, +3, +1, +1, +2 };
constexpr int ascending_20[] { -2, -3, +3, +2, -1, +3, +2, +2, 0, +2, +2, 0, 0, -1 };
constexpr int ascending_21[] { +1, -1, +2, -3, +2, +2, +5, +2, +3, +5, -1 };
constexpr int ascending_22[] { -2, -2, +5, +5, +1, +2, 0 };
constexpr int ascending_23[] { 0, +1, +1, +1, +1, +1, +1, +1, +1, -1, +1, +1, -3, +1, +1 };
constexpr int ascending_24[] { +5, +1, +5, +4, -1, -1, +3, +1 };
// Thirteen steps match two bars exactly: the closing falls bring the line from its peak of 15 back
// to 6, and it passes. One bar stops at 8 and is refused. Removing steps from the tail would cost
// the two-bar case as well.
constexpr int ascending_25[] { -3, +5, +1, +1, +5, -1, +4, +3, -3, -1, -2, -2, -1 };
constexpr int ascending_26[] { +1, +1, -3, 0, +1, +1, 0, 0, +1, +1, +1, -1, +1, +1, +1 };
constexpr int ascending_27[] { 0, +1, -1, +1, -1, +1, +1, +2, +2, -3, 0, +2 };
// Gains 19 per cycle, 18 of it in the first six steps, so the drift test refuses it at any length.
// When the unchecked draw does return it, intoRange and the octave choice in generate keep the
// notes between 48 and 84.
constexpr int ascending_28[] { +7, +5, 0, +2, +2, +2, +1, 0, 0, 0, +1, +2, -2, -1 };
// Gains 6 per cycle of seven steps and stands at 4 after six, so b bars end at 6 * (b - 1) + 4.
// Only one bar qualifies.
constexpr int ascending_29[] { +1, +1, 0, +1, -1, +2, +2 };
constexpr int ascending_30[] { +1, +1, +1, -2, +2, -1, +2, +1 };
constexpr int ascending_31[] { +1, +1, +1, 0, +1, +1, +1, +1, +1, +1, +1, -1, +1, -2 };
constexpr int ascending_32[] { 0, +2, +1, +2, -3, +2, 0, +2, +1, +2, -3, +3, +2, +3, +2 };
constexpr int ascending_33[] { +2, +1, -1, +1, +1, +2, +2, +2, +2, +2 };
constexpr int chromatic_01[] { +2, +1, -1, +2, -1, -1, -2, -1, -1, +1 };
constexpr int chromatic_02[] { 0, 0, -1, +1, -1, 0, -1, +1, -1, +1, +1, 0, -1 };
constexpr int chromatic_03[] { -3, +1, +1, -2, +1, -2, +1, +1, -2, +1, +1 };
// The +7 undoes the seven falls before it, and seven more follow, for -7 per cycle. One bar ends
// before the +7 and passes with -6. A -1 can also stand still: in C major 62 - 1 = 61 is outside
// the scale and snaps up to 62 again.
constexpr int chromatic_04[] { -1, -1, -1, -1, -1, -1, -1, +7, -1, -1, -1, -1, -1, -1, -1 };
constexpr int chromatic_05[] { -1, +2, -1, +1, -1, +2, -1, +2, -1, +2, +1, -1 };
constexpr int chromatic_06[] { -1, +1, 0, +1, +1, -1, -1, +1 };
// Written in semitones but heard as scale degrees, because snapToScale tries upwards first. In C
// major a start on 60 gives 62, 64, 65, 67, 69 and 71 for the six steps of one bar. The raw drift
// is 6 and passes, while the sounding line rises 11.
constexpr int chromatic_07[] { +1, +1, +1, +1, +1, +1, +1, +1 };
constexpr int descending_01[] { -3, -1, -4, 0, -2, +5 };
constexpr int descending_02[] { +2, -1, -1, +2, -1, -1, -1, -1, 0, -1, -3, +3, +5, -1, -2, -2, 0, -2 };
constexpr int descending_03[] { 0, -1, -1, -1, -5, -3, +7, -1, -2, -2, -5, -1, -4, 0, +3, +5, -1, +7 };
constexpr int descending_04[] { -2, -1, +3, -1, +5, -2, -3, -2, -2, -1 };
constexpr int descending_05[] { -1, -1, -1, 0, -2, +2, -2 };
constexpr int descending_06[] { -1, 0, -1, 0, -1, 0, 0, -1, 0, -1, -1, -1, -1, +3, -1, 0, -1 };
// Thirteen of the 18 steps are 0. The drift is -1, -1, -5 and -6 for one to four bars, all
// accepted; five bars end at -5 - 3 = -8.
constexpr int descending_07[] { 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1 };
// Two equal falls of 7 with a +7 between them. The cycle is as long as a bar and loses 7, so b
// bars end at -7 * (b - 1) - 5 and only one bar passes.
constexpr int descending_08[] { -2, -3, -2, +7, -2, -3, -2 };
constexpr int descending_09[] { -1, -2, -4, +7, -2, -1, -3, +5, -3, -3, +2, -1 };
constexpr int descending_10[] { 0, 0, +2, -2, -2, -1, +3, -1, -1, -1, -1 };
constexpr int descending_11[] { -1, -1, +2, -1, -1, -1, -1, -2, -1, -1, -1, -2, -2, +5, -2, +3 };
constexpr int descending_12[] { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, -1, -1, -1, 0, -1 };
constexpr int descending_13[] { -1, -4, -2, +3, 0, -3 };
// From 64 in C major the -16 gives 48, which is lifted to 60 because 4 away beats 16. The two +12
// steps then each repeat 60. In raw steps the cycle gains 8, and no bar count brings the drift
// within 6.
constexpr int leap_01[] { -16, 0, +12, +12, 0 };
constexpr int leap_02[] { +5, +2, +5, -12, +5, +2, +5 };
// One bar sees only the first six steps, which sum to -6, and passes. The lowest point, -33, comes
// after 14 steps; two bars stop one step before it at -28 and are refused.
constexpr int leap_03[] { -3, +2, -12, +3, +1, +3, -3, +1, -7, -12, +3, -4, 0, -5, +1, +3, +3, +6, +5, 0, +1, +3, +3, +1 };
constexpr int leap_04[] { -9, -7, -12, +6, +1, +7, +1, +7 };
constexpr int leap_05[] { +2, -1, +2, +2, +4, +2, -12, 0, 0, +2, -4, +3, -1 };
constexpr int leap_06[] { +4, -2, 0, 0, +2, -2, +3, +3, +1, +2 };
constexpr int leap_07[] { +1, +7, +5, +2, +2, +2, +2, -3, -7, 0, +4 };
constexpr int leap_08[] { +1, +1, +1, -12, +1, +1, +1, +1, +1, 0, +1, +1, +6, -7, +2, -4, -1, -3, +2, -3, +1, +1 };
constexpr int leap_09[] { 0, -1, -1, -1, -1, +2, -1, +12, -1, +2, -1, -1, -1, +1, -1, +3, 0, +7, -1, -2, +1 };
constexpr int leap_10[] { +5, +2, +2, +8, +2, +1, 0, -1, -12, 0, +7, -2, -3, -4, -12, -12, -1, +9, -3, +6 };
constexpr int leap_11[] { -1, +8, -1, +8, -1, -1, 0, -1, -1, 0, +7, -1 };
constexpr int leap_12[] { +4, +1, -1, +4, -2, +2, -1, -1, +4, -1, -2, -2 };
constexpr int leap_13[] { -2, +12, +2, -1, 0, +2, +7, +3, -1, -1, -1, -1, +2, -2, -2, -2 };
constexpr int leap_14[] { +1, -1, 0, +1, +1, +1, +1, -3, +1, +1, +1, -9, -2, +2, 0, +1, -1, +1, -2, 0, 0, +2, -2 };
constexpr int leap_15[] { +2, +5, -5, -1, +3, -2, 0, -2, +4, -2, +2, -2, -1, +1 };
constexpr int leap_16[] { -1, -1, -1, -1, -1, -1, +7, +7 };
constexpr int leap_17[] { +12, -5, -3, +12, -3, -1, -3, -1, -1, -2, -3, -4, +1, +3, +3, 0, +9, 0, -3, -1, +1, -4, -3, +12 };
constexpr int leap_18[] { 0, -1, 0, -1, +12, -1, +3, -1, 0, -1, +3, +2 };
// Despite its category no step is wider than two semitones. One bar uses the whole cycle and
// passes with -5; two bars end at -10 + 1 = -9.
constexpr int leap_19[] { +1, -2, +1, -1, -2, -2 };
constexpr int leap_20[] { +3, -1, +1, +3, +4, -1, -2, +3, +12, +1, +3, -2, -2, +3, -8, -2, -5, -3, +1, +1 };
constexpr int leap_21[] { 0, -1, -1, -1, +1, +5, +3, -1, -1, -1, -1, -1, -1, -1, +12, -1, -1, -1, -1, +3 };
constexpr int leap_22[] { -1, -1, +10, +9, -1, 0, -1, -1 };
constexpr int leap_23[] { 0, +7, +8, -5, +1, +2, +3, -1, -4, +1, -4, +7, -5, +2, -8, 0, +2, -1 };
constexpr int leap_24[] { -1, -1, -1, -1, +3, +2, -1, +3, -1, -1, -1, +3, +1, +1, +1 };
// A sum of only 1 over 17 steps keeps it usable for longer clips: the drift is 5, 1, 4, 6, 2, 6
// and 4 for one to seven bars. Eight bars are the first to fail, with 3 + 6 = 9.
constexpr int leap_25[] { +1, +1, +1, +3, -2, +1, -1, +1, +1, -1, -2, +1, -3, +1, +2, +2, -5 };
// Ends 1 above its start but roams as high as 27 on the way. The drift test sees only where a clip
// stops: one, two and three bars stop at 22, 18 and 15, four bars at 1 + 8 = 9, and all four are
// refused.
constexpr int leap_26[] { +3, +12, -7, +5, +12, -3, 0, -9, 0, +1, -1, -2, +7, +9, -8, -2, 0, +4, +2, -8, -7, +2, -1, -8 };
constexpr int leap_27[] { 0, +1, +3, +12, -5, -1, 0, -2, +1, -2, -2, +2, -3, -2, -2, -1, -2, +7, +2, 0, -2, -5, -2, -3 };
constexpr int leap_28[] { -2, +4, +1, +7, -1, -1, -2, +4, -2, -7, -2, +9, +3, +9, -2, 0, -4, -6, +1, 0, -2, +8, 0 };
constexpr int leap_29[] { +2, 0, -1, -1, +3, -7, -2, +9, -1, -2, +1, +9, -2, -2, -3, -1, -1, +4, -2, +1 };
constexpr int leap_30[] { 0, 0, 0, +1, 0, +1, +1, +1 };
constexpr int leap_31[] { -2, +5, +3, -2, -3, +1, -7, +7, -5, -2, -2, +8, +3, -1, +3, +3, -2, -1, -3, +1 };
constexpr int leap_32[] { +2, -9, +9, -7, +2, 0, +2, +5, -2, +3, +3, +2 };
constexpr int leap_33[] { +1, +1, +1, -7, +1, +1, +1, +2, -2, +8, -5, +2, +2, +2, -3, -5, -2 };
constexpr int leap_34[] { +2, +1, +2, 0, +3, -12, -1, +1, -1, 0, +2, -1, -4, -12, +1, +2, +2, +2, 0, +2, +2, +3, +3, -5 };
constexpr int leap_35[] { +1, +1, -3, +1, -2, -1, -1, +1, +2, +1, +1, +1, +1, +2, +2, 0, +4, 0, +2, +2, +2, 0, -3 };
constexpr int leap_36[] { -1, +7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, +5, +9, -1, -1, 0, +3, 0, -1 };
constexpr int leap_37[] { -2, -5, -3, +2, -7, +7, +2, -3, +4, +3, +9, +3, -1, +2, -1, -5, +12, -4, -4 };
constexpr int leap_38[] { -1, +4, 0, -1, -1, -1, +4, 0, -1, +3, 0, 0 };
constexpr int leap_39[] { -1, -1, -2, -1, 0, -2, +12, +7, -2, +9, -3, -3, -12, +1, +9, -2, -3, -2, +2, -3 };
constexpr int leap_40[] { -2, -1, 0, +7, +2, -2, +2, -3, +4, -2, +2, -3 };
constexpr int leap_41[] { -2, +3, +2, -3, +2, +6, +2, +3, -9, -9, -5, +2, +2, -9, +3, +1, 0, +3, +11, -5 };
constexpr int leap_42[] { +4, -2, +4, 0, +2, +1, +1, +12, -1, -3, -5, +9, +3, -7, -2, -5, +2, -7, -5, -4 };
constexpr int leap_43[] { -1, -1, -1, -1, -1, -2, -1, 0, -1, -1, +3, +2, -1, +4, -1, +1, -1, -2, +4, -3, +12, -2, -2 };
constexpr int leap_44[] { -1, 0, -1, -2, -2, +1, -3, -2, +2, -2, +5, -4, +3, -5, +8, -2 };
// Its 21 steps equal three bars of notes, so the drift test meets only the partial sums -3, -4 and
// 1, lowered by 2 for each full cycle. One to six bars pass; seven end at -4 - 3 = -7.
constexpr int leap_45[] { +8, -2, 0, -2, -4, -3, -3, +2, +2, +2, -8, +2, +2, -1, +2, -1, +3, -7, +2, +7, -3 };
// The partial sums are only 0 and -2 and the cycle closes, so it passes for any number of bars.
// The held note can still move in generate: from 60 in C major the -2 gives 58, which snaps to 59,
// and the +2 then gives 61, which snaps to 62.
constexpr int pedal_01[] { 0, 0, 0, 0, 0, -2, +2, 0, 0, 0, 0, -2, +2 };
// Returns to its held note only where the scale contains the written steps. On 60 in C major it
// plays 62, 60 and later 59, 60. On 62 the -1 gives 61 and snaps back to 62, and the +1 then gives
// 63 and lands on 64.
constexpr int pedal_02[] { 0, 0, 0, +2, -2, 0, 0, 0, 0, -1, +1, 0, 0, 0 };
// From 60 in C major the +10 gives 70, which snaps to 71 and is moved to 59, one below instead of
// ten above. The -7 after it gives 52, which is lifted to 64.
constexpr int wave_01[] { 0, +10, -7, +1, 0, -2 };
// Each excursion is undone by an equal step back, so the partial sums stay between 0 and 5 and the
// cycle closes at 0. The drift test therefore accepts it at every length.
constexpr int wave_02[] { 0, +5, -5, +3, -3, +2, -2, 0, 0, +5, -5, +3, -3, +2, -2 };
constexpr int wave_03[] { 0, +2, -2, +1, -3, +2, -1, +2 };
constexpr int wave_04[] { +1, -3, +2, -1, 0, +4, -3, 0, +2, -1, +1 };
constexpr int wave_05[] { +2, -4, 0, +1, -3, +3, -2, +3, -2, +2, -3, +2, -3, +3 };
constexpr int wave_06[] { +4, 0, 0, 0, -4, 0, +4, 0, -3, +4, -2, 0, 0 };
constexpr int wave_07[] { +2, -2, +5, -3, +2, -3, 0, +2, -3, +2, -4, +1 };
constexpr int wave_08[] { +2, -2, +4, -2, 0, +2, -2, 0 };
constexpr int wave_09[] { 0, +2, -4, +1, -4, +3, 0, -3, +4, -1, +4, -3, +2 };
constexpr int wave_10[] { +1, -2, +1, -2, +1, 0, -2, +1 };
constexpr int wave_11[] { 0, 0, +3, 0, -3, +3, -2, +3, -3, +3, -4, +2, -1, +3, -3 };
constexpr int wave_12[] { +3, -1, +2, 0, -5, +2, -5, +5, -4, +2 };
constexpr int wave_13[] { +3, -2, +2, -3, +3, 0, -2, +4, -3, +3, -5, +3 };
constexpr int wave_14[] { 0, +3, -2, +4, -3, +1, -3, +3, -3, +3, -1, +2, 0, -3, +1 };
constexpr int wave_15[] { +2, -4, +2, -2, +4, -3, +1, -2 };
constexpr int wave_16[] { +2, -1, +1, -2, +2, -4, +2, -1, 0, +2, -2, +4 };
constexpr int wave_17[] { +1, -2, +1, -1, +1, -1, +2, -2, +2, -2, +1 };
constexpr int wave_18[] { +1, -2, +4, -3, +3, -2, +3, -1, +4, -2, +2, -3, 0, +3, -4 };
constexpr int wave_19[] { +1, -4, +4, -5, +4, 0, -1, +2, -2 };
constexpr int wave_20[] { +1, -2, +2, -3, +5, -2 };
constexpr int wave_21[] { +4, -2, +5, -5, +3, -2, +3, -3, +2, -3, +1 };
constexpr int wave_22[] { +1, -5, +3, 0, -3, +2, -2, +1, -1, +5, -1, +1, -3 };
// The partial sums run from 0 to 6 and the cycle closes at 0, so it uses the limit in full without
// ever passing it. Changing a single step would leave a remainder in each cycle, and the drift
// would then grow with the clip length.
constexpr int wave_23[] { +5, -4, +4, -2, +2, -3, +4, -4, +4, -4, +2, -4 };
constexpr int wave_24[] { +3, -2, +3, -3, +2, -3, +2, -2, +4, -2, +2, -2, +2, -2 };
// Loses 2 per cycle of seven steps and stands at 1 after six, so b bars drift by 3 - 2 * b. Four
// bars give -5 and pass, five give -7 and fail.
constexpr int wave_25[] { +1, 0, -1, +1, -1, +1, -3 };
constexpr int wave_26[] { +1, -2, +1, -1, +1, -1, 0, 0, 0, +1, -1, 0, +1, -2, +2 };
constexpr int wave_27[] { +1, -2, +2, -3, +4, -3, +2, -2, +2, -4, +3 };
// Fourteen steps are two bars of notes, so odd bar counts stop at the partial sum -2 and even ones
// at 2, plus 1 for each full cycle. Ten bars give 4 + 2 = 6, the last even count to pass.
constexpr int wave_28[] { 0, +1, -2, +2, -3, 0, +3, -4, +4, -1, +3, -4, +3, -1 };
constexpr int wave_29[] { +3, -2, +2, -1, +2, -3, +1, -2, +2 };
constexpr int wave_30[] { +3, -3, +2, -3, 0, +2, -3, +3, -4, 0, +2, -1 };
constexpr int wave_31[] { +4, -5, +3, -4, +2, -3, 0, +3, -3, +4, 0 };
// Climbs 50 semitones in 14 steps, more than the 36 between 48 and 84, so generate has to wrap it
// by octaves. The -21 shows that the nearer-octave choice moves one octave at most: from 72 in C
// major it gives 51, snaps to 52 and becomes 64, still 8 away.
constexpr int hr_arch_01[] { +4, +4, +3, +4, +5, +5, +4,  +4, +3, +4, +3, +2, +2, +3, -1, -1, -1, -1, -1, -1,
                             -1, -1, -1, -1, -1, -1, -21, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
constexpr int hr_arch_02[] { +4, +1, +1, +1, +1, +1, +1, +1, +1, +1, +1, +1, +2, +1, +2, +1,
                             +2, +2, -1, -2, -5, -2, -5, -4, -4, -2, -2, -2, -2, -4, -2 };
constexpr int hr_arch_03[] { +3, +1, +3, -2, -1, -1, -2, -3, -2, -1 };
constexpr int hr_arch_04[] { +1, +1, +1, +1, +1, +1, +1, -5, -5, -4, -4 };
constexpr int hr_arch_05[] { +1, +1, +1, +1, +2, +1, +1, +1, +2, +2, +6, +2, -2, -1, -5, -4, -1, -3, -1, -3, -4, -1, -1 };
constexpr int hr_arch_06[] { +1, +1, +1, +1, +2, +1, +1, +1, +1, +2, +1, +1, +2, +2, +3, +2,
                             +2, +2, +2, -2, -2, -3, -2, -1, -4, -4, -5, -3, -1, -2, -1, -1 };
constexpr int hr_arch_07[] { +2, +2, +2, +3, -2, -7, -2, -4 };
// Goes up 41 and down 41 again, wider than the playable range of 36. The closed cycle helps little
// in short clips: one to four bars stop at 32, 33, 16 and 12, all refused by the drift test.
constexpr int hr_arch_08[] { +12, +7, +2, +3, +3, +5, +2, +5, +2, -1, -2, -3, -2, -1, -2, -2, -2, -7, -2, -1, -3, -2, -3, -3, -4, -1 };
// Five steps repeat quickly, so one bar already enters the second cycle and ends at -3 + 2 = -1.
// Two bars end at -6 + 2 = -4. Three bars are four whole cycles, -12, and fail.
constexpr int hr_arch_09[] { +2, +2, -2, -2, -3 };
constexpr int hr_arch_10[] { +1, +1, +1, +1, +1, +1, +1, +1, +1, +1, +1, +1, +1, +1, +1, +1, +1, +1, -2, -3, -1, -3, -4, -3, -2, -3, -7 };
constexpr int hr_arch_11[] { +1, +1, +1, +4, +3, +2, +1, +1, +1, +1, +1, +1, +1, +2, +2,
                             +2, +2, +2, -1, -7, -2, -5, -3, -2, -2, -4, -3, -2, -4, -2 };
constexpr int hr_arch_12[] { +3, +4, +5, +11, +5, +2, +4, +1, +5, -7, -1, -2, -2, -4, -1, -2, -1, -7, -1, -3, -7, -1 };
constexpr int hr_arch_13[] { +2, +2, +2, +2, +2, +3, +2, +2, +1, +2, +4, +3, +1, +1, -5, -3, -2, -1, -7, -2, -4, -3, -4 };
constexpr int hr_arch_14[] { +2, +2, +3, +5, +3, +3, +2, +2, +7, +2, +2, -2, -6, -1, -4, -3, -1, -7, -2, -2, -4, -4 };
constexpr int hr_arch_15[] { +2, +4, +3, +3, +12, +4, +12, +1, +3, +3, -1, -1, -5, -2, -2,
                             -2, -3, -2, -1, -3,  -4, -2,  -1, -1, -2, -2, -4, -2, -2, -3 };
// The first seven steps are 0, so a one-bar clip holds a single repeated pitch. From the -9
// onwards the raw line stays below its start until the final +12 turns -4 into 8. In generate that
// last step repeats the note instead, so the gain is not heard.
constexpr int hr_ascending_01[] { 0,  0, 0, 0,  0,  0,  0,  -9, 0,  0,  -3, +1, +1, +1, -3, -1, 0,  +1, 0,
                                  +1, 0, 0, +1, +1, +1, -1, +1, +1, +1, +1, +1, -1, +1, +1, 0,  -1, +12 };
constexpr int hr_ascending_02[] { +1, -2, -2, +1, +1, +1, -1, +1, +1, -1, +2, +1, +1, -2, +1, +1, +1, 0, -1, -2, +2, +2 };
constexpr int hr_ascending_03[] { +1, +1, -3, +1, -3, 0,  +1, 0,  +1, -1, 0,  +1, -3, 0,  +1, +1, +1,
                                  +1, +1, +1, -2, +1, -1, +1, +1, 0,  +1, +1, +1, +1, +1, -2, +1 };
constexpr int hr_ascending_04[] { 0, 0, 0, 0, 0, +1, 0, +1, +1, 0, +1 };
constexpr int hr_ascending_05[] { 0, +1, +1, -3, 0, +1, +1, 0, 0, -1, +1, +1, +1, +1, +1, +1, 0, +1, +1, +1, 0, +1, +1, +1, 0, -3 };
constexpr int hr_ascending_06[] { -1, +1, +1, +1, -2, +1, +1, -2, 0, +1, +2, +2, 0, +2, 0, +1 };
// One, two and three bars end at 0, 6 and 6 and pass. Four bars are two cycles and five steps, 8 +
// 4 = 12, and do not.
constexpr int hr_ascending_07[] { +5, -3, 0, +3, -1, -4, +5, -3, 0, +3, -1 };
constexpr int hr_ascending_08[] { 0, +1, 0, 0, -2, 0, 0, +1, +1, +1, +1, +1, -1, +1 };
constexpr int hr_ascending_09[] { +1, -1, 0, 0, +1, 0, +1, 0, -3, -1, -1, 0, -1, +1, 0, +1, +1, +1, +1, +1, +1, +1 };
constexpr int hr_ascending_10[] { 0,  0, 0,  0,  +1, +1, 0,  0,  +1, 0, 0,  0,  +1, 0,  +1, 0,  -2, 0,
                                  +1, 0, -1, -2, +1, +1, +1, +1, +1, 0, +1, -2, -1, +1, +1, +1, +1, +1 };
constexpr int hr_ascending_11[] { +1, 0, 0, 0, +1, +1, -2, +1, 0, -3, 0, +1, +1, 0, -1, +1, +1, +1, -2, +1, +1, +1, +1, +1, +1, +1 };
// The single entry of its category. The cycle loses 7 and no partial sum is positive, so each bar
// count ends at -7 or lower, and only the unchecked draw of choosePattern can return it.
constexpr int hr_chromatic_01[] { -2, -1, +1, -1, -4 };
// Thirteen zeros open it, so clips of one or two bars stay on one pitch: their 7 or 14 notes use
// at most 13 steps. The +25 that follows gives 85 from 60 in C major, snaps to 86, comes into
// range at 74 and ends on 62.
constexpr int hr_descending_01[] { 0, 0,  0,  0, 0, 0, 0, 0, 0,  0, 0, 0,   0, +25, 0, 0, +3, 0,  0,  0,  0, 0,
                                   0, -5, +2, 0, 0, 0, 0, 0, +2, 0, 0, -24, 0, 0,   0, 0, -4, -5, -3, -1, -1 };
constexpr int hr_descending_02[] { -1, -1, -1, -1, -1, -1, -1, +2, -1, -1, -1, -1, -2, -2, -2 };
constexpr int hr_descending_03[] { -1, -2, -2, +2, -2, -2, -1, -2 };
constexpr int hr_descending_04[] { -1, +7, -1, -1, -1, 0,  -3, +7, -2, -2, -2, -2, -2, -2,
                                   +2, -1, -2, -2, -1, +3, -2, -5, +3, -5, -1, +7, -2, -1 };
constexpr int hr_descending_05[] { -1, -1, -1, 0, -1, -1, -1, -1, -1, -1, +2, -1, -1, +2, -1 };
// Eleven semitones down are not eleven scale degrees down. From 65 in C major the first step gives
// 64; the next gives 63, which snaps up to 64 again, and every later -1 repeats it. In raw steps
// one bar ends at -6 and passes, two bars at -13 do not.
constexpr int hr_descending_06[] { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
// One bar ends at -4 - 4 = -8 and two bars at -8 + 0 = -8. Longer clips fall further, so the drift
// test accepts it for no bar count.
constexpr int hr_descending_07[] { -4, 0, +4, -4, 0 };
constexpr int hr_descending_08[] { -2, -1, -1, -4, -2, +2, -4, -1, +7 };
constexpr int hr_descending_09[] { -1, -1, -1, -1, -1, +7, -1, -1, -1, -1, -1,  -1, 0,  -1, 0,  -1, +5, -1, -1, -1, -1,
                                   0,  0,  -1, -1, -2, -2, -1, -1, -2, +7, +12, -4, -2, -2, -2, +5, -2, -2, +2, 0,  -5 };
constexpr int hr_descending_10[] { -1, -1, +5, -2, 0, -9, -1, 0, +2, -2, +3 };
constexpr int hr_descending_11[] { -4, +7, -5, -5, +12, +7, -5, +12, -7, -5, -5, -7, -5, +3, -1, -2, -1 };
constexpr int hr_descending_12[] { -2, 0, -2, -2, +3, -2, 0, +5, -2, -3, -2, -1, +2, +5, -1, -1, -7, -4 };
constexpr int hr_descending_13[] { -5, -5, +7, -2, -1 };
// The +12 in fourth place puts one bar at 6, just inside the limit. When played it repeats the
// note before it, so the clip does not get the octave that the raw sum counts. Two bars end at -7
// and fail.
constexpr int hr_descending_14[] { -1, -1, -1, +12, -1, -2, -2, -1, -2, -2, -2, -2, -2, -2, -2, 0, +3, -2, -2, -3, -1, 0 };
constexpr int hr_descending_15[] { -4, -1, 0, +12, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -2, -2, -3, +3, +2, -2 };
constexpr int hr_descending_16[] { 0, -1, -1, -1, 0, 0, -1, 0, -1, -1, -1, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1 };
constexpr int hr_descending_17[] { -5, +2, -3, -2, +7, -9, -2, -3, -3, -3, -2, +7, +2 };
constexpr int hr_descending_18[] { 0, -4, -7, -1, +2, 0, -7, +2, -7, 0, +2, +7, -1 };
constexpr int hr_descending_19[] { 0, 0, 0,  -1, 0, +7, +3, 0,  -1, -1, 0,  0,  0,  +2, -1, 0,  0,
                                   0, 0, -1, -1, 0, 0,  0,  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
constexpr int hr_descending_20[] { +2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -4, -1, -1, -3, -1, -1, -1, -1, +12, -1, -2, -2, -2 };
constexpr int hr_descending_21[] { -2, -4, -2, +5, -3, +7, -2, -12, 0 };
constexpr int hr_descending_22[] { -1, -2, -12, +12, -1, 0, +7, -1, -2, -2, +3, -2, -7, -2, -12, +12, -5 };
constexpr int hr_descending_23[] { -1, -1, +3, +2, -1, -3, -1, -2, +2, -2 };
constexpr int hr_descending_24[] { -1, -1, -3, -1, -1, -3, +3, -3, +3, -2, -1, -1, -1, +12, -1, -1, -1, -2, -1, 0, -1, -2, -2, -2, -2 };
constexpr int hr_descending_25[] { -4, +5, -5, -5, -1, -5, -5, 0, +3, +2, -1 };
constexpr int hr_descending_26[] { -1, -1, +7, -3, -1,  +12, +3, -1, -5, 0,  +7, -2,  -1, -1, -10, -1, -2, -3,
                                   -1, -3, -2, -2, +12, -2,  -2, -2, -3, -2, -1, +12, -4, +2, -2,  -2, -2, -2 };
// The +28 and -27 shrink when played. From 62 in C major the first gives 90, snaps to 91, comes
// into range at 79 and ends on 67; the second gives 40, comes into range at 52 and ends on 64.
constexpr int hr_leap_01[] { 0, +1, +28, -27, -9, +1, +1, +1, +1, -8, +1, +1 };
// Acceptance does not follow clip length in order: one to four bars stop at 7, 6, 18 and 4, so two
// and four bars pass while one and three do not.
constexpr int hr_leap_02[] { +15, +5, -2, -9, -3,  +1, +2, +2, -1, +2, -8, 0,   +2, +8, +2, -2, +3, +2, +2, -3, 0, -14, +2,
                             -2,  +2, -1, -1, -19, -9, -2, -1, -2, -1, -3, +15, 0,  -4, -3, +1, +9, +2, +2, +3, 0, -1,  -2 };
constexpr int hr_leap_03[] { -4, -4, +9, +2, +19, -1, +1, +12, -1,  -1, -2, -2, -2, -6, -12, +9, +1,
                             0,  0,  -2, +2, -1,  -2, +3, +2,  -14, -1, -6, -1, +7, -2, -2,  -2 };
constexpr int hr_leap_04[] { -2, 0,  -3, +1, -19, +1, -7, 0,  +1, +1, +2, +2, 0,  -1, 0,
                             -5, -1, +7, -7, +2,  +2, -1, +6, +2, +6, -2, 0,  +1, -7, +2 };
constexpr int hr_leap_05[] { -1, -2, -3, -3, +4, -1, +8, +8, -3, -3, -5, -3, +8, +3, +1, -13, +12, -3, +3, -4 };
constexpr int hr_leap_06[] { 0, -19, +12, -4, +13, -8, -12, +10, +3, -9, 0, +3, +1, -1, -14, -3, 0, -3, +3, +3, +2, -1, +12, +3 };
constexpr int hr_leap_07[] { -12, -2, -8, +2, +3, -2, +12, +1, +12, +2, +3, -3, +8, +3, -5, +2 };
constexpr int hr_leap_08[] { +3, -3, +19, -12, -4, +2, -3, +3, +2, +2, -4, +2, +3, -4, -2, +12, -2, -5 };
constexpr int hr_leap_09[] { -3, +1, -2, +2, +1, +1, +2, -8, -4, -3, -3, +2 };
constexpr int hr_leap_10[] { -9, +8, +7, -16, +3, -2, +9, +2, +1, -1, 0, +9, +7, -3, +2, 0, 0, +1, +1, -3, -3, -3, -4, +3, -3, -1 };
constexpr int hr_leap_11[] { -5, +3, -4, -2, +1, +13, +3, +2, -12, -8, +2, -2, -1,  0,  -4,
                             -1, -1, +2, -1, +2, +3,  0,  -1, +2,  +3, -8, +3, -14, +3, +2 };
constexpr int hr_leap_12[] { -6, -4, +1, +9, -3, -13, -12, -2, +7, +4, +3, +7, +1, +2, +2, -1, 0, -4, -7, -5, -3 };
constexpr int hr_leap_13[] { +13, 0, +1, +1, -9, +2, 0, -7, -3, +2, -3, -4, -12, -3, +2, -7, +2, +2, +4, -2 };
// The -14 and +14 cancel in the raw sum but not when played: from 60 in C major the line goes to
// 59 and then to 62. The drift is 5, -2 and 3 for one to three bars, fails at four with -7 and is
// back at 0 for five.
constexpr int hr_leap_14[] { -3, 0, -1, +5, +3, +1, 0, -1, -2, -2, -14, +14, -2 };
constexpr int hr_leap_15[] { -3, -3, -16, -1, -3, -2, +2, +3, -6, -1, +3, +3, +19, -5 };
constexpr int hr_leap_16[] { -2, 0, +8, +14, +3, +1, -2, +1, +7, -2, -2, -3, +5, -19, -12, -1, 0, +2, -11 };
constexpr int hr_leap_17[] { 0, +1, -5, -8, +1, -5, +1, -1, +1, +1, +1, -2, +1, -12, +1, -3, -3, 0, +2, +8, 0, +2, +1 };
constexpr int hr_leap_18[] { +8, -9, -3, 0, -2, -2, 0, +8, +2, +1, -5, +3, 0, -4, +11, +2 };
constexpr int hr_leap_19[] { -1, +5, -1, -2, -6, +7, -2, -2, +3, -2, -2, +9, -2, +2, -1, 0, +9 };
constexpr int hr_leap_20[] { +1, -8, +2, +1, -3, -1, -4, -3, -1, -2, +6, +2, +1, 0,  -1, -8,
                             +2, -3, +2, +1, +5, +1, -7, 0,  -5, +2, -4, +2, +2, +2, -1 };
constexpr int hr_leap_21[] { +1, 0, +2, +4, +3, +3, +3, +15, -8, 0, +4, +4, -14, -7, +2, -7, -1, -2, -1, -1, +4, -1, +4 };
// Its held note moves up by 2 in each cycle. One to four bars end at 2, 4, 4 and 6 and pass; five
// bars end at 8 and fail.
constexpr int hr_pedal_01[] { 0, 0, 0, 0, +2, 0, 0, 0 };
constexpr int hr_pedal_02[] { 0, 0,  0,  0, +5,  -5, 0, 0,  +3, -5, -11, +6, 0, 0, 0,   -2, +2, +2, -2,
                              0, -5, +4, 0, -16, +5, 0, -5, +4, 0,  0,   0,  0, 0, +16, -5, 0,  0,  0 };
// One to four bars all drift by 1, so each of them passes. The octave jumps are played as repeated
// notes, which changes what follows: after +12 from 60 the line is still on 60, and the -11 gives
// 49, snaps to 50 and is lifted to 62.
constexpr int hr_pedal_03[] { 0, 0, +12, -11, -5, +5, 0, 0, 0, 0, 0, +12, -12, -5, +5, 0, 0, -12, +12, 0, 0, 0, 0, -5, +5, 0, 0 };
// The held note is left for good only by the closing -5 and -3. One and two bars end before these
// and drift by 0; three bars contain them and fail with -8.
constexpr int hr_pedal_04[] { 0, 0, +2, -2, 0, 0, -1, +1, 0, 0, 0, -12, +12, 0, 0, -5, 0, 0, -3 };
// Closes at 0 after 18 steps, and one, two and three bars pass with -2, 1 and 1. Four bars stop at
// the low point of the second cycle, -7, and miss the limit by one semitone.
constexpr int hr_valley_01[] { -2, +3, -7, +7, -1, -2, +2, -7, 0, +1, +2, +2, +3, -1, -2, +2, -7, +7 };
// Falls 49 semitones before it turns, so the line has to wrap by octaves in generate. The +17 on
// the way up is played smaller: from 60 in C major it gives 77 and becomes 65. One bar already
// drifts by -15, and no bar count passes.
constexpr int hr_valley_02[] { -3, -4, -2, -2, -2, -2, -3, -13, -2, -3,  -3, -3, -3, -4,
                               +1, +1, +1, +1, +1, +1, +2, +1,  +2, +17, +2, +2, +2, +1 };
constexpr int hr_valley_03[] { -6, -4, -4, -2, -4, -2, -2, -5, -4, -4, -3, +2, +3, +4, +5, +4, +1, +5, +4 };
constexpr int hr_valley_04[] { -6, -2, -1, -2, -2, -2, -1, -2, -3, -2, -2, -3, -1, -4, -3, -2, -3, +1, +3, +4, +4, +4, +4, +3, +3, +2 };
constexpr int hr_valley_05[] { -2, -4, -7, -7, -1, -2, -7, -1, -5, -2, +1, +3, +2, +1, +1, +1, +3, +2, +4, +3, +2, +2, +2, +2, +2, +2 };
// Twenty steps close at 0, and three bars use exactly twenty. The one partial sum beyond the limit
// is -9 after 19 steps, which a clip first stops on at 20 bars, because 139 = 6 * 20 + 19.
constexpr int hr_wave_01[] { +1, 0, 0, 0, +4, -2, -3, -2, 0, +2, +1, 0, 0, 0, +4, -2, -3, -2, -7, +9 };
constexpr int hr_wave_02[] { +1, -9, +1, -2, +12, 0 };
// With 88 steps it starts over only after 89 notes, so a clip of up to 12 bars, at most 84 notes,
// does not reach its end. Its net gain of 3 then plays no part in the drift test: one bar passes
// with 2, two bars fail with 12.
constexpr int hr_wave_03[] { +2, -2, +7, -5, +2, -2, +7, -7, +1, -2, +7, -1, +5, -2, 0,  0,  +1, 0,  -2, +2, -2, +2,
                             -3, +2, -1, +1, 0,  0,  -2, +1, -4, +3, -7, +2, -2, +2, -6, +3, -2, +1, -2, +5, -4, +4,
                             0,  -2, +4, 0,  -2, +3, -2, +5, -3, +2, 0,  0,  0,  -3, +3, -1, 0,  +5, -5, +1, -2, +1,
                             -2, +2, -2, +2, -3, +4, -6, +2, -3, +4, -2, +3, 0,  -2, 0,  +2, -4, 0,  +3, -1, +3, -3 };
constexpr int hr_wave_04[] { +1, -2, +5, -2, +1, -7, +1, 0,  -2, +5, 0,  -3, +5, 0,  -5, +3, -4, +5, -4, +5,
                             -2, +3, 0,  -7, +3, -5, +4, -7, +1, -3, +4, -2, +5, -2, +3, -7, +4, -2, +2, -7,
                             +2, -5, +4, -3, +1, -3, +7, -2, +4, -3, +7, -5, +7, -2, +5, -2, +1, 0,  -3 };
constexpr int hr_wave_05[] { +1, -5, +2, -2, +1, 0,  -4, +2, -2, +2, -2, +4, -2, +2, -2, +3, -2, +2, -5, +4, -2, 0, +2,
                             -3, +2, -6, +5, -2, +3, -1, +3, -2, +2, 0,  -2, +2, -1, +5, -3, +2, 0,  -1, +1, -3, +4 };
constexpr int hr_wave_06[] { +4, -2, +5, -2, +3, -3, +3, -2, +2, -2, +4, -1, +2, -7, +5, -5, +2, -2, +3, 0,  -7,
                             +2, -3, +5, -3, +2, -3, +2, -3, +3, -1, +5, -2, +3, -4, +1, 0,  0,  -2, +2, -1, +3,
                             -5, +3, -2, +3, -2, +3, -3, +3, -3, +3, -5, +4, -3, +2, -1, +2, -3, +3, 0,  -7 };
constexpr int hr_wave_07[] { +4, -4, +2, -2, +4, -2, +4, -2, +3, -6, +4, -4, +4, -3, +5, -4, +1, -6, +1, -5, +7, -2,
                             +1, -3, +3, -2, +3, -4, +5, -1, +7, -4, +2, -6, +3, -7, +1, -1, +2, -4, +7, -1, +1, -1,
                             +3, -6, +2, -3, +3, -2, +2, -1, +3, -1, +4, -2, +5, 0,  -4, +1, -5, +2, -3, +2, 0,  -5,
                             +7, -2, 0,  +7, 0,  -2, +1, -3, +3, 0,  -4, 0,  +2, -1, +5, -4, 0,  +2, -4 };
constexpr int hr_wave_08[] { +3, 0,  0,  -3, +3, 0,  -2, +2, 0,  -3, +2, -3, +3, 0,  -3, +2, -4, +1, -4, 0,  +1, -3, +7,
                             -3, +1, -6, +2, -4, +5, -2, +3, -3, +7, 0,  -5, 0,  +4, -1, +3, -3, +3, -4, +1, -2, +2 };
// Four bars need 27 steps, exactly one cycle, and end at 2. The shorter clips stop at 1, -3 and
// -2, so one to four bars all pass.
constexpr int hr_wave_09[] { +2, -2, +7, -7, +5, -4, +2, 0, -3, +1, -4, +3, -3, +2, -3, +3, -1, +1, 0, -1, +3, -3, 0, +5, -1, +2, -2 };
// The partial sums stay between -5 and 4 and the cycle closes, so it passes the drift test at
// every length. The -7 and the +6 after it nearly cancel and must be changed together to keep that
// property.
constexpr int hr_wave_10[] { 0, +2, -1, +2, -2, +3, -5, +3, -7, +6, 0, -2, +2, -1, +3, -3, +3, -3 };
constexpr int hr_wave_11[] { +2, -3, +3, 0,  -3, +1, -2, 0,  +2, -7, +3, -3, +6, -2, +3, -5, +3, -3, +4, 0,  0,  0,  -3, +1, -3,
                             +3, -3, +6, -2, +5, 0,  -2, +1, -1, +3, -5, +1, -1, 0,  +1, -3, +3, -5, +2, -2, +2, -2, +4, -5, +4 };
constexpr int hr_wave_12[] { +4, -6, +2, -5, +2, -2, +2, -3, +2, -3, +3, -2, +7, -6, 0, +7, -1, +2, -2, +3, -2, +1 };
constexpr int hr_wave_13[] { +7, -2, +2, -3, +7, -2, +2, -2, +2, -3, 0,  0,  0,  +3, -2, +4, -7,
                             0,  +4, -3, +3, -5, +1, -2, +5, -7, +2, -2, +3, -4, +2, 0,  0 };
// Wide steps inside, but calm where bars end: one to four bars stop at 5, -2, 1 and 5 and pass.
// Moving a step to another place can change these stops even when the sum of -1 per cycle stays
// the same.
constexpr int hr_wave_14[] { +5, -3, +5, 0,  -5, +3, -3, +1, -1, +2, -7, +3, -2, +3, -3, +3,
                             -3, +3, -1, +1, -2, +5, 0,  -2, +3, 0,  0,  0,  -1, +2, -7 };
constexpr int hr_wave_15[] { +3, -3, +6, -1, +2, -7, +2, 0,  0,  -3, +1, -4, +4, -3, 0,
                             +3, -4, +3, -4, +3, -3, +4, -2, +4, -1, +3, -5, +2, -2, +4 };
// Fifty-five steps are exactly what eight bars need, and they end at 1. The partial sums lie
// between -4 and 6, so every shorter clip passes too.
constexpr int hr_wave_16[] { +3, -5, +3, -4, +3, 0,  -2, +1, -2, +3, -3, +5, -5, +3, -2, 0,  0,  +2, -2, +2, -4, +2, -2, +5, -2, +2, -2, +3,
                             -5, +1, -2, 0,  +5, -3, +1, -3, +5, -1, +2, -3, +7, -7, +4, -2, +2, -7, +3, -3, 0,  +5, -4, +4, -1, +5, -4 };
constexpr int hr_wave_17[] { +2, -4, +6, -4, +3, -3, +2, -2, +4, -4, +2, -2, +2, -7, 0,  +3, -1, +2, -5, +4, -5,
                             +2, -1, +2, -2, +6, -1, +5, -2, +2, -3, +1, -3, +3, -1, +3, -3, 0,  +2, -2, +2 };
// Twenty-eight steps are four bars of notes, so clips stop only at the partial sums -2, 4, -1 and
// 5, plus 1 per full cycle. The 7 reached after nine steps is never a stopping point. One to
// eleven bars pass; twelve end at 2 + 5 = 7.
constexpr int hr_wave_18[] {
    +1, -2, +2, -2, +2, -3, +3, -1, +7, -5, +3, -4, +3, -3, +4, -2, +2, -3, +3, -6, +1, -1, +2, -3, +7, -4, +4, -4
};
constexpr int hr_wave_19[] { +3, -7, 0,  +5, -3, +3, -2, +3, -1, +2, -3, +3, -3, +1, 0,  -3, +1, -4,
                             +1, -2, +3, -4, 0,  0,  +4, 0,  -3, +7, -4, +3, -1, +3, -1, +4, -3 };
constexpr int hr_wave_20[] { +3, -2, +4, -7, +4, 0,  -2, +3, -7, +3, -1, 0,  +2, -3, +2, -7, +3, -3, +4, -3, +4, -2, +7, -2, +3, -7,
                             +3, -3, 0,  0,  0,  +7, -3, +2, -4, +3, -3, +7, -5, +3, -4, +3, -1, +2, -3, 0,  +3, -1, +4, -5, 0,  +3,
                             -5, +3, -2, +4, -4, +3, -2, +6, -2, +5, -3, +3, -1, +1, -3, +2, -5, +7, -3, +1, -2, 0,  +1, -7 };
// Bar counts alternate between passing and failing: one and three bars end at -6 and -2, two and
// four at -7, one semitone too far.
constexpr int hr_wave_21[] { +2, -7, +2, -3, +2, -2, +3, -1, +3, -5, +2, -3, 0, +2, -2, +2, 0, -2, +5, 0, -4, +3, -2, +4, -5, +2, -3, +5 };
constexpr int hr_wave_22[] { +6, -5, +4, -5, +1, -2, +2, -7, +3, -1, +4, -3, 0,  +7, -1, +6, -4, +1, -3,
                             +3, -3, +2, -5, 0,  +4, -4, +3, -4, +1, -3, +3, -1, +2, -4, +5, -2, +5, -7 };
// The partial sums run from -6 to 4 and the cycle closes at 0, so the drift test accepts it at
// every length, with nothing to spare at the low end.
constexpr int hr_wave_23[] { +1, -4, +3, -6, +5, -3, +2, -1, +7, -4 };
// Made mainly of steps that the next one reverses. It touches 8 early on, but one to four bars
// stop at 4, 5, 1 and 4 and pass.
constexpr int hr_wave_24[] { +2, -2, +4, -1, +5, -4, +2, -2, +2, -3, +2, -2, +2, -2, +2, -2, +2, -3, +2, -3,
                             +3, -3, +3, -4, +7, -5, +2, -3, +2, -3, +4, -7, +6, -1, +3, 0,  -2, +3, -4 };

// Builds one entry from an array's identifier, which also becomes the pattern's public name, so
// renaming an array renames the pattern. The count comes from std::size, so it follows the array
// when steps are added or removed; that works only with a real array, as std::size takes no plain
// pointer. The entry stores the array's address, which stays valid because these arrays have
// static storage.
#define ORVANTIS_PATTERN(name)                                                                                                             \
    MelodyLibrary::PatternEntry                                                                                                            \
    {                                                                                                                                      \
#name, name, (int) std::size(name)                                                                                                 \
    }
} // namespace

// The size must change together with the list. Too many entries do not compile, but too few leave
// zeroed ones at the end: drift returns 0 for a count of 0, so choosePattern would accept such an
// entry and generate would then compute a remainder by zero. selectRandom gives each entry the
// same chance, so a category weighs by its size, 45 of 267 for leap against 1 for hr_chromatic.
// All values are constant expressions, so the list is ready before any run-time initialisation
// reads it.
const std::array<MelodyLibrary::PatternEntry, 267> entries { {
    // arch
    ORVANTIS_PATTERN (arch_01),
    ORVANTIS_PATTERN (arch_02),
    ORVANTIS_PATTERN (arch_03),
    ORVANTIS_PATTERN (arch_04),
    ORVANTIS_PATTERN (arch_05),
    ORVANTIS_PATTERN (arch_06),
    ORVANTIS_PATTERN (arch_07),
    ORVANTIS_PATTERN (arch_08),
    ORVANTIS_PATTERN (arch_09),
    ORVANTIS_PATTERN (arch_10),
    ORVANTIS_PATTERN (arch_11),
    ORVANTIS_PATTERN (arch_12),
    ORVANTIS_PATTERN (arch_13),
    ORVANTIS_PATTERN (arch_14),
    ORVANTIS_PATTERN (arch_15),
    ORVANTIS_PATTERN (arch_16),
    ORVANTIS_PATTERN (arch_17),
    ORVANTIS_PATTERN (arch_18),
    ORVANTIS_PATTERN (arch_19),
    ORVANTIS_PATTERN (arch_20),
    ORVANTIS_PATTERN (arch_21),
    ORVANTIS_PATTERN (arch_22),
    ORVANTIS_PATTERN (arch_23),
    ORVANTIS_PATTERN (arch_24),
    ORVANTIS_PATTERN (arch_25),
    ORVANTIS_PATTERN (arch_26),
    ORVANTIS_PATTERN (arch_27),
    ORVANTIS_PATTERN (arch_28),
    ORVANTIS_PATTERN (arch_29),
    // ascending
    ORVANTIS_PATTERN (ascending_01),
    ORVANTIS_PATTERN (ascending_02),
    ORVANTIS_PATTERN (ascending_03),
    ORVANTIS_PATTERN (ascending_04),
    ORVANTIS_PATTERN (ascending_05),
    ORVANTIS_PATTERN (ascending_06),
    ORVANTIS_PATTERN (ascending_07),
    ORVANTIS_PATTERN (ascending_08),
    ORVANTIS_PATTERN (ascending_09),
    ORVANTIS_PATTERN (ascending_10),
    ORVANTIS_PATTERN (ascending_11),
    ORVANTIS_PATTERN (ascending_12),
    ORVANTIS_PATTERN (ascending_13),
    ORVANTIS_PATTERN (ascending_14),
    ORVANTIS_PATTERN (ascending_15),
    ORVANTIS_PATTERN (ascending_16),
    ORVANTIS_PATTERN (ascending_17),
    ORVANTIS_PATTERN (ascending_18),
    ORVANTIS_PATTERN (ascending_19),
    ORVANTIS_PATTERN (ascending_20),
    ORVANTIS_PATTERN (ascending_21),
    ORVANTIS_PATTERN (ascending_22),
    ORVANTIS_PATTERN (ascending_23),
    ORVANTIS_PATTERN (ascending_24),
    ORVANTIS_PATTERN (ascending_25),
    ORVANTIS_PATTERN (ascending_26),
    ORVANTIS_PATTERN (ascending_27),
    ORVANTIS_PATTERN (ascending_28),
    ORVANTIS_PATTERN (ascending_29),
    ORVANTIS_PATTERN (ascending_30),
    ORVANTIS_PATTERN (ascending_31),
    ORVANTIS_PATTERN (ascending_32),
    ORVANTIS_PATTERN (ascending_33),
    // chromatic
    ORVANTIS_PATTERN (chromatic_01),
    ORVANTIS_PATTERN (chromatic_02),
    ORVANTIS_PATTERN (chromatic_03),
    ORVANTIS_PATTERN (chromatic_04),
    ORVANTIS_PATTERN (chromatic_05),
    ORVANTIS_PATTERN (chromatic_06),
    ORVANTIS_PATTERN (chromatic_07),
    // descending
    ORVANTIS_PATTERN (descending_01),
    ORVANTIS_PATTERN (descending_02),
    ORVANTIS_PATTERN (descending_03),
    ORVANTIS_PATTERN (descending_04),
    ORVANTIS_PATTERN (descending_05),
    ORVANTIS_PATTERN (descending_06),
    ORVANTIS_PATTERN (descending_07),
    ORVANTIS_PATTERN (descending_08),
    ORVANTIS_PATTERN (descending_09),
    ORVANTIS_PATTERN (descending_10),
    ORVANTIS_PATTERN (descending_11),
    ORVANTIS_PATTERN (descending_12),
    ORVANTIS_PATTERN (descending_13),
    // leap
    ORVANTIS_PATTERN (leap_01),
    ORVANTIS_PATTERN (leap_02),
    ORVANTIS_PATTERN (leap_03),
    ORVANTIS_PATTERN (leap_04),
    ORVANTIS_PATTERN (leap_05),
    ORVANTIS_PATTERN (leap_06),
    ORVANTIS_PATTERN (leap_07),
    ORVANTIS_PATTERN (leap_08),
    ORVANTIS_PATTERN (leap_09),
    ORVANTIS_PATTERN (leap_10),
    ORVANTIS_PATTERN (leap_11),
    ORVANTIS_PATTERN (leap_12),
    ORVANTIS_PATTERN (leap_13),
    ORVANTIS_PATTERN (leap_14),
    ORVANTIS_PATTERN (leap_15),
    ORVANTIS_PATTERN (leap_16),
    ORVANTIS_PATTERN (leap_17),
    ORVANTIS_PATTERN (leap_18),
    ORVANTIS_PATTERN (leap_19),
    ORVANTIS_PATTERN (leap_20),
    ORVANTIS_PATTERN (leap_21),
    ORVANTIS_PATTERN (leap_22),
    ORVANTIS_PATTERN (leap_23),
    ORVANTIS_PATTERN (leap_24),
    ORVANTIS_PATTERN (leap_25),
    ORVANTIS_PATTERN (leap_26),
    ORVANTIS_PATTERN (leap_27),
    ORVANTIS_PATTERN (leap_28),
    ORVANTIS_PATTERN (leap_29),
    ORVANTIS_PATTERN (leap_30),
    ORVANTIS_PATTERN (leap_31),
    ORVANTIS_PATTERN (leap_32),
    ORVANTIS_PATTERN (leap_33),
    ORVANTIS_PATTERN (leap_34),
    ORVANTIS_PATTERN (leap_35),
    ORVANTIS_PATTERN (leap_36),
    ORVANTIS_PATTERN (leap_37),
    ORVANTIS_PATTERN (leap_38),
    ORVANTIS_PATTERN (leap_39),
    ORVANTIS_PATTERN (leap_40),
    ORVANTIS_PATTERN (leap_41),
    ORVANTIS_PATTERN (leap_42),
    ORVANTIS_PATTERN (leap_43),
    ORVANTIS_PATTERN (leap_44),
    ORVANTIS_PATTERN (leap_45),
    // pedal
    ORVANTIS_PATTERN (pedal_01),
    ORVANTIS_PATTERN (pedal_02),
    // wave
    ORVANTIS_PATTERN (wave_01),
    ORVANTIS_PATTERN (wave_02),
    ORVANTIS_PATTERN (wave_03),
    ORVANTIS_PATTERN (wave_04),
    ORVANTIS_PATTERN (wave_05),
    ORVANTIS_PATTERN (wave_06),
    ORVANTIS_PATTERN (wave_07),
    ORVANTIS_PATTERN (wave_08),
    ORVANTIS_PATTERN (wave_09),
    ORVANTIS_PATTERN (wave_10),
    ORVANTIS_PATTERN (wave_11),
    ORVANTIS_PATTERN (wave_12),
    ORVANTIS_PATTERN (wave_13),
    ORVANTIS_PATTERN (wave_14),
    ORVANTIS_PATTERN (wave_15),
    ORVANTIS_PATTERN (wave_16),
    ORVANTIS_PATTERN (wave_17),
    ORVANTIS_PATTERN (wave_18),
    ORVANTIS_PATTERN (wave_19),
    ORVANTIS_PATTERN (wave_20),
    ORVANTIS_PATTERN (wave_21),
    ORVANTIS_PATTERN (wave_22),
    ORVANTIS_PATTERN (wave_23),
    ORVANTIS_PATTERN (wave_24),
    ORVANTIS_PATTERN (wave_25),
    ORVANTIS_PATTERN (wave_26),
    ORVANTIS_PATTERN (wave_27),
    ORVANTIS_PATTERN (wave_28),
    ORVANTIS_PATTERN (wave_29),
    ORVANTIS_PATTERN (wave_30),
    ORVANTIS_PATTERN (wave_31),
    // hr_arch
    ORVANTIS_PATTERN (hr_arch_01),
    ORVANTIS_PATTERN (hr_arch_02),
    ORVANTIS_PATTERN (hr_arch_03),
    ORVANTIS_PATTERN (hr_arch_04),
    ORVANTIS_PATTERN (hr_arch_05),
    ORVANTIS_PATTERN (hr_arch_06),
    ORVANTIS_PATTERN (hr_arch_07),
    ORVANTIS_PATTERN (hr_arch_08),
    ORVANTIS_PATTERN (hr_arch_09),
    ORVANTIS_PATTERN (hr_arch_10),
    ORVANTIS_PATTERN (hr_arch_11),
    ORVANTIS_PATTERN (hr_arch_12),
    ORVANTIS_PATTERN (hr_arch_13),
    ORVANTIS_PATTERN (hr_arch_14),
    ORVANTIS_PATTERN (hr_arch_15),
    // hr_ascending
    ORVANTIS_PATTERN (hr_ascending_01),
    ORVANTIS_PATTERN (hr_ascending_02),
    ORVANTIS_PATTERN (hr_ascending_03),
    ORVANTIS_PATTERN (hr_ascending_04),
    ORVANTIS_PATTERN (hr_ascending_05),
    ORVANTIS_PATTERN (hr_ascending_06),
    ORVANTIS_PATTERN (hr_ascending_07),
    ORVANTIS_PATTERN (hr_ascending_08),
    ORVANTIS_PATTERN (hr_ascending_09),
    ORVANTIS_PATTERN (hr_ascending_10),
    ORVANTIS_PATTERN (hr_ascending_11),
    // hr_chromatic
    ORVANTIS_PATTERN (hr_chromatic_01),
    // hr_descending
    ORVANTIS_PATTERN (hr_descending_01),
    ORVANTIS_PATTERN (hr_descending_02),
    ORVANTIS_PATTERN (hr_descending_03),
    ORVANTIS_PATTERN (hr_descending_04),
    ORVANTIS_PATTERN (hr_descending_05),
    ORVANTIS_PATTERN (hr_descending_06),
    ORVANTIS_PATTERN (hr_descending_07),
    ORVANTIS_PATTERN (hr_descending_08),
    ORVANTIS_PATTERN (hr_descending_09),
    ORVANTIS_PATTERN (hr_descending_10),
    ORVANTIS_PATTERN (hr_descending_11),
    ORVANTIS_PATTERN (hr_descending_12),
    ORVANTIS_PATTERN (hr_descending_13),
    ORVANTIS_PATTERN (hr_descending_14),
    ORVANTIS_PATTERN (hr_descending_15),
    ORVANTIS_PATTERN (hr_descending_16),
    ORVANTIS_PATTERN (hr_descending_17),
    ORVANTIS_PATTERN (hr_descending_18),
    ORVANTIS_PATTERN (hr_descending_19),
    ORVANTIS_PATTERN (hr_descending_20),
    ORVANTIS_PATTERN (hr_descending_21),
    ORVANTIS_PATTERN (hr_descending_22),
    ORVANTIS_PATTERN (hr_descending_23),
    ORVANTIS_PATTERN (hr_descending_24),
    ORVANTIS_PATTERN (hr_descending_25),
    ORVANTIS_PATTERN (hr_descending_26),
    // hr_leap
    ORVANTIS_PATTERN (hr_leap_01),
    ORVANTIS_PATTERN (hr_leap_02),
    ORVANTIS_PATTERN (hr_leap_03),
    ORVANTIS_PATTERN (hr_leap_04),
    ORVANTIS_PATTERN (hr_leap_05),
    ORVANTIS_PATTERN (hr_leap_06),
    ORVANTIS_PATTERN (hr_leap_07),
    ORVANTIS_PATTERN (hr_leap_08),
    ORVANTIS_PATTERN (hr_leap_09),
    ORVANTIS_PATTERN (hr_leap_10),
    ORVANTIS_PATTERN (hr_leap_11),
    ORVANTIS_PATTERN (hr_leap_12),
    ORVANTIS_PATTERN (hr_leap_13),
    ORVANTIS_PATTERN (hr_leap_14),
    ORVANTIS_PATTERN (hr_leap_15),
    ORVANTIS_PATTERN (hr_leap_16),
    ORVANTIS_PATTERN (hr_leap_17),
    ORVANTIS_PATTERN (hr_leap_18),
    ORVANTIS_PATTERN (hr_leap_19),
    ORVANTIS_PATTERN (hr_leap_20),
    ORVANTIS_PATTERN (hr_leap_21),
    // hr_pedal
    ORVANTIS_PATTERN (hr_pedal_01),
    ORVANTIS_PATTERN (hr_pedal_02),
    ORVANTIS_PATTERN (hr_pedal_03),
    ORVANTIS_PATTERN (hr_pedal_04),
    // hr_valley
    ORVANTIS_PATTERN (hr_valley_01),
    ORVANTIS_PATTERN (hr_valley_02),
    ORVANTIS_PATTERN (hr_valley_03),
    ORVANTIS_PATTERN (hr_valley_04),
    ORVANTIS_PATTERN (hr_valley_05),
    // hr_wave
    ORVANTIS_PATTERN (hr_wave_01),
    ORVANTIS_PATTERN (hr_wave_02),
    ORVANTIS_PATTERN (hr_wave_03),
    ORVANTIS_PATTERN (hr_wave_04),
    ORVANTIS_PATTERN (hr_wave_05),
    ORVANTIS_PATTERN (hr_wave_06),
    ORVANTIS_PATTERN (hr_wave_07),
    ORVANTIS_PATTERN (hr_wave_08),
    ORVANTIS_PATTERN (hr_wave_09),
    ORVANTIS_PATTERN (hr_wave_10),
    ORVANTIS_PATTERN (hr_wave_11),
    ORVANTIS_PATTERN (hr_wave_12),
    ORVANTIS_PATTERN (hr_wave_13),
    ORVANTIS_PATTERN (hr_wave_14),
    ORVANTIS_PATTERN (hr_wave_15),
    ORVANTIS_PATTERN (hr_wave_16),
    ORVANTIS_PATTERN (hr_wave_17),
    ORVANTIS_PATTERN (hr_wave_18),
    ORVANTIS_PATTERN (hr_wave_19),
    ORVANTIS_PATTERN (hr_wave_20),
    ORVANTIS_PATTERN (hr_wave_21),
    ORVANTIS_PATTERN (hr_wave_22),
    ORVANTIS_PATTERN (hr_wave_23),
    ORVANTIS_PATTERN (hr_wave_24),
} };

#undef ORVANTIS_PATTERN
} // namespace MelodyPatternTable
