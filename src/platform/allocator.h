#pragma once

namespace orvanel {

// Takes every large allocation (decoded and scaled pictures, the window's back buffer) straight
// from the system and gives it back when freed. With glibc's default the first large free (a
// decoded photo) raises the size from which it does so, and the pictures after it then live in
// the heap, where they stay as unusable holes once freed. Call first thing in main().
void keepLargeBuffersOutOfTheHeap();

// Gives the system back the whole pages that freed memory left inside the heaps, after a burst
// of short-lived allocations (the speech engine parses its thousands of voices at start).
void releaseFreedMemory();

} // namespace orvanel
