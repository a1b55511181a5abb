#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class SettingsManager;

/** The texts around the AI tab's request editor: the quick ideas, the recent requests, the
    Inspire Me phrases. Static functions; the settings ones take the store's lock themselves. */
class AIPromptAids
{
public:
    AIPromptAids() = delete;

    struct QuickIdea
    {
        juce::String label;
        juce::String prompt;
    };

    /** The pairs of "ai2QuickIdeas" (objects only; a missing text reads empty), or the seven
        built-in ones when that yields none. */
    static std::vector<QuickIdea> readQuickIdeas (SettingsManager& settings);
    static std::vector<QuickIdea> builtInQuickIdeas();

    /** The editor's text after a quick idea: the prompt alone on an empty (or blank) text, else
        the text without its outer blanks, a comma, a blank and the prompt. */
    static juce::String withIdea (const juce::String& current, const juce::String& prompt);

    /** "recentAI2Prompts", newest first. */
    static juce::StringArray readRecentPrompts (SettingsManager& settings);

    /** Puts `request` first in "recentAI2Prompts" (once), keeps 20 and saves the settings. */
    static void rememberPrompt (SettingsManager& settings, const juce::String& request);

    /** Most requests kept. */
    static constexpr int maximumRecentPrompts = 20;

    /** A menu item's text: the entry, or its first 57 characters and "..." beyond 60. */
    static juce::String menuText (const juce::String& entry);

    /** A technique, a mood and a complexity, drawn with `random`, joined by ", ". */
    static juce::String randomPrompt (juce::Random& random);

    static const juce::StringArray& techniques();
    static const juce::StringArray& moods();
    static const juce::StringArray& complexities();
};
