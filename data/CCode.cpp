#include "data/CCode.h"

#include <cstring>

namespace {

// Key material, one entry per byte position of a block (low byte used).
constexpr std::uint32_t kXorKey[CCode::kBlockSize] = {
    0x4d, 0x1e, 0x9a, 0x72, 0xc3, 0x08, 0xb6, 0x5f,
    0xe1, 0x27, 0x90, 0x3b, 0x6a, 0xd4, 0x15, 0x8c};
// A position whose entry is 1 has its two nibbles exchanged.
constexpr std::uint32_t kSwapMask[CCode::kBlockSize] = {
    1, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1};
// Per 32-bit word: positive rotates left, negative right.
constexpr std::int8_t kRotation[4] = {5, -11, 3, -7};

std::uint32_t RotateLeft(std::uint32_t v, int count) {
  count &= 31;
  return count == 0 ? v : (v << count) | (v >> (32 - count));
}

// Cuts the decoded byte stream into lines at CR LF and stores them row by row.
class LineCutter {
public:
  LineCutter(char* table, int rowSize, int rowCount, bool stopOnLong, bool headerOnly)
      : m_table(table), m_rowSize(rowSize), m_rowCount(rowCount),
        m_stopOnLong(stopOnLong), m_headerOnly(headerOnly) {}

  bool Done() const { return m_done; }
  bool Cut() const { return m_cut; }

  // One decoded block: its bytes up to the first NUL are text, the rest NUL.
  void Feed(const std::uint8_t* block) {
    m_any = true;
    const char* text = reinterpret_cast<const char*>(block);
    const std::size_t n = strnlen(text, CCode::kBlockSize);
    std::size_t i = 0;
    while (i < n && !m_done) {
      if (m_pendingCr) {
        m_pendingCr = false;
        if (text[i] == '\n') {
          EndLine();
          ++i;
        } else {
          Append("\r", 1);
        }
        continue;
      }
      const void* cr = std::memchr(text + i, '\r', n - i);
      const std::size_t end = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text) : n;
      Append(text + i, end - i);
      i = end;
      if (cr) {
        m_pendingCr = true;
        ++i;
      }
    }
    if (n < CCode::kBlockSize && !m_done) Nul();
  }

  // Terminates the current line, clears the row after it; returns rows filled.
  int Finish() {
    if (!m_any || m_row >= m_rowCount) return m_any ? m_rowCount : 0;
    if (m_pendingCr && !m_done) Append("\r", 1);
    Row()[m_len] = '\0';
    int filled = m_row + 1;
    if (filled < m_rowCount) m_table[static_cast<std::size_t>(filled) * m_rowSize] = '\0';
    return filled;
  }

private:
  char* Row() { return m_table + static_cast<std::size_t>(m_row) * m_rowSize; }

  void Nul() {
    if (m_pendingCr) {
      m_pendingCr = false;
      Append("\r", 1);
    }
    m_ended = true;
  }

  // Adds text to the current line; what does not fit its row is dropped,
  // or ends the reading when long lines stop it.
  void Append(const char* text, std::size_t length) {
    if (m_ended || length == 0) return;
    const std::size_t room = static_cast<std::size_t>(m_rowSize - 1 - m_len);
    const std::size_t take = length < room ? length : room;
    std::memcpy(Row() + m_len, text, take);
    m_len += static_cast<int>(take);
    if (take < length && m_stopOnLong) m_done = m_cut = true;
  }

  void EndLine() {
    Row()[m_len] = '\0';
    ++m_row;
    m_len = 0;
    m_ended = false;
    if (m_headerOnly || m_row >= m_rowCount) m_done = true;
  }

  char* m_table;
  int m_rowSize;
  int m_rowCount;
  bool m_stopOnLong;
  bool m_headerOnly;
  int m_row = 0;
  int m_len = 0;
  bool m_ended = false;
  bool m_pendingCr = false;
  bool m_done = false;
  bool m_any = false;
  bool m_cut = false;  // reading stopped at an over-long line
};

// Reads whole blocks until the file ends; a short read ends like the end,
// and a partial block at the end is ignored.
int DecodeInto(std::FILE* file, LineCutter& cutter) {
  std::uint8_t buffer[256 * CCode::kBlockSize];
  while (!cutter.Done()) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    for (std::size_t at = 0; at + CCode::kBlockSize <= got && !cutter.Done(); at += CCode::kBlockSize) {
      CCode::DecodeBlock(buffer + at);
      cutter.Feed(buffer + at);
    }
    if (got < sizeof buffer) break;
  }
  return cutter.Finish();
}

}  // namespace

