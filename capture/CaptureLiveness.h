#pragma once
// How plix tells a running capture service from a block left behind.
//
// POSIX names outlive their processes, so the existence of the block says
// nothing. A capture service keeps an exclusive flock on the block's file
// descriptor for as long as it runs; the kernel drops that lock when the
// process ends, however it ends. The block is "held by a service" exactly
// when a shared, non-blocking flock on it is refused.
namespace zarnel {

bool heldByService(int blockFd);

// Whether fd and the file at path are the same file (same device and inode).
bool sameFile(int fd, const char* path);

} // namespace zarnel
