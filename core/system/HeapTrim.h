#pragma once

// Linux has no working-set call; handing the heap's free pages back to the
// system is the nearest thing. It is only worth its system calls once a
// megabyte or more lies free: below that, nothing is done. True when the heap
// was trimmed.
bool trimHeap();
