#pragma once

#include "airwindows/Effect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace brevmoor::airwindows::detail
{

/** Makes a new instance from its 64-bit seed. */
using Factory = std::function<std::unique_ptr<Effect> (std::uint64_t seed)>;

/** Stores factory under name, replacing one already stored there. Thread-safe; always true. */
bool registerEffect (const char* name, Factory factory);

/** Registers the six ported effects. Runs once per process, on the first create(). */
void registerAll();

/** 64-bit FNV-1a of product, a zero byte, role, a zero byte and name (no trailing zero). */
std::uint64_t seedFor (const SeedKey& key, const std::string& name) noexcept;

void register_Pockey2();
void register_DeRez3();
void register_Flutter2();
void register_DarkNoise();
void register_TapeDust();
void register_ElectroHat();

} // namespace brevmoor::airwindows::detail
