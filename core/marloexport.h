#pragma once

// Marks the add-on's exported C functions; everything else in libmarlo.so stays hidden.
#define MARLO_EXPORT extern "C" __attribute__((visibility("default")))
