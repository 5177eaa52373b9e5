#pragma once

namespace TestHelpers {

// How long one awaited step of the running application may take (its start or its end, a
// page or an item to show, an answer to come) before a test calls it hung. CI runs the
// whole suite at once on two busy cores, where a step of a few seconds alone can take a
// minute; a hang still fails, at the step that hangs. The end-to-end support's waits
// derive from it.
inline constexpr int StepTimeoutMs = 120000;

} // namespace TestHelpers
