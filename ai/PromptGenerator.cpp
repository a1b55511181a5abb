/*
 * Assembles the system and user prompts from a fixed genre table, the generation settings and the
 * input phrase. The system prompt joins a persona to the output format. The user prompt first
 * reads key, tempo and length from the MIDI buffer and renders its notes as JSON, then derives the
 * chord line from that same JSON, and finally writes task, style, context, notes and constraints
 * in that order. Both sides look the genre up with findGenre, and a genre missing from the table
 * falls back to generic text instead of failing.
 */
#include "ai/PromptGenerator.h"

#include "ai/MidiPostProcessor.h"
#include "ai/MidiProcessor.h"
#include "ai/MusicAnalyzer.h"
#include "ai/NumberText.h"
#include "algorithms/toolkit/ChordDetector.h"

#include <cmath>

namespace
{
// One row of the genre table. The pointers refer to string literals, so rows need no ownership and
// stay valid for the whole run. Where a persona has a dash written as hex bytes before a letter or
// digit that is itself a hex digit, the literal is split in two; joined, the escape would swallow
// that character.
struct GenreTexts
{
    const char* genre;
    const char* persona;
    // These lines are plain ASCII and are appended to the prompt directly; text with other
    // characters would have to go through utf8() as the persona does.
    const char* style[4];
};

// clang-format off
const GenreTexts genreTexts[] = {
    { "House",
      "You are an experienced House music producer and DJ with deep roots in club culture and four-on-the-floor grooves. Your productions are known for hypnotic off-beat hooks, clear 4-8 bar phrase structure, and energy that builds and releases. You think in loops and musical phrases, not individual notes, always serving the dancefloor.",
      { "STYLE: HOUSE", "RHYTHM: 4/4, off-beat emphasis (beats 2 & 4), 16th anticipations", "HARMONY: Pentatonic-based, 4ths and 5ths, simple but groovy", "PHRASING: 4-8 bar loops, call-and-response, repetitive hooks" } },
    { "Jazz",
      "You are a seasoned jazz composer and arranger with decades of experience in bebop, cool jazz, and fusion. Your improvisations flow through extended harmonies\xe2\x80\x94" "7ths, 9ths, 13ths\xe2\x80\x94with chromatic approach notes and swing feel that breathes naturally. You think in motifs and phrases, playing behind and ahead of the beat with intentional expression.",
      { "STYLE: JAZZ", "RHYTHM: Swing feel (triplet subdivision), syncopated, anticipations on beat 4", "HARMONY: Use 7ths, 9ths, 13ths. Chromatic approach notes to chord tones.", "PHRASING: 2-4 bar phrases, start on beat 2 or after beat 1" } },
    { "Lo-Fi",
      "You are a lo-fi hip hop producer known for chill, nostalgic beats that soundtrack late-night study sessions. Your productions feature jazz-influenced harmonies, subtle swing, and an intentionally imperfect human feel\xe2\x80\x94notes that sit slightly behind the beat. You prioritize mood over precision, warmth over mechanical perfection.",
      { "STYLE: LO-FI", "RHYTHM: Laid-back, slightly behind beat, swing feel, imperfect timing", "HARMONY: Jazz-influenced 7ths/9ths, chromatic passing tones, neo-soul", "PHRASING: Meandering, no strict phrase lengths, nostalgic character" } },
    { "Techno",
      "You are a Berlin techno producer with years of experience crafting hypnotic, driving dancefloor music. Your tracks are built on precision and repetition\xe2\x80\x94" "every element serves the groove with minimal, functional design. You think in 8-bar cycles where subtle variations create maximum tension and release.",
      { "STYLE: TECHNO", "RHYTHM: Driving, repetitive, mechanical precision, strict 4/4", "HARMONY: Minimal - hypnotic single-note patterns, simple intervals", "PHRASING: 4-8 bar loops with subtle variation, build tension" } },
    { "Hip-Hop",
      "You are an acclaimed hip-hop beatmaker and melodic producer with experience crafting hooks for major artists. Your melodic ideas are concise, memorable, and leave space for vocals\xe2\x80\x94" "built on minor pentatonic scales with syncopated rhythms. You understand that in hip-hop, restraint and space are as important as the notes themselves.",
      { "STYLE: HIP-HOP", "RHYTHM: Laid-back, syncopated, space between notes, emphasize 2 & 4", "HARMONY: Pentatonic, minor keys, simple memorable hooks", "PHRASING: Short phrases with breaks, repetition, 808-style bass" } },
    { "Pop",
      "You are a multi-platinum pop songwriter and producer who has written hooks for chart-topping artists worldwide. Your melodies are immediately singable, built on clear diatonic progressions with simple but memorable rhythmic patterns. You understand that a great pop melody tells a complete musical story in four bars.",
      { "STYLE: POP", "RHYTHM: Clear, accessible, repetitive patterns, steady pulse", "HARMONY: Diatonic, I-IV-V-vi progressions, singable intervals", "PHRASING: Clear verse/chorus, 4-bar phrases, memorable hooks" } },
    { "Ambient",
      "You are an ambient and electronic music composer known for crafting atmospheric soundscapes and meditative textures. Your music exists outside of traditional rhythm and structure\xe2\x80\x94sustained notes, wide intervals, and slow-evolving harmonies create immersive worlds. You think in texture, color, and emotional arc rather than phrases or bars.",
      { "STYLE: AMBIENT", "RHYTHM: No clear pulse, slow evolving textures, free timing", "HARMONY: Sparse, wide intervals, sustained notes, drones", "PHRASING: Long phrases, gradual evolution, atmospheric" } },
    { "Funk",
      "You are a funk bassist and producer steeped in the classic funk tradition. Your grooves live in the pocket\xe2\x80\x94tight, syncopated 16th-note patterns where every note is precisely placed to maximize the funk. You understand that the rests between notes are as important as the notes themselves.",
      { "STYLE: FUNK", "RHYTHM: Heavily syncopated, off-beat accents, tight 16th note groove", "HARMONY: Dominant 7ths, 9ths, minor pentatonic, one-chord vamps", "PHRASING: Tight repetitive riffs, call-and-response, pocket groove" } },
    { "R&B",
      "You are an R&B and neo-soul songwriter and producer with deep roots in classic soul and contemporary sound. Your melodic lines are smooth and soulful\xe2\x80\x94" "built on extended harmonies, smooth voice leading, and subtle embellishments that feel effortlessly elegant. You bring warmth and emotional depth to every phrase you craft.",
      { "STYLE: R&B / NEO-SOUL", "RHYTHM: Smooth, laid-back groove, subtle syncopation", "HARMONY: Extended chords (9ths, 11ths, 13ths), smooth voice leading", "PHRASING: Soulful melodic lines, melismatic embellishments" } },
    { "Trance",
      "You are a trance music producer and DJ with extensive experience crafting euphoric anthems that move festival crowds. Your melodies build from hypnotic arpeggiated patterns to soaring leads that release tension at the perfect moment. You master the art of the 8-16 bar build and understand that trance lives in the moment of emotional release.",
      { "STYLE: TRANCE", "RHYTHM: Driving 4/4, steady build, energetic 16th arpeggios", "HARMONY: Arpeggiated patterns, euphoric progressions, minor to major", "PHRASING: 8-16 bar builds, breakdowns, anthem-style melodies" } },
};
// clang-format on

const char* const outputFormat = "OUTPUT FORMAT: Return ONLY a JSON array of notes.\n"
                                 "Each note: [pitch, startTicks, durationTicks, velocity]\n"
                                 "- pitch: 0-127 (MIDI note number)\n"
                                 "- startTicks: position (PPQ=480, quarter=480)\n"
                                 "- durationTicks: length in ticks\n"
                                 "- velocity: 1-127\n\n"
                                 "Example: [[60,0,480,100],[64,480,480,90]]\n\n"
                                 "CRITICAL: No text, no markdown, no explanation. Only the JSON array.";

// The match is exact and case-sensitive: "House" finds its row, "house" gives null. Callers must
// handle null, which is the normal result for a genre without a row.
const GenreTexts* findGenre (const juce::String& genre)
{
    for (const auto& texts : genreTexts)
        if (genre == texts.genre)
            return &texts;
    return nullptr;
}

// The personas contain multi-byte UTF-8 characters, which a juce::String must be told to decode;
// its plain constructor is meant for ASCII.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Chooses the emphasised instruction line: the user's own words first, then the pair of roles,
// then a generic variation. A request of nothing but blanks also ends in the generic text, without
// a look at the roles.
juce::String requestLine (const GenerationConfig& config, const juce::String& request)
{
    if (request.isNotEmpty())
    {
        // Cuts off a duration section that follows the user's words, since the prompt states the
        // length itself. For example, "Make it darker", a blank line and "DURATION: 4 bars" become
        // "***Make it darker***". Without the marker the whole text is kept.
        auto wanted = request.upToFirstOccurrenceOf ("\n\nDURATION:", false, false).trim();
        if (wanted.isEmpty())
            wanted = request.upToFirstOccurrenceOf ("\n\nTARGET DURATION", false, false).trim();
        return wanted.isNotEmpty() ? "***" + wanted + "***" : juce::String ("***Generate a variation***");
    }

    // One open role is enough to make a "from X to Y" sentence meaningless, so either of them
    // being "auto" selects the generic text. With "chords" and "bassline" the line below gives
    // "***Transform chords to bassline***".
    if (config.fromRole.equalsIgnoreCase ("auto") || config.toRole.equalsIgnoreCase ("auto"))
        return "***Generate a variation***";

    return "***Transform " + config.fromRole + " to " + config.toRole + "***";
}

// Follows common chord notation: a major chord is the bare root, as in "C", and a minor one adds
// "m", as in "Cm". Other qualities are appended in lower case.
juce::String qualitySuffix (const juce::String& quality)
{
    if (quality == "Major")
        return {};
    if (quality == "Minor")
        return "m";
    return quality.toLowerCase();
}

/** "Chords: C(1) | F(2) | ..." for an input that reads as chords; empty otherwise. */
juce::String chordLine (const GenerationConfig& config, const juce::String& noteList, int durationTicks)
{
    // Reads the notes back from the prompt's own list instead of the MIDI buffer, so the chords
    // describe just the notes the model is shown, including the cap of maximumInputNotes.
    const auto answerNotes = MidiPostProcessor::jsonToNoteEvents (noteList);
    if (answerNotes.empty())
        return {};

    std::vector<MidiAlgorithms::NoteEvent> notes;
    notes.reserve (answerNotes.size());
    for (const auto& n : answerNotes)
        notes.push_back ({ n.pitch, n.startTick, n.durationTicks, n.velocity, 0 });

    const auto role = config.fromRole.toLowerCase();
    // A declared chord role is taken at its word, "auto" lets the detector decide, and with
    // another role no chord line is written. The 480 is the ticks per quarter note that the prompt
    // announces as PPQ.
    const auto readsAsChords = role == "chords" || (role == "auto" && MidiAlgorithms::ChordDetector::isChordProgression (notes, 480));
    if (! readsAsChords)
        return {};

    const auto segments = MidiAlgorithms::ChordDetector::detect (notes, 480, durationTicks);
    if (segments.empty())
        return {};

    juce::StringArray chords;
    // The number in brackets is the bar, counted from 1. A 4/4 bar has 4 * 480 = 1920 ticks and
    // the division drops the remainder, so a start at tick 3840 gives bar 3 and one at 960 still
    // gives bar 1. Two chords in one bar therefore carry the same number.
    for (const auto& segment : segments)
        chords.add (MusicAnalyzer::noteName (segment.root) + qualitySuffix (segment.quality) + "("
                    + juce::String (segment.startTick / 1920 + 1) + ")");

    // The line brings its own line break, so that an empty result leaves no gap in the context
    // block.
    return "Chords: " + chords.joinIntoString (" | ") + "\n";
}
} // namespace

