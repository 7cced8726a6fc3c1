#include "platform/processor.h"

#include <array>
#include <cstdio>
#include <string>

#include "platform/bytes.h"
#include "platform/machine.h"

namespace platform {
namespace {

// The routine's data segment: the code from offset 0, the four register words at kWordsOffset,
// and the stack growing down from the top.
constexpr int kSegmentSize = 512;
constexpr int kWordsOffset = 0x100;
constexpr std::uint16_t kStackTop = kSegmentSize;
// The far return address that the call pushes; popping it ends the run.
constexpr std::uint16_t kReturnSegment = 0xF000;
constexpr std::uint16_t kReturnOffset = 0xFFF0;
// No routine of this kind runs longer; a run that does has gone astray.
constexpr int kStepLimit = 1000;

// 8086 register numbers, as the ModRM byte and the one-byte PUSH/POP opcodes encode them.
enum Reg { kAx, kCx, kDx, kBx, kSp, kBp, kSi, kDi };

std::string Hex(unsigned value, int digits = 2) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*x", digits, value);
  return text;
}

class Processor {
 public:
  Processor(std::span<const std::uint8_t> code, MouseDriver& driver);

  // Runs from offset 0 until the routine returns to the caller.
  void Run();

  std::uint16_t Read(int offset) { return ReadWord(offset, "data"); }
  void Write(int offset, std::uint16_t value) { WriteWord(offset, value, "data"); }
  void Push(std::uint16_t value);

 private:
  // Plain functions rather than pointers to members, which cost a test and an adjustment at
  // each call.
  using Handler = void (*)(Processor& cpu, std::uint8_t opcode);
  static const std::array<Handler, 256>& Handlers();

  [[noreturn]] void Stop(const std::string& reason) const;
  // The routine runs at every mouse call, and every step of it is checked: the reason for a
  // stop is put together here, out of the way of the checks, only when one fails.
  template <typename Reason>
  [[noreturn, gnu::cold, gnu::noinline]] void StopFor(const Reason& reason) const {
    Stop(reason());
  }
  void CheckRange(int offset, int size, const char* what) const {
    if (offset < 0 || offset + size > kSegmentSize) [[unlikely]] OutOfRange(offset, what);
  }
  [[noreturn, gnu::cold, gnu::noinline]] void OutOfRange(int offset, const char* what) const;
  std::uint8_t FetchByte();
  std::uint16_t ReadWord(int offset, const char* what) const;
  void WriteWord(int offset, std::uint16_t value, const char* what);
  std::uint16_t Pop();
  // The register named by a ModRM byte's reg field, and the operand named by its mod and rm
  // fields: a register, or the data-segment offset of a memory word.
  struct Operand {
    bool is_register;
    int index;
  };
  Operand DecodeModRm(std::uint8_t modrm);
  std::uint16_t Get(Operand operand) const;
  void Set(Operand operand, std::uint16_t value);

  void Unsupported(std::uint8_t opcode);
  void PushReg(std::uint8_t opcode);
  void PopReg(std::uint8_t opcode);
  void MovRegFromRm(std::uint8_t opcode);
  void MovRmFromReg(std::uint8_t opcode);
  void Interrupt(std::uint8_t opcode);
  void FarReturnImm(std::uint8_t opcode);

