// libFuzzer's entry points. OSPREY_EXERCISE names the function of fuzz/exercise.h that the target runs.
#include <algorithm>
#include <cstdint>

#include "fuzz/exercise.h"
#include "fuzz/garble.h"

extern "C" std::size_t LLVMFuzzerMutate(char* data, std::size_t size, std::size_t maxSize);

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size) {
  osprey::OSPREY_EXERCISE({data, size});
  return 0;
}

// libFuzzer's own changes are to bytes, and seldom leave a number a number.
extern "C" std::size_t LLVMFuzzerCustomMutator(char* data, std::size_t size, std::size_t maxSize, unsigned seed) {
  std::minstd_rand random{seed};
  if (random() % 3 == 0) return LLVMFuzzerMutate(data, size, maxSize);
  return osprey::Garble({data, size}, random).copy(data, maxSize);
}
