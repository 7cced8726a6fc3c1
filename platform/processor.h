// The processor of the stand-in PC: enough of the 8086 to run a small far-called routine held in
// the program's data segment, with every memory access checked against the segment.
#pragma once

#include <cstdint>
#include <span>

#include "platform/mouse_driver.h"

namespace platform {

// Runs `code` from offset 0 as a far procedure that receives the data-segment offsets of four
// words (pushed in the order ax, bx, cx, dx) and returns with RETF. Software interrupt 0x33 goes
// to `driver`, the one device the routine reaches. The four words are read before and written back after the run.
// Any instruction or interrupt the routine may not use, or any access outside the segment,
// ends the program through the error report ("Illegal function call" with the reason).
void CallFarRoutine(std::span<const std::uint8_t> code, MouseRegisters& words,
                    MouseDriver& driver);

}  // namespace platform
