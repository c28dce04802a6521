#pragma once
#include <cstdio>

class QWidget;

namespace velmora {

// The environment variable that asks for the first-paint report.
inline constexpr const char* kFirstPaintVariable = "VELMORA_FIRST_PAINT";

// A hook for measuring the start-up from outside (bench/startup.sh): when
// VELMORA_FIRST_PAINT is set, once `window` has been painted the first time the
// program writes "first-paint <microseconds since the epoch>" on `out` and closes the
// window. Without the variable nothing happens. Returns whether the hook is armed.
bool reportFirstPaintWhenAsked(QWidget* window, std::FILE* out = stderr);

}  // namespace velmora
