#ifndef GPUSIM_PLATFORM_FILEOUTSTREAM_H
#define GPUSIM_PLATFORM_FILEOUTSTREAM_H

#include <ios>
#include <memory>
#include <ostream>
#include <streambuf>

// An output file stream like std::ofstream (writes, seeks, fail(), close()),
// made on a descriptor the program already holds: a file it has just opened
// or created is written through that descriptor and never opened a second
// time by name. Needs libstdc++: the buffer is its __gnu_cxx::stdio_filebuf
// extension, a std::filebuf made on a descriptor.
class FileOutStream : public std::ostream {
 public:
  // Takes over fd, open for writing; the stream closes it. A negative fd
  // gives a stream in failure.
  FileOutStream(int fd, std::ios::openmode mode);
  ~FileOutStream() override;
  FileOutStream(const FileOutStream&) = delete;
  FileOutStream& operator=(const FileOutStream&) = delete;

  bool is_open() const;
  // Writes what is buffered and closes the file; failbit when either fails.
  void close();

 private:
  std::unique_ptr<std::filebuf> _buf;
};

#endif
