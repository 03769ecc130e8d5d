// How the C library's allocator treats the viewer's large blocks: resource bytes, decoded
// images and surfaces of one to two MiB each.
#pragma once

// Keeps freed blocks of those sizes in the heap for the next allocation, instead of mapping
// each one afresh and returning it to the system when freed; and puts the part of the heap
// that start-up fills with its surfaces on huge pages where the system offers them. On a
// virtual machine the first touch of a fresh 4 KiB page (a fault and the kernel's zeroing)
// costs about 13 us, so a surface of 800 x 450 costs 4.5 ms before a byte is written: more
// than decoding its picture. Call once, first thing in main; it changes speed and memory
// use, nothing else.
void allocator_reuse_freed_blocks();
