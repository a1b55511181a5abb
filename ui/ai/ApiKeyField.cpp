#include "ui/ai/ApiKeyField.h"

ApiKeyField::ApiKeyField() : juce::TextEditor ("API Key", maskCharacter)
{
    setMultiLine (false);
    onTextChange = [this] { edited = true; };
}

void ApiKeyField::showStoredKey (const juce::String& key)
{
    // setText also drops the undo history, so undo cannot bring back an earlier entry's key.
    setText (key, false);
    edited = false;
}

juce::String ApiKeyField::keyFor (const juce::String& storedKey) const
{
    return edited ? getText() : storedKey;
}
