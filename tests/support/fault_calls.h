// Every kind of call the fault shim (tests/fault_shim/) can make fail, each with the error a
// failing or full disk gives it: the table the fault injection tests go through, one run for each
// call of each kind.
#pragma once

#include <cerrno>

struct FaultCall {
  const char* call;  // DESK16_FAULT_CALL
  int error;         // DESK16_FAULT_ERRNO
};

inline constexpr FaultCall kFaultCalls[] = {
    {"open", EMFILE},   {"read", EIO},     {"pread", EIO},  {"write", ENOSPC},
    {"pwrite", ENOSPC}, {"pwrite", EFBIG}, {"fsync", EIO},  {"ftruncate", EIO},
    {"fchmod", EPERM},  {"rename", EXDEV}, {"link", EIO},   {"close", EIO},
};