  MouseDriver& driver_;
  std::array<std::uint8_t, kSegmentSize> memory_;  // all 0 but the code (the constructor)
  std::array<std::uint16_t, 8> regs_{};
  std::uint16_t ip_ = 0;
  std::uint16_t instruction_start_ = 0;
  bool returned_ = false;
};

Processor::Processor(std::span<const std::uint8_t> code, MouseDriver& driver) : driver_(driver) {
  if (code.size() > kWordsOffset) {
    StopFor([=, this] {
      return "routine of " + std::to_string(code.size()) + " bytes does not fit below its data";
    });
  }
  SetBytes(memory_.data(), 0, memory_.size());  // once a mouse call: no string instruction
  std::copy(code.begin(), code.end(), memory_.begin());
  regs_[kSp] = kStackTop;
}

const std::array<Processor::Handler, 256>& Processor::Handlers() {
  static const std::array<Handler, 256> table = [] {
    std::array<Handler, 256> t;
    t.fill([](Processor& cpu, std::uint8_t opcode) { cpu.Unsupported(opcode); });
    for (std::uint8_t op : {0x55, 0x56, 0x57})
      t[op] = [](Processor& cpu, std::uint8_t opcode) { cpu.PushReg(opcode); };
    for (std::uint8_t op : {0x5D, 0x5E, 0x5F})
      t[op] = [](Processor& cpu, std::uint8_t opcode) { cpu.PopReg(opcode); };
    t[0x8B] = [](Processor& cpu, std::uint8_t opcode) { cpu.MovRegFromRm(opcode); };
    t[0x89] = [](Processor& cpu, std::uint8_t opcode) { cpu.MovRmFromReg(opcode); };
    t[0xCD] = [](Processor& cpu, std::uint8_t opcode) { cpu.Interrupt(opcode); };
    t[0xCA] = [](Processor& cpu, std::uint8_t opcode) { cpu.FarReturnImm(opcode); };
    return t;
  }();
  return table;
}

void Processor::Run() {
  for (int step = 0; step < kStepLimit; ++step) {
    instruction_start_ = ip_;
    const std::uint8_t opcode = FetchByte();
    Handlers()[opcode](*this, opcode);
    if (returned_) return;
  }
  Stop("routine did not return within " + std::to_string(kStepLimit) + " instructions");
}

void Processor::Stop(const std::string& reason) const { Fail("Illegal function call", reason); }

void Processor::OutOfRange(int offset, const char* what) const {
  Stop(std::string(what) + " access at " + std::to_string(offset) + " outside the " +
       std::to_string(kSegmentSize) + "-byte segment (instruction at offset " +
       std::to_string(instruction_start_) + ")");
}

std::uint8_t Processor::FetchByte() {
  CheckRange(ip_, 1, "code");
  return memory_[ip_++];
}

std::uint16_t Processor::ReadWord(int offset, const char* what) const {
  CheckRange(offset, 2, what);
  return static_cast<std::uint16_t>(memory_[offset] | memory_[offset + 1] << 8);
}

void Processor::WriteWord(int offset, std::uint16_t value, const char* what) {
  CheckRange(offset, 2, what);
  memory_[offset] = static_cast<std::uint8_t>(value);
  memory_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Processor::Push(std::uint16_t value) {
  regs_[kSp] -= 2;
  WriteWord(regs_[kSp], value, "stack");
}

std::uint16_t Processor::Pop() {
  const std::uint16_t value = ReadWord(regs_[kSp], "stack");
  regs_[kSp] += 2;
  return value;
}

// Only the forms the caller routine uses: register to register, [SI], and [BP+disp8].
Processor::Operand Processor::DecodeModRm(std::uint8_t modrm) {
  const int mod = modrm >> 6, rm = modrm & 7;
  if (mod == 3) return {true, rm};
  if (mod == 0 && rm == 4) return {false, regs_[kSi]};
  if (mod == 1 && rm == 6) {
    const auto displacement = static_cast<std::int8_t>(FetchByte());
    return {false, static_cast<std::uint16_t>(regs_[kBp] + displacement)};
  }
  StopFor([=, this] {
    return "unsupported operand form (ModRM " + Hex(modrm) + ") at offset " +
           std::to_string(instruction_start_);
  });
}

std::uint16_t Processor::Get(Operand operand) const {
  return operand.is_register ? regs_[operand.index] : ReadWord(operand.index, "data");
}

void Processor::Set(Operand operand, std::uint16_t value) {
  if (operand.is_register) {
    regs_[operand.index] = value;
  } else {
    WriteWord(operand.index, value, "data");
  }
}

void Processor::Unsupported(std::uint8_t opcode) {
  Stop("unsupported instruction " + Hex(opcode) + " at offset " +
       std::to_string(instruction_start_));
}

void Processor::PushReg(std::uint8_t opcode) { Push(regs_[opcode - 0x50]); }

void Processor::PopReg(std::uint8_t opcode) { regs_[opcode - 0x58] = Pop(); }

void Processor::MovRegFromRm(std::uint8_t) {
  const std::uint8_t modrm = FetchByte();
  const Operand source = DecodeModRm(modrm);
  regs_[(modrm >> 3) & 7] = Get(source);
}

void Processor::MovRmFromReg(std::uint8_t) {
  const std::uint8_t modrm = FetchByte();
  const Operand target = DecodeModRm(modrm);
  Set(target, regs_[(modrm >> 3) & 7]);
}

// Only the mouse driver's interrupt is served; the routine passes AX..DX and takes them back.
void Processor::Interrupt(std::uint8_t) {
  const std::uint8_t number = FetchByte();
  if (number != 0x33) {
    StopFor([=, this] {
      return "unsupported interrupt " + Hex(number) + "h at offset " +
             std::to_string(instruction_start_);
    });
  }
  MouseRegisters regs{regs_[kAx], regs_[kBx], regs_[kCx], regs_[kDx]};
  driver_.Call(regs);
  regs_[kAx] = regs.ax;
  regs_[kBx] = regs.bx;
  regs_[kCx] = regs.cx;
  regs_[kDx] = regs.dx;
}

// The only way back to the caller: the return address must be the one the call pushed, and the
// arguments removed must leave the stack as it was before the call.
void Processor::FarReturnImm(std::uint8_t) {
  const std::uint8_t low = FetchByte();
  const auto release = static_cast<std::uint16_t>(low | FetchByte() << 8);
  const std::uint16_t offset = Pop();
  const std::uint16_t segment = Pop();
  if (segment != kReturnSegment || offset != kReturnOffset) {
    StopFor([=, this] {
      return "far return to " + Hex(segment, 4) + ":" + Hex(offset, 4) + " at offset " +
             std::to_string(instruction_start_) + " is not the caller";
    });
  }
  regs_[kSp] += release;
  if (regs_[kSp] != kStackTop) {
    StopFor([=, this] {
      return "far return at offset " + std::to_string(instruction_start_) + " removes " +
             std::to_string(release) + " bytes of arguments, not the 8 that were passed";
    });
  }
  returned_ = true;
}

}  // namespace

void CallFarRoutine(std::span<const std::uint8_t> code, MouseRegisters& words,
                    MouseDriver& driver) {
  Processor cpu(code, driver);
  const std::array<std::uint16_t*, 4> order{&words.ax, &words.bx, &words.cx, &words.dx};
  for (int i = 0; i < 4; ++i) {
    const int offset = kWordsOffset + 2 * i;
    cpu.Write(offset, *order[i]);
    cpu.Push(static_cast<std::uint16_t>(offset));
  }
  cpu.Push(kReturnSegment);
  cpu.Push(kReturnOffset);
  cpu.Run();
  for (int i = 0; i < 4; ++i) *order[i] = cpu.Read(kWordsOffset + 2 * i);
}

}  // namespace platform
