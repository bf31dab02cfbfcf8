// Plays a key script into the emulated PC on the virtual clock, as a person
// would type it: a token is delivered when the program next waits for input
// with an empty keyboard buffer, or, after a Wait:, at its moment even while
// the program is busy. When the script is used up and the program waits,
// the run is stopped with Script_Used_Up.
#pragma once

#include <cstdint>
#include <vector>

#include "frontends/shared/host_loop.h"  // Mickeys_Per_Cell
#include "frontends/shared/key_script.h"
#include "platform/host.h"

namespace frontends {

constexpr int Script_Used_Up = 124;
// A click's release follows its press by this much.
constexpr uint64_t Click_Us = 50'000;

// Called at each Snap, at the moment it is due.
using Snap_Writer = void (*)();

// Starts `items` from the current emulated time.
void Player_Start(std::vector<Script_Item> items, Snap_Writer snap);
// The host that plays the started script; attach it with platform::Attach_Host.
platform::Host& Player_Host();
// Every token has been delivered and no click is still held.
bool Player_Done();

}  // namespace frontends
