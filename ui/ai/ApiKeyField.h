#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The provider window's key field: a password editor that shows one bullet per character of
    whatever it holds, so no part of a key (a short one included) is ever drawn in clear, and
    that cannot be copied from.

    It holds the stored key itself, so whatever the user does to the masked text (appending,
    replacing part of it, clearing it) edits that key and is kept as typed. The edited flag
    tells whether the user touched the field since the key was put in; only an untouched field
    stands for the stored key. */
class ApiKeyField : public juce::TextEditor
{
public:
    ApiKeyField();

    /** Puts a stored key in, masked, and clears the edited flag and the undo history. */
    void showStoredKey (const juce::String& key);

    /** True once the user changed the text since the last showStoredKey. */
    bool isEdited() const noexcept { return edited; }

    /** The key the form stands for: the stored key while untouched, else the text as typed. */
    juce::String keyFor (const juce::String& storedKey) const;

    static constexpr juce::juce_wchar maskCharacter = 0x2022;

private:
    bool edited = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ApiKeyField)
};
