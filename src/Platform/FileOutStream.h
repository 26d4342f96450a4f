#ifndef GPUSIM_PLATFORM_FILEOUTSTREAM_H
#define GPUSIM_PLATFORM_FILEOUTSTREAM_H

#include <ios>
#include <memory>
#include <ostream>
#include <streambuf>

// An output file stream like std::ofstream (writes, seeks, fail(), close()),
// which can also be made on a descriptor the program already holds: a file
// it has just created is then written through that descriptor and never
// opened a second time by name.
class FileOutStream : public std::ostream {
 public:
  // Opens the file by name, as std::ofstream does; failbit when it cannot.
  FileOutStream(const char* name, std::ios::openmode mode);
  // Takes over fd, open for writing; the stream closes it.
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
