#pragma once
// The pause at start-up that gives the capture service time to set up its
// block. ZARNEL_STARTUP_WAIT_MS overrides its length (tests and demos use a
// short one).
namespace zarnel {

inline constexpr int kStartupWaitMs = 5000;

// The pause in milliseconds: ZARNEL_STARTUP_WAIT_MS when it holds a whole
// number from 0 to 600000, otherwise 5000.
int startupWaitMs();

// Waits ms milliseconds while the event loop keeps running.
void waitProcessingEvents(int ms);

} // namespace zarnel
