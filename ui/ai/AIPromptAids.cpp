/*
 * Supplies the texts offered beside a request editor and keeps the list of requests already made.
 * Ideas and recent requests are read from the root of the settings data under its lock and handed
 * back as separate lists, so a caller can use them without the lock. Remembering a request
 * rebuilds the stored list under the lock and saves once the lock is released. Random requests
 * need no settings: they join one phrase from each of three fixed lists.
 */
#include "ui/ai/AIPromptAids.h"

#include "settings/SettingsManager.h"

namespace
{
// Takes no lock itself. The caller holds settings.getLock() during the call and for as long as it
// walks the result, because a juce::var that holds an array shares it with the settings tree
// instead of copying it. A missing key gives a void var, whose getArray() is null.
juce::var rootProperty (SettingsManager& settings, const char* key)
{
    return settings.getConfigData().getProperty (key, {});
}
} // namespace

std::vector<AIPromptAids::QuickIdea> AIPromptAids::builtInQuickIdeas()
{
    return {
        { "Chord", "Add harmonic triads (3 notes played simultaneously, stacked in thirds)" },
        { "Bass", "Create bassline" },
        { "Rhythm", "Add syncopation" },
        { "Simplify", "Reduce density" },
        { "Jazzy", "Add jazz harmony" },
        { "Funky", "Funk groove" },
        { "Arpeggio", "Arpeggiate" },
    };
}

// One usable entry is enough to replace the whole built-in set: an array of one object and one
// plain string yields a single idea. A missing key, a value that is no array and an empty array
// all end in the built-in ideas.
std::vector<AIPromptAids::QuickIdea> AIPromptAids::readQuickIdeas (SettingsManager& settings)
{
    std::vector<QuickIdea> ideas;
    {
        // Held while the shared array is walked; the block ends it before the fallback is chosen,
        // which needs local data only.
        const juce::ScopedLock lock (settings.getLock());
        const auto stored = rootProperty (settings, "ai2QuickIdeas");
        if (const auto* entries = stored.getArray())
            for (const auto& entry : *entries)
                if (entry.getDynamicObject() != nullptr)
                    ideas.push_back ({ entry.getProperty ("label", {}).toString(), entry.getProperty ("prompt", {}).toString() });
    }
    return ideas.empty() ? builtInQuickIdeas() : ideas;
}

// " slow waltz " with "Funk groove" becomes "slow waltz, Funk groove". The prompt is added as it
// is, and choosing the same idea twice adds it twice.
juce::String AIPromptAids::withIdea (const juce::String& current, const juce::String& prompt)
{
    const auto trimmed = current.trim();
    return trimmed.isEmpty() ? prompt : trimmed + ", " + prompt;
}

// Keeps the stored order and applies no limit of its own, since the list is cut when it is
// written. Entries that are not text are converted by toString().
juce::StringArray AIPromptAids::readRecentPrompts (SettingsManager& settings)
{
    juce::StringArray prompts;
    const juce::ScopedLock lock (settings.getLock());
    const auto stored = rootProperty (settings, "recentAI2Prompts");
    if (const auto* entries = stored.getArray())
        for (const auto& entry : *entries)
            prompts.add (entry.toString());
    return prompts;
}

// A repeated request moves to the front: A, B, C with B remembered again becomes B, A, C. The
// comparison is exact, so a difference in case or blanks makes a separate entry.
void AIPromptAids::rememberPrompt (SettingsManager& settings, const juce::String& request)
{
    {
        const juce::ScopedLock lock (settings.getLock());
        // Built as a new array because the stored one is shared with the tree and is being read in
        // the loop below.
        juce::Array<juce::var> updated;
        updated.add (request);

        const auto stored = rootProperty (settings, "recentAI2Prompts");
        if (const auto* entries = stored.getArray())
            for (const auto& entry : *entries)
                if (entry.toString() != request)
                    updated.add (entry.toString());

        // Cut after the insertion, so 20 stored entries and a new request make 21 and the oldest
        // goes. A repeated one leaves 20 and nothing is lost.
        while (updated.size() > maximumRecentPrompts)
            updated.removeLast();

        // Replaces the whole value, also one that was no array. Without an object at the root
        // there is no place for the list and the step is skipped.
        if (auto* root = settings.getConfigData().getDynamicObject())
            root->setProperty ("recentAI2Prompts", updated);
    }
    settings.save();
}

