#pragma once

namespace songtao {

// Rings the system bell `times` times, `gapMs` apart, without blocking: the
// counter pages tell one outcome from another by the count alone. A machine
// without a sound device stays silent and the pages' colours remain.
void ringBells(int times, int gapMs = 150);

} // namespace songtao
