// What the processor the program runs on can do, for choosing vector code at run time.
#pragma once

// Whether the processor (and the system) can run AVX2 instructions. Safe to call from a static
// initialiser; false on processors of other families.
bool cpu_has_avx2();
