#include "scan/byte_classifiers.h"

namespace darvelo {

#if defined(__x86_64__)
bool hasAvx2() {
  static const bool present =
      (__builtin_cpu_init(), __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi"));
  return present;
}

// The processors whose bit gather (pext) is microcoded and slow.
bool gathersBitsFast() {
  static const bool fast =
      (__builtin_cpu_init(), __builtin_cpu_supports("bmi2") && !__builtin_cpu_is("znver1") &&
                                 !__builtin_cpu_is("znver2") && !__builtin_cpu_is("amdfam15h"));
  return fast;
}
#endif

}  // namespace darvelo
