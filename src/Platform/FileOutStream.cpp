/*
 * Wraps a descriptor the caller already holds in a libstdc++ stdio_filebuf that the stream owns;
 * failures set failbit instead of throwing.
 */
#include "Platform/FileOutStream.h"

#include <ext/stdio_filebuf.h>
#include <unistd.h>

#include <fstream>

FileOutStream::FileOutStream(int fd, std::ios::openmode mode) : std::ostream(nullptr) {
  // A negative descriptor still gets an unopened buffer, so is_open and close always have one to
  // use.
  if (fd < 0) {
    _buf.reset(new std::filebuf);
    rdbuf(_buf.get());
    setstate(std::ios::failbit);
    return;
  }
  _buf.reset(new __gnu_cxx::stdio_filebuf<char>(fd, mode | std::ios::out));
  rdbuf(_buf.get());
  if (!_buf->is_open()) {
    // Not taken over: closed here, as the stream promised.
    ::close(fd);
    setstate(std::ios::failbit);
  }
}

FileOutStream::~FileOutStream() = default;

bool FileOutStream::is_open() const { return _buf->is_open(); }

void FileOutStream::close() {
  if (_buf->close() == nullptr) setstate(std::ios::failbit);
}
