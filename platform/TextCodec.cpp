#include "platform/TextCodec.h"

#include <iconv.h>

#include <cerrno>

namespace {

// One iconv conversion descriptor, closed with its owner.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (Valid()) iconv_close(m_cd);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return m_cd; }

 private:
  iconv_t m_cd;
};

// Length of the piece to drop at `src` when it cannot be converted: one byte,
// or for UTF-8 input the byte and the continuation bytes that follow it.
size_t SkipLength(const char* src, size_t left, bool utf8Source) {
  size_t n = 1;
  while (utf8Source && n < left && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Converts `in`; every piece that cannot be converted is replaced by
// `replacement` and skipped, so the text after it is kept.
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, bool utf8Source) {
  IconvHandle cd(to, from);
  if (!cd.Valid()) return std::string(in);
  std::string out;
  char buffer[256];
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof(buffer);
    const size_t done = iconv(cd.Get(), &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ or EINVAL (a sequence cut off at the end): drop the piece.
    out.append(replacement);
    const size_t skip = SkipLength(src, srcLeft, utf8Source);
    src += skip;
    srcLeft -= skip;
    iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
  }
  char* dst = buffer;
  size_t dstLeft = sizeof(buffer);
  iconv(cd.Get(), nullptr, nullptr, &dst, &dstLeft);
  out.append(buffer, static_cast<size_t>(dst - buffer));
  return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", false);
}

std::string Utf8ToCp932(std::string_view utf8) {
  return Convert("CP932", "UTF-8", utf8, "?", true);
}
