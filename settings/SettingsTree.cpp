/*
 * Walks and extends the settings document as nested JUCE objects. Reads return a pointer into the
 * tree itself rather than a copy, so it holds only while the tree stays unchanged. Writers get the
 * object to set keys on, built level by level.
 */
#include "settings/SettingsTree.h"

const juce::var* SettingsTree::find (const juce::var& root, std::initializer_list<juce::String> path)
{
    const juce::var* current = &root;

    for (const auto& key : path)
    {
        auto* object = current->getDynamicObject();
        // An empty key must stop here, since juce::Identifier asserts on an empty string.
        if (object == nullptr || key.isEmpty())
            return nullptr;

        const auto* value = object->getProperties().getVarPointer (juce::Identifier (key));
        if (value == nullptr || value->isMethod())
            return nullptr;

        current = value;
    }

    return current;
}

juce::DynamicObject* SettingsTree::getOrAddObject (const juce::var& parent, const juce::Identifier& key)
{
    auto* object = parent.getDynamicObject();
    if (object == nullptr || key.isNull())
        return nullptr;

    if (! object->hasProperty (key))
        object->setProperty (key, makeObject());

    // A stored number or text is left in place and gives nullptr here.
    return object->getProperties().getVarPointer (key)->getDynamicObject();
}

juce::DynamicObject* SettingsTree::getOrAddObject (const juce::var& root, const juce::Identifier& group, const juce::Identifier& child)
{
    auto* groupObject = getOrAddObject (root, group);
    if (groupObject == nullptr)
        return nullptr;

    return getOrAddObject (juce::var (groupObject), child);
}

juce::var SettingsTree::makeObject()
{
    return juce::var (new juce::DynamicObject());
}