// An entry of 60 characters stays whole and one of 61 becomes 57 plus three dots, so the result
// has 60 at most. For display only: the full request has to be looked up by the item's position.
juce::String AIPromptAids::menuText (const juce::String& entry)
{
    return entry.length() > 60 ? entry.substring (0, 57) + "..." : entry;
}

juce::String AIPromptAids::randomPrompt (juce::Random& random)
{
    // nextInt gives 0 to size - 1 and needs a size above 0, so none of the three lists may become
    // empty.
    const auto pick = [&random] (const juce::StringArray& list) { return list[random.nextInt (list.size())]; };
    return pick (techniques()) + ", " + pick (moods()) + ", " + pick (complexities());
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// These phrases open the random request and therefore begin with a capital.
const juce::StringArray& AIPromptAids::techniques()
{
    static const juce::StringArray list {
        "Create a counter-melody that complements the harmony",
        "Write arpeggiated patterns with slight rhythmic variation each cycle",
        "Add a walking bassline underneath",
        "Harmonize in thirds and sixths",
        "Create a call-and-response pattern between high and low register",
        "Add syncopated eighth-note accents on the offbeats",
        "Build an ostinato pattern that repeats with subtle changes",
        "Create broken chord patterns",
        "Add chromatic passing tones between the main notes",
        "Write a melody that ascends in the first half and descends in the second",
        "Double the rhythm with octave jumps",
        "Add anticipations and ghost notes",
        "Create a sequence pattern that moves stepwise",
        "Transform into block chords with rhythmic movement",
        "Add melodic ornaments and grace notes",
        "Create a pedal tone pattern underneath the harmony",
        "Write a melody using the Dorian mode",
        "Add staccato rhythmic accents",
        "Create parallel motion in two voices",
        "Transform into a legato flowing line",
        "Add rhythmic displacement by shifting notes off the beat",
        "Create an echo effect between registers",
        "Write a simple and memorable hook",
        "Add suspended chords that resolve",
        "Create dotted-quarter rhythms with syncopation",
        "Transform into a sparse, breathing melody",
        "Add neighbor tones and mordents",
        "Create a catchy riff that loops well",
        "Write a descending bassline pattern",
        "Add off-beat chord stabs",
        "Create a polyrhythmic texture",
        "Transform using modal interchange chords",
        "Write an ascending arpeggio pattern",
        "Add rhythmic fills between phrases",
        "Create a pentatonic melody over the chords",
    };
    return list;
}

// Middle part of the random request, in lower case so that it reads on after the comma.
const juce::StringArray& AIPromptAids::moods()
{
    static const juce::StringArray list {
        "dreamy and floaty",        "energetic and punchy",    "melancholic and introspective",
        "playful and bouncy",       "dark and mysterious",     "uplifting and bright",
        "tense and suspenseful",    "relaxed and laid-back",   "aggressive and driving",
        "ethereal and atmospheric", "groovy and danceable",    "nostalgic and warm",
        "epic and cinematic",       "intimate and delicate",   "powerful and anthemic",
        "hypnotic and repetitive",  "triumphant and soaring",  "bittersweet and emotional",
        "funky with attitude",      "jazzy and sophisticated", "euphoric and festival-ready",
        "meditative and calm",      "dramatic and intense",    "whimsical and quirky",
        "hopeful and optimistic",   "urgent and restless",     "serene and peaceful",
        "sultry and smooth",        "raw and gritty",          "majestic and grand",
    };
    return list;
}

// Last part of the random request, worded to follow a mood and a comma.
const juce::StringArray& AIPromptAids::complexities()
{
    static const juce::StringArray list {
        "keep it simple and memorable",
        "with dense layered voicings",
        "using primarily eighth notes",
        "with intricate 16th-note patterns",
        "few but impactful notes with space",
        "with a straight driving feel",
        "using syncopated 16th notes",
        "with open voicings and breathing room",
        "gradually building in intensity",
        "with a steady pulse underneath",
        "using dotted rhythms",
        "with unpredictable timing",
        "tightly interlocked with the input",
        "loosely flowing and free",
        "repetitive but evolving over time",
        "with polyrhythmic accents",
        "using triplet subdivisions",
        "with a minimalist approach",
        "leaving space for vocals",
        "using swing feel",
        "with staccato articulation throughout",
        "building to a climax at the end",
        "with call and response phrasing",
        "using mostly quarter notes and halves",
        "with ghost notes and subtle dynamics",
    };
    return list;
}