void CCode::SwapNibbles(std::uint8_t* block) {
  for (int i = 0; i < kBlockSize; ++i)
    if (kSwapMask[i] == 1)
      block[i] = static_cast<std::uint8_t>((block[i] << 4) | (block[i] >> 4));
}

void CCode::XorKey(std::uint8_t* block) {
  for (int i = 0; i < kBlockSize; ++i)
    block[i] = static_cast<std::uint8_t>(block[i] ^ (kXorKey[i] & 0xFF));
}

void CCode::RotateWords(std::uint8_t* block, bool encode) {
  for (int k = 0; k < 4; ++k) {
    std::uint8_t* w = block + 4 * k;
    std::uint32_t v = (std::uint32_t{w[0]} << 24) | (std::uint32_t{w[1]} << 16) |
                      (std::uint32_t{w[2]} << 8) | w[3];
    const int amount = encode ? kRotation[k] : -kRotation[k];
    v = RotateLeft(v, amount >= 0 ? amount : 32 - ((-amount) & 31));
    w[0] = static_cast<std::uint8_t>(v >> 24);
    w[1] = static_cast<std::uint8_t>(v >> 16);
    w[2] = static_cast<std::uint8_t>(v >> 8);
    w[3] = static_cast<std::uint8_t>(v);
  }
}

namespace {

// The same transform on whole words, most significant byte first.
struct WordKeys {
  std::uint32_t xorKey[4];
  std::uint32_t swapMask[4];  // 0xFF at the positions whose nibbles are exchanged
};

constexpr WordKeys MakeWordKeys() {
  WordKeys keys{};
  for (int i = 0; i < CCode::kBlockSize; ++i) {
    const int shift = 8 * (3 - i % 4);
    keys.xorKey[i / 4] |= (kXorKey[i] & 0xFF) << shift;
    if (kSwapMask[i] == 1) keys.swapMask[i / 4] |= std::uint32_t{0xFF} << shift;
  }
  return keys;
}

constexpr WordKeys kWordKeys = MakeWordKeys();

std::uint32_t SwapMasked(std::uint32_t v, std::uint32_t mask) {
  const std::uint32_t swapped = ((v << 4) & 0xF0F0F0F0u) | ((v >> 4) & 0x0F0F0F0Fu);
  return (swapped & mask) | (v & ~mask);
}

std::uint32_t Load(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void Store(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

int LeftCount(int amount) { return amount >= 0 ? amount & 31 : (32 - ((-amount) & 31)) & 31; }

}  // namespace

void CCode::EncodeBlock(std::uint8_t* block) {
  for (int k = 0; k < 4; ++k) {
    std::uint32_t v = SwapMasked(Load(block + 4 * k), kWordKeys.swapMask[k]) ^ kWordKeys.xorKey[k];
    Store(block + 4 * k, RotateLeft(v, LeftCount(kRotation[k])));
  }
}

void CCode::DecodeBlock(std::uint8_t* block) {
  for (int k = 0; k < 4; ++k) {
    const std::uint32_t v = RotateLeft(Load(block + 4 * k), LeftCount(-kRotation[k])) ^ kWordKeys.xorKey[k];
    Store(block + 4 * k, SwapMasked(v, kWordKeys.swapMask[k]));
  }
}

bool CCode::EncodeWrite(std::FILE* file, const char* text, int length) {
  if (length <= 0) return true;
  const int blocks = (length - 1) / kBlockSize + 1;
  bool ok = true;
  for (int j = 0; j < blocks; ++j) {
    std::uint8_t block[kBlockSize] = {};
    const int start = j * kBlockSize;
    for (int i = 0; i < kBlockSize && start + i < length && text[start + i] != '\0'; ++i)
      block[i] = static_cast<std::uint8_t>(text[start + i]);
    EncodeBlock(block);
    if (std::fwrite(block, 1, kBlockSize, file) != static_cast<std::size_t>(kBlockSize)) ok = false;
  }
  return ok;
}

int CCode::DecodeReadBkpLines(std::FILE* file, BkpRow* rows, int rowCount) {
  if (file == nullptr || rows == nullptr || rowCount <= 0) return 0;
  LineCutter cutter(rows[0], kBkpRowSize, rowCount, false, false);
  return DecodeInto(file, cutter);
}

int CCode::DecodeReadLines(std::FILE* file, LineRow* rows, int rowCount, bool headerOnly, bool* cut) {
  if (cut) *cut = false;
  if (file == nullptr || rows == nullptr || rowCount <= 0) return 0;
  LineCutter cutter(rows[0], kLineRowSize, headerOnly ? 1 : rowCount, true, headerOnly);
  const int filled = DecodeInto(file, cutter);
  if (cut) *cut = cutter.Cut();
  return filled;
}
