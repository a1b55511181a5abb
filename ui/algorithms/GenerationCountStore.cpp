/*
 * Reads and writes the results count in the shared settings tree, holding the settings lock for
 * each access.
 */
#include "ui/algorithms/GenerationCountStore.h"

#include "settings/SettingsManager.h"
#include "ui/widgets/GenerationCountSelector.h"

void GenerationCountStore::store (int count)
{
    auto* settings = SettingsManager::getInstance();
    {
        // The inner scope releases this lock before save() is called below.
        const juce::ScopedLock lock (settings->getLock());
        if (auto* root = settings->getConfigData().getDynamicObject())
        {
            // Only a missing group is created, so the other keys of an existing "ui" object are
            // kept.
            if (! root->hasProperty ("ui"))
                root->setProperty ("ui", juce::var (new juce::DynamicObject()));

            if (auto* ui = root->getProperty ("ui").getDynamicObject())
                ui->setProperty ("generationCount", count);
        }
    }
    settings->save();
}

int GenerationCountStore::restore()
{
    auto* settings = SettingsManager::getInstance();
    int count = 1;
    {
        const juce::ScopedLock lock (settings->getLock());
        const auto ui = settings->getConfigData().getProperty ("ui", {});
        if (auto* object = ui.getDynamicObject(); object != nullptr && object->hasProperty ("generationCount"))
            count = (int) object->getProperty ("generationCount");
    }
    // The limit is applied on reading because store() writes the count unchecked; a stored 0 comes
    // back as 1.
    return juce::jlimit (1, GenerationCountSelector::maxCount, count);
}
