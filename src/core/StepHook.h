#pragma once

namespace orvex {

// The steps of file work that must hold whatever moment the process dies at (restores, backups)
// are named; tests end a child process at one of them and look at what it left behind. Header only,
// so OrvexRecovery uses it without linking any library of Orvex.
inline void (*g_stepHook)(const char* step) = nullptr;

inline void PassStep(const char* step) {
    if (g_stepHook) g_stepHook(step);
}

}  // namespace orvex
