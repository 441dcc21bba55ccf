#pragma once

namespace orvanel {

// Takes every large allocation (decoded and scaled pictures, the window's back buffer) straight
// from the system and gives it back when freed. With glibc's default the first large free (a
// decoded photo) raises the size from which it does so, and the pictures after it then live in
// the heap, where they stay as unusable holes once freed. Call first thing in main().
void keepLargeBuffersOutOfTheHeap();

} // namespace orvanel
