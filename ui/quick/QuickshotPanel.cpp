#include "ui/quick/QuickshotPanel.h"

QuickshotPanel::QuickshotPanel (OrvantisAudioProcessor&) : GenerateTabPlaceholder ("Easy: this tab arrives in a later version") {}

QuickshotPanel::~QuickshotPanel() = default;