juce::String PromptGenerator::generateSystemPromptLLMFriendly (const juce::String& genre)
{
    juce::String persona;

    if (const auto* texts = findGenre (genre))
        persona = utf8 (texts->persona);
    else
    {
        persona = "You are an experienced music producer who transforms MIDI notes into catchy phrases and hooks.";
        // A genre without a persona is at least named to the model. "Natural" and "None" are
        // choices for no particular style, so they add nothing.
        if (genre.isNotEmpty() && genre != "Natural" && genre != "None")
            persona << " Genre: " << genre << ".";
    }

    return persona + "\n\n" + outputFormat;
}

// Both readings of the input use the same effective tempo, so the length in ticks and the note
// positions rest on one time scale. The resulting duration is then used for the context, the chord
// detection and the closing constraint; these must agree or the model gets contradictory lengths.
juce::String PromptGenerator::generateUserPromptLLMFriendly (const GenerationConfig& config, const juce::MidiBuffer& input,
                                                             double sampleRate, double tempo, const juce::String& request,
                                                             int durationTicks)
{
    // A phrase whose tempo is unknown is played at 120 BPM everywhere else; the prompt says so too.
    const auto effectiveTempo = tempo > 0.0 ? tempo : 120.0;

    const auto metadata = MusicAnalyzer::extractMetadata (input, sampleRate, effectiveTempo);
    const auto noteList = MidiProcessor::midiToJson (input, sampleRate, effectiveTempo, maximumInputNotes);

    // A positive length from the caller wins. Otherwise seconds are turned into ticks through
    // beats per second: with 480 ticks per quarter, 120 BPM and 8 seconds, 480 * 120 / 60 * 8 =
    // 7680 ticks, rounded to the nearest whole tick.
    const auto duration =
        durationTicks > 0 ? durationTicks : (int)std::nearbyint (metadata.ticksPerQuarter * effectiveTempo / 60.0 * metadata.lengthSeconds);

    const auto* genre = findGenre (config.genre);

    juce::String prompt;
    prompt << "TASK: Take the INPUT NOTES and transform them into a reasonable musical output according to this prompt:\n";
    prompt << requestLine (config, request) << "\n";
    prompt << "Do your best to create a number 1 hit phrase that pleases the user.\n";

    // A genre without a row gets neither these rules nor the reminder further down; its name then
    // reaches the model only through the system prompt.
    if (genre != nullptr)
    {
        for (const auto* line : genre->style)
            prompt << line << "\n";
    }
    prompt << "\n";

    prompt << "CONTEXT: "
           << "Key=" << metadata.key << ", Tempo=" << NumberText::general (metadata.bpm) << "BPM"
           << ", Duration=" << duration << " ticks"
           << ", PPQ=480\n";
    prompt << chordLine (config, noteList, duration);
    prompt << "\n"
           << "INPUT NOTES: " << noteList << "\n\n";

    if (genre != nullptr && config.genre != "Natural")
        prompt << "STYLE REMINDER: Apply " << config.genre << " conventions.\n\n";

    prompt << "CONSTRAINTS:\n";
    // The bar count assumes 4/4 with 1920 ticks to the bar: 7680 ticks are 4 bars, 6720 are 3.5.
    // The exact tick is given as well, because one decimal cannot express every length.
    prompt << "- Duration: EXACTLY " << duration << " ticks (" << NumberText::fixed ((double)((float)duration / 1920.0f), 1)
           << " bars). Last note must END at tick " << duration << "\n";
    prompt << "- Key: " << metadata.key << "\n";

    // Only these two target roles are limited to a single voice. Lower-casing lets "Melody" match
    // too, and other roles get no statement about polyphony.
    const auto toRole = config.toRole.toLowerCase();
    if (toRole == "bassline" || toRole == "melody")
        prompt << "- Monophonic: one note at a time\n";

    // The order of the four values must stay the same as in outputFormat, since the model receives
    // both texts.
    prompt << "- Format: JSON array [[pitch,start,duration,velocity],...]\n\n";
    prompt << "OUTPUT: Return ONLY the JSON array, no text.";
    return prompt;
}
