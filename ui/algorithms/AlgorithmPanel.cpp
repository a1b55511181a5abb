#include "ui/algorithms/AlgorithmPanel.h"

#include "settings/OVLogger.h"

AlgorithmPanel::AlgorithmPanel (OrvantisAudioProcessor& p)
    : GenerateTabPlaceholder ("Pro: the algorithm cards arrive in a later version"), processor (p)
{
    juce::ignoreUnused (processor);
}

AlgorithmPanel::~AlgorithmPanel() = default;

void AlgorithmPanel::regenerateWithAlgorithm (const juce::String& algorithmId, const juce::String& generationId)
{
    OVLogger::getInstance()->logInfo ("AlgorithmPanel: regenerating with " + algorithmId + " is not available in this version yet ("
                                      + generationId.substring (0, 8) + ")");
}
