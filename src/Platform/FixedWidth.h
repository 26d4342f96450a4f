#ifndef GPUSIM_PLATFORM_FIXEDWIDTH_H
#define GPUSIM_PLATFORM_FIXEDWIDTH_H

#include <cstdint>

// The interfaces of this system declare many integers "long" or
// "unsigned long"; they are 32 bits wide everywhere, also on LP64 hosts.
typedef std::int32_t vlong;
typedef std::uint32_t vulong;

#endif
