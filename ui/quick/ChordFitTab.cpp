#include "ui/quick/ChordFitTab.h"

ChordFitTab::ChordFitTab (OrvantisAudioProcessor&) : GenerateTabPlaceholder ("ChordFit: this tab arrives in a later version") {}

ChordFitTab::~ChordFitTab() = default;
