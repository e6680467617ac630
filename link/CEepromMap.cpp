/*
 * Builds the register map's item tables, the parameter table at compile time from the byte and
 * long register lists, and finds the row where a register's items begin. FindStepArea folds every
 * step onto one step record; RowsFrom gives the rows from a found item on, which DecodeReadData
 * walks to split a reply into values.
 */
#include "link/CEepromMap.h"

#include <algorithm>
#include <array>
#include <functional>

namespace {

struct RegisterRange {
  std::uint32_t first;
  std::uint32_t last;
};

// Registers holding two 1-byte items.
constexpr RegisterRange kByteRegisters[] = {
    {0x000, 0x001}, {0x00C, 0x00D}, {0x020, 0x021}, {0x025, 0x025}, {0x040, 0x040},
    {0x042, 0x043}, {0x048, 0x049}, {0x052, 0x052}, {0x068, 0x068}, {0x078, 0x078},
    {0x080, 0x081}, {0x088, 0x08A}, {0x096, 0x096}, {0x100, 0x15F},
};

// First registers of the 4-byte items.
constexpr std::uint32_t kLongRegisters[] = {
    0x002, 0x004, 0x008, 0x00A, 0x00E, 0x010, 0x012, 0x014, 0x016, 0x018,
    0x01A, 0x034, 0x060, 0x062, 0x064, 0x066, 0x076, 0x082, 0x084, 0x086,
    0x08C, 0x08E, 0x090, 0x094, 0x0A0, 0x0A2, 0x0A4, 0x0A6, 0x0A8, 0x0AA,
    0x0AC, 0x0AE, 0x0B0, 0x0B2, 0x0B4, 0x0B6, 0x0B8, 0x0BA, 0x0BC, 0x0BE,
};

// Must equal the rows the walk yields: fewer leaves default rows and fails the static_assert, more
// overruns the array at compile time.
constexpr std::size_t kParamRows = 461;

constexpr bool IsByteRegister(std::uint32_t reg) {
  for (const RegisterRange& range : kByteRegisters) {
    if (reg >= range.first && reg <= range.last) return true;
  }
  return false;
}

constexpr bool IsLongRegister(std::uint32_t reg) {
  for (std::uint32_t first : kLongRegisters) {
    if (reg == first) return true;
  }
  return false;
}

// Walks the parameter area register by register and lists its items.
constexpr std::array<RegisterItem, kParamRows> BuildParamTable() {
  std::array<RegisterItem, kParamRows> rows{};
  std::size_t n = 0;
  // Example: 0x000 is a byte register and yields two {0x000, 1} rows; 0x002 yields {0x002, 4} and
  // the walk resumes at 0x004; any other register is one 2-byte row.
  for (std::uint32_t reg = 0; reg < CEepromMap::kParamRegisters;) {
    if (IsByteRegister(reg)) {
      rows[n++] = {reg, 1};
      rows[n++] = {reg, 1};
      reg += 1;
    } else if (IsLongRegister(reg)) {
      rows[n++] = {reg, 4};
      reg += 2;
    } else {
      rows[n++] = {reg, 2};
      reg += 1;
    }
  }
  return rows;
}

constexpr std::array<RegisterItem, kParamRows> kParamTable = BuildParamTable();
static_assert(kParamTable[kParamRows - 1].address == CEepromMap::kParamRegisters - 1);

// Its sizes add up to 32 bytes, one 16-register record.
constexpr RegisterItem kStepTable[] = {
    {0x400, 2}, {0x401, 2}, {0x402, 4}, {0x404, 2}, {0x405, 2}, {0x406, 2},
    {0x407, 2}, {0x408, 2}, {0x409, 2}, {0x40A, 4}, {0x40C, 4}, {0x40E, 4},
};

constexpr RegisterItem kSpecialTable[] = {
    {0x900C, 1}, {0x900C, 1}, {0x9208, 2}, {0x920B, 4},
};

// First row of `reg` in a table sorted by register, or null.
const RegisterItem* FindIn(std::span<const RegisterItem> table, std::uint32_t reg) {
  // Tables must be sorted by address; on duplicates the first row is found.
  auto it = std::lower_bound(table.begin(), table.end(), reg,
                             [](const RegisterItem& item, std::uint32_t r) { return item.address < r; });
  return (it != table.end() && it->address == reg) ? &*it : nullptr;
}

bool Holds(std::span<const RegisterItem> table, const RegisterItem* item) {
  // std::less orders any pointers, so testing an item against a table it is not in is well
  // defined.
  std::less<const RegisterItem*> before;
  return !before(item, table.data()) && before(item, table.data() + table.size());
}

}  // namespace

std::span<const RegisterItem> CEepromMap::ParamTable() { return kParamTable; }
std::span<const RegisterItem> CEepromMap::StepTable() { return kStepTable; }
std::span<const RegisterItem> CEepromMap::SpecialTable() { return kSpecialTable; }

const RegisterItem* CEepromMap::FindParamArea(std::uint32_t reg) const {
  return FindIn(ParamTable(), reg);
}

const RegisterItem* CEepromMap::FindStepArea(std::uint32_t reg) const {
  if (reg < kStepBase || reg >= kStepBase + kStepCount * kStepRegisters) return nullptr;
  // Example: 0x412 is step 1's register 2 and maps to {0x402, 4}, the row carrying step 0's
  // address; 0x403 lies inside that item and gives null.
  return FindIn(StepTable(), kStepBase + (reg - kStepBase) % kStepRegisters);
}

const RegisterItem* CEepromMap::Find(std::uint32_t reg) const {
  if (const RegisterItem* item = FindParamArea(reg)) return item;
  if (const RegisterItem* item = FindStepArea(reg)) return item;
  return FindIn(SpecialTable(), reg);
}

std::span<const RegisterItem> CEepromMap::RowsFrom(const RegisterItem* item) const {
  for (std::span<const RegisterItem> table : {ParamTable(), StepTable(), SpecialTable()}) {
    // Step rows end with the record, so decoding a reply that spans two steps runs out of rows.
    if (Holds(table, item)) return table.subspan(static_cast<std::size_t>(item - table.data()));
  }
  return {};
}
