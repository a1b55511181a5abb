#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>

/** Reading and writing keys of the settings document by path, the way every accessor of the
    store does it: a level that is missing or is not an object reads as missing, and a write
    through a level that exists but is not an object changes nothing. The caller holds the
    store's lock. */
struct SettingsTree
{
    /** The value at the path (each level an object holding the next key as a property that is
        not a method), or nullptr when the path does not lead to a value. */
    static const juce::var* find (const juce::var& root, std::initializer_list<juce::String> path);

    /** The object stored under `key` in `parent`, added as an empty object when the key is
        missing; nullptr when `parent` is not an object or the value there is not one. */
    static juce::DynamicObject* getOrAddObject (const juce::var& parent, const juce::Identifier& key);

    /** The object `root`/`group`/`child`, adding each missing level; nullptr when a level that
        exists is not an object. */
    static juce::DynamicObject* getOrAddObject (const juce::var& root, const juce::Identifier& group, const juce::Identifier& child);

    /** A fresh empty object. */
    static juce::var makeObject();
};
