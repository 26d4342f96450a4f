#ifndef NAMECOPY_H
#define NAMECOPY_H

// Owned copy of a zero-terminated name (new[]); null stays null. An
// allocation failure ends the process through MemoryAllocationError().
char* CopyName(const char* TheName);

#endif
