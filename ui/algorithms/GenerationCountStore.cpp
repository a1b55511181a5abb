#include "ui/algorithms/GenerationCountStore.h"

void GenerationCountStore::store (int) {}
int GenerationCountStore::restore() { return 1; }
