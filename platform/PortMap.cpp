/*
 * Keeps the COMn links of the ports folder in step with the serial devices of the machine.
 * DetectSerialDevices scans /sys/class/tty for ttyUSB, ttyACM and ttyS entries backed by a device
 * and returns their /dev paths sorted. AddMissing reads the existing COMn links, then gives each
 * device that no link reaches the lowest unused number. List reads the links back in number order.
 * Refresh chains these, so new devices are linked in sorted name order and numbers already taken,
 * even by links to absent devices, are not handed out again.
 */
#include "platform/PortMap.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDevicePrefixes[] = {"ttyUSB", "ttyACM", "ttyS"};

// n of a link named COMn (n >= 1), else 0.
int NumberOf(const std::string& name) {
  // Accepts "COM" followed by one to nine digits; the 12-character cap keeps std::stoi within int
  // range, and a leading zero is refused so "COM01" and "COM1" never both count as 1. E.g. "COM12"
  // gives 12, while "COM" or "COMx" gives 0.
  if (name.size() < 4 || name.compare(0, 3, "COM") != 0 || name.size() > 12) return 0;
  for (std::size_t i = 3; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
  }
  if (name[3] == '0') return 0;
  return std::stoi(name.substr(3));
}

bool HasPrefix(const std::string& name, const char* prefix) {
  // True only when the name starts with the prefix and has more after it, so a bare "ttyS" is no
  // device.
  return name.rfind(prefix, 0) == 0 && name.size() > std::char_traits<char>::length(prefix);
}

// A ttyS entry stands for a real UART when the kernel reports a port type.
bool IsRealUart(const fs::path& sysEntry) {
  std::ifstream type(sysEntry / "type");
  int value = 0;
  // A missing or unreadable type file reads as 0, so the entry is skipped.
  return (type >> value) && value != 0;
}

bool SameDevice(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // Equal paths match without touching the filesystem; otherwise fs::equivalent compares the
  // files, and any error, such as a missing target, counts as no match.
  return a == b || fs::equivalent(a, b, ec);
}

}  // namespace

PortMap::PortMap(fs::path programFolder) : folder_(std::move(programFolder) / "System" / "ports") {}

fs::path PortMap::ProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read, the current folder stands in for the program folder.
  return ec ? fs::current_path(ec) : exe.parent_path();
}

std::vector<std::string> PortMap::DetectSerialDevices() {
  std::vector<std::string> devices;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator("/sys/class/tty", ec)) {
    const std::string name = entry.path().filename().string();
    const bool serial = std::any_of(std::begin(kDevicePrefixes), std::end(kDevicePrefixes),
                                    [&](const char* p) { return HasPrefix(name, p); });
    // Only entries with a device subentry are kept; ttyS entries must also pass IsRealUart.
    if (!serial || !fs::exists(entry.path() / "device", ec)) continue;
    if (HasPrefix(name, "ttyS") && !IsRealUart(entry.path())) continue;
    const fs::path dev = fs::path("/dev") / name;
    if (fs::exists(dev, ec)) devices.push_back(dev.string());
  }
  std::sort(devices.begin(), devices.end());
  return devices;
}

void PortMap::AddMissing(const std::vector<std::string>& devices) {
  std::error_code ec;
  std::set<int> used;
  std::vector<fs::path> targets;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_, ec)) {
    const int n = NumberOf(entry.path().filename().string());
    if (n == 0) continue;
    used.insert(n);
    const fs::path target = fs::read_symlink(entry.path(), ec);
    // Relative targets are resolved against the ports folder so that SameDevice compares real
    // paths.
    if (!ec) targets.push_back(target.is_relative() ? folder_ / target : target);
  }
  for (const std::string& device : devices) {
    const bool linked = std::any_of(targets.begin(), targets.end(),
                                    [&](const fs::path& t) { return SameDevice(t, device); });
    if (linked) continue;
    // Lowest free number: with COM1 and COM3 taken, the first new device gets 2 and the next one
    // 4.
    int n = 1;
    while (used.count(n)) ++n;
    fs::create_directories(folder_, ec);
    fs::create_symlink(device, folder_ / ("COM" + std::to_string(n)), ec);
    if (ec) return;  // an unwritable folder: the list stays as it is
    used.insert(n);
    // Recording the new target keeps a duplicate entry in devices from getting a second link.
    targets.emplace_back(device);
  }
}

std::vector<PortMap::Entry> PortMap::Refresh() {
  AddMissing(DetectSerialDevices());
  return List();
}

std::vector<PortMap::Entry> PortMap::List() const {
  std::vector<Entry> list;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_, ec)) {
    const std::string name = entry.path().filename().string();
    const int n = NumberOf(name);
    // Skips non-COMn names, plain files and links whose device is gone; those links still hold
    // their number because AddMissing counts them as used.
    if (n == 0 || !entry.is_symlink(ec) || !fs::exists(entry.path(), ec)) continue;
    list.push_back({n, name, fs::read_symlink(entry.path(), ec).string()});
  }
  std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });
  return list;
}

fs::path PortMap::PathOf(int number) const { return folder_ / ("COM" + std::to_string(number)); }
