#pragma once

namespace songtao {

// The windows' font: 12-pixel text, as the forms are laid out for, falling
// back to fonts that hold the rare characters (CJK Extension B and beyond)
// that the library stores but the everyday CJK font lacks.
void applyApplicationFont();

} // namespace songtao
