// The program's table of module resets by lifetime (base/life.h), registered
// once at start-up.
#pragma once
#include <cstdint>

#include "base/life.h"

// Registers every entry of the table (app_Lifetimes in lifetimes.cpp); 0,
// or -1 when the registry refused one. With KRX_STATECHECK=1 in the
// environment it also has every span's end compare the span's records with
// clean ones, and write the outcome to the simulation log (docs/testing.md).
int32_t app_LifetimesRegister(void);
