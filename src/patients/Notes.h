#pragma once

namespace orvex {

// The most characters a patient's note holds.
constexpr int kNoteLength = 50;

}  // namespace orvex
