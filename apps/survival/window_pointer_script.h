#pragma once
// The window's scripted pointer, for tests and demos: moves, presses and releases at interface
// coordinates, and keys, as a person would, once the local player is in the world.
//
//   --pointer "key Tab; move @InventorySlot#1; down; move @HotbarSlot#5; up; hold LeftShift;
//              move 640 150; by -40 60; wait 1; tooltip; windows; release LeftShift"
//
// A target is "X Y" in screen pixels, "@KIND#INDEX" (the centre of that slot element),
// "@WINDOW" (the centre of that window's title bar) or "@NAME" (the centre of that element, a
// button); `by DX DY` moves relative to the pointer. Moves take a few frames so that drags
// begin. `approach furnace` (or `box`) walks up to the nearest one and faces it. `tooltip`
// logs the shown tooltips, `windows` the item windows' places, `state` the bag, hotbar,
// equipment and item drops (also logged at the end); what the station windows show is logged
// whenever it changes, and again after `stations`; `key F12` takes a screenshot into the data
// folder.

#include <string>

#include "apps/survival/client/client_options.h"

namespace survival {

/// Runs `script` (steps separated by ';'); an unknown step is logged and skipped.
void ScriptPointer(ClientOptions& window, const std::string& script);

}  // namespace survival
