// Turns between saves moving their file into place and the console-event handler removing
// covered files, which on Windows runs beside the save's threads.
#pragma once

namespace brenvik::win32 {

// While this object lives, the thread moves a covered temporary into place; saves may do so at
// once. The console-event handler removes covered files only while no such object lives, and
// no save begins a move meanwhile. Without it, the handler's removal (which opens the file by
// name, then marks it for deletion) could open a temporary just before the move renames it and
// delete the placed file.
class PlacingTurn {
public:
  PlacingTurn();
  ~PlacingTurn();
  PlacingTurn(const PlacingTurn &) = delete;
  PlacingTurn &operator=(const PlacingTurn &) = delete;
};

} // namespace brenvik::win32
