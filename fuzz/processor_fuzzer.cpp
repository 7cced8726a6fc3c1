// The 8086 routine runner on arbitrary code. The input is one byte choosing the way in, the four
// register words, then the code: either run as it is by CallFarRoutine, or loaded into
// CodeBuffer (its first 54 bytes) and run by CallMouseDriver, which points byte 26 at the mouse
// driver's interrupt first. Either the routine returns to its caller or the program ends with
// "Illegal function call"; never anything else. The build checks every index into the routine's
// segment (_GLIBCXX_ASSERTIONS), so a read or write outside it stops the run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_support.h"
#include "input/mouse.h"
#include "platform/processor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const bool through_code_buffer = input.Byte() & 1;
  std::int16_t ax = input.Int16(), bx = input.Int16(), cx = input.Int16(), dx = input.Int16();
  const std::string code = input.Rest();
  fuzz::PowerOn();

  int status = -1;
  if (through_code_buffer) {
    std::copy_n(code.begin(), std::min(code.size(), CodeBuffer.size()), CodeBuffer.begin());
    status = fuzz::EndStatus([&] { CallMouseDriver(ax, bx, cx, dx); });
  } else {
    platform::MouseRegisters words{static_cast<std::uint16_t>(ax), static_cast<std::uint16_t>(bx),
                                   static_cast<std::uint16_t>(cx), static_cast<std::uint16_t>(dx)};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(code.data());
    status = fuzz::EndStatus([&] {
      platform::TheMachine().CallFarRoutine(std::span<const std::uint8_t>(bytes, code.size()), words);
    });
  }
  if (status != -1) fuzz::RequireReport(status, {"Illegal function call"});
  return 0;
}
