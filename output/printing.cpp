#include "output/printing.h"

// FIXME: printing arrives with the printer device contexts of the layer;
// until then these do nothing.
void PrintFiles(const char*, int) {}

void PrintFormFeed() {}
