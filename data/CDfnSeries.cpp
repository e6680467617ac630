/*
 * Answers lookups on a constant actuator catalogue and turns its entries into model texts and
 * combo-box contents. Lookups go through GetKindInfo and Item, which give empty information or
 * null for out-of-range indexes, and labels are compared as their loaded string texts.
 * ForEachModel expands one combination row into every model text of its code choices, and both
 * FillModelCombo and FindModels feed that expansion into boxes. ListParamFiles scans a data
 * folder, keeps the files whose SV version suits the controller and whose version rebuilds their
 * own path, and fills two boxes in step. No state is kept between calls.
 */
#include "data/CDfnSeries.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

#include "data/CBparamRw.h"
#include "data/CFileCmn.h"
#include "data/CatalogTables.h"
#include "platform/FileFind.h"
#include "platform/StringTable.h"

using namespace catalog_tables;

namespace {

// Kind indexes of the series and size items; the mounting, lead and stroke kinds used by
// ForEachModel are 2, 3 and 4.
constexpr int kSeriesKind = 0, kSizeKind = 1;

// The value of the text's leading integer (optional sign, decimal digits),
// 0 when it does not begin with one; bounded to the int range.
int LeadingInt(const std::string& text) {
  // Leading white space is skipped, then at most one sign is read; e.g. " -42mm" gives -42 and
  // "x42" gives 0.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // Digits accumulate in 64 bits and are capped at the int maximum after each step, so
  // "99999999999" gives 2147483647 and "-99999999999" gives -2147483647.
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = std::min(value * 10 + (text[i] - '0'), static_cast<long long>(std::numeric_limits<int>::max()));
  return static_cast<int>(negative ? -value : value);
}

const CatalogItem* Item(int kind, uint32_t index) {
  const CatalogKind info = CDfnSeries::GetKindInfo(kind);
  // An index at or past the kind's item count gives null, so an unknown kind, whose item count is
  // 0, gives null for every index.
  return index < info.itemCount ? info.firstItem + index : nullptr;
}

std::string Label(const CatalogItem& item) { return StringTable::Load(static_cast<int>(item.labelId)); }

// The first item of a kind whose label text equals the text; the item count when none.
int FindLabel(int kind, const std::string& label) {
  const CatalogKind info = CDfnSeries::GetKindInfo(kind);
  for (uint32_t k = 0; k < info.itemCount; ++k)
    if (Label(info.firstItem[k]) == label) return static_cast<int>(k);
  // The item count is one past the last valid index, so callers can tell "not found" apart from
  // any real item.
  return static_cast<int>(info.itemCount);
}

// The list entries that a choice stands for: position 0 ("Unknown") for
// entries 1 to the end, any other position for that entry alone.
std::pair<uint32_t, uint32_t> ChoiceRange(const CatalogItemList& list, int choice) {
  // Choice 0 spans entries 1 to count - 1 and never entry 0 itself; e.g. a list of 4 entries gives
  // entries 1, 2 and 3.
  if (choice == 0) return {1, list.count};
  // A negative choice, or one at or past the count, gives the empty range, so that level visits
  // nothing and no model text comes out.
  if (choice < 0 || static_cast<uint32_t>(choice) >= list.count) return {0, 0};
  return {static_cast<uint32_t>(choice), static_cast<uint32_t>(choice) + 1};
}

using ModelVisitor = std::function<void(const std::string& model, const char* series, const char* size)>;

// Visits every model text of a row's choices, the series code outermost and
// the stroke code innermost, with the series and size codes it was built from.
void ForEachModel(const CatalogCombination& row, int mounting, int lead, int stroke, const ModelVisitor& visit) {
  const CatalogItem& series = *Item(kSeriesKind, row.series);
  const CatalogItem& size = *Item(kSizeKind, row.size);
  // The lists, their kinds and the chosen positions sit in parallel arrays so that level n of the
  // walk reads index n of each.
  const CatalogItemList* lists[3] = {&row.mounting, &row.lead, &row.stroke};
  const int kinds[3] = {2, 3, 4};
  const int choices[3] = {mounting, lead, stroke};
  const CatalogItem* chosen[3] = {};
  const char* codes[3] = {};
  const char* seriesCode = nullptr;
  const char* sizeCode = nullptr;

  // Levels 0 to 2 walk the mounting, lead and stroke entries and their codes.
  std::function<void(int)> walk = [&](int level) {
    if (level == 3) {
      // Codes are stored by the item's position, not by level, so the text follows positions 1 to
      // 4 whatever the list order; an item positioned past kOption adds nothing, and parts[0] is
      // never used.
      std::string parts[CatalogItem::kOption + 1];
      for (int k = 0; k < 3; ++k)
        if (chosen[k]->position <= CatalogItem::kOption) parts[chosen[k]->position] = codes[k];
      visit(std::string(seriesCode) + sizeCode + parts[1] + parts[2] + parts[3] + parts[4], seriesCode, sizeCode);
      return;
    }
    const auto [first, end] = ChoiceRange(*lists[level], choices[level]);
    for (uint32_t e = first; e < end; ++e) {
      chosen[level] = Item(kinds[level], lists[level]->items[e]);
      // An entry whose index lies outside its kind's table is skipped, and an entry with no codes
      // ends its branch without a visit.
      if (!chosen[level]) continue;
      for (uint32_t c = 0; c < chosen[level]->codeCount; ++c) {
        codes[level] = chosen[level]->codes[c];
        walk(level + 1);
      }
    }
  };

  // Every series code is paired with every size code and each pair runs the whole walk; e.g. 2
  // series codes, 3 size codes and a single code on each level give 6 visits.
  for (uint32_t i = 0; i < series.codeCount; ++i)
    for (uint32_t j = 0; j < size.codeCount; ++j) {
      seriesCode = series.codes[i];
      sizeCode = size.codes[j];
      walk(0);
    }
}

// Deletes entry 0 until the box reports no entries.
void Empty(IComboList& box) {
  while (box.GetCount() > 0) box.DeleteString(0);
}

// Inserting at the current count places the text at the end.
void Append(IComboList& box, const std::string& text) { box.InsertString(box.GetCount(), text); }

}  // namespace

// ---------------------------------------------------------------- tables ---

CatalogKind CDfnSeries::GetKindInfo(int kind) {
  // An unknown kind gets an item count of 0 and no list, so later lookups on it find nothing.
  if (kind < 0 || kind >= kKindCount) return {0, kItems, CatalogKind::kNoList};
  return kKinds[kind];
}

std::string CDfnSeries::GetItemLabel(int kind, int index) {
  // A negative index is turned away before the unsigned cast.
  const CatalogItem* item = index < 0 ? nullptr : Item(kind, static_cast<uint32_t>(index));
  return item ? Label(*item) : std::string();
}

std::string CDfnSeries::GetCtrlPattern(int row) {
  return row >= 0 && row < kCtrlRowCount ? kCtrlRows[row].pattern : "";
}

std::string CDfnSeries::GetCtrlCodeAt(int row) { return row >= 0 && row < kCtrlRowCount ? kCtrlRows[row].code : ""; }

std::string CDfnSeries::GetFamilyName(int family) {
  return family >= 0 && family < kFamilyCount ? kFamilies[family] : "";
}

const CatalogCombination* CDfnSeries::Combination(int row) {
  return row >= 0 && row < kCombinationCount ? &kCombinations[row] : nullptr;
}

// -------------------------------------------------------------- searches ---

int CDfnSeries::WildcardCompare(const std::string& text, const std::string& pattern) {
  // An empty text matches any pattern.
  if (text.empty()) return 0;
  size_t pos = 0;   // current position in the text
  size_t from = 0;  // start of the current run in the pattern
  bool afterStar = false;
  for (;;) {
    // The pattern is split at each '*' into runs: the first run must start the text, later runs
    // are searched forward from the end of the previous match, and the last run must end the text.
    // E.g. "AB12-300" against "AB*300": "AB" matches at 0, pos becomes 2, and "300" ends the text,
    // so 0.
    const size_t star = pattern.find('*', from);
    const std::string run = pattern.substr(from, star == std::string::npos ? std::string::npos : star - from);
    if (star == std::string::npos) {  // the run that ends the pattern
      // A pattern with no '*' needs the exact text.
      if (!afterStar) return text == pattern ? 0 : 1;
      const bool endsWithRun = text.size() - pos >= run.size() &&
                               text.compare(text.size() - run.size(), run.size(), run) == 0;
      return endsWithRun ? 0 : 1;
    }
    if (!afterStar) {
      if (text.compare(pos, run.size(), run) != 0) return 1;
    } else {
      const size_t found = text.find(run, pos);
      if (found == std::string::npos) return 1;
      pos = found;
    }
    pos += run.size();
    if (pos >= text.size()) return 0;  // the text is used up
    afterStar = true;
    from = star + 1;
  }
}

int CDfnSeries::FindSeries(const std::string& label) { return FindLabel(kSeriesKind, label); }

int CDfnSeries::FindSize(const std::string& label) { return FindLabel(kSizeKind, label); }

int CDfnSeries::FindCombination(const std::string& seriesLabel, const std::string& sizeLabel) {
  const int series = FindSeries(seriesLabel);
  const int size = FindSize(sizeLabel);
  // A label that is not found gives its kind's item count, which is then compared like any index;
  // row 0 is also the result when no row holds the pair.
  for (int row = 0; row < kCombinationCount; ++row)
    if (kCombinations[row].series == static_cast<uint32_t>(series) && kCombinations[row].size == static_cast<uint32_t>(size))
      return row;
  return 0;
}

CatalogItemList CDfnSeries::GetSizesOfSeries(int series) {
  CatalogItemList sizes;
  // Sizes come in combination-table order, one per row of the series.
  for (const CatalogCombination& row : kCombinations)
    if (static_cast<int>(row.series) == series) sizes.Add(row.size);
  return sizes;
}

CatalogItemList CDfnSeries::GetItemList(int kind, const std::string& seriesLabel, const std::string& sizeLabel) {
  // The size list depends only on the series, gathered over all rows; other kinds come from the
  // first row whose series and size labels equal the given texts.
  if (kind == kSizeKind) return GetSizesOfSeries(FindSeries(seriesLabel));
  const int listPosition = GetKindInfo(kind).listPosition;
  // A kind with no list position yields an empty list.
  if (listPosition == CatalogKind::kNoList) return {};
  for (const CatalogCombination& row : kCombinations)
    if (Label(*Item(kSeriesKind, row.series)) == seriesLabel && Label(*Item(kSizeKind, row.size)) == sizeLabel)
      return *row.List(listPosition);
  return {};
}

int CDfnSeries::FindFamily(const std::string& family) {
  for (int k = 0; k < kFamilyCount; ++k)
    if (family == kFamilies[k]) return k;
  return kFamilyNone;
}

std::string CDfnSeries::GetFamilyOfSeries(const std::string& series) {
  const CatalogKind info = GetKindInfo(kSeriesKind);
  for (uint32_t k = 0; k < info.itemCount; ++k) {
    const CatalogItem& item = info.firstItem[k];
    bool equal = Label(item) == series;
    // A series can be named by its label or by any of its codes; the loop stops at the first
    // match.
    for (uint32_t c = 0; c < item.codeCount && !equal; ++c) equal = series == item.codes[c];
    if (equal) return GetFamilyName(static_cast<int>(item.familyIndex));
  }
  return {};
}

std::string CDfnSeries::GetCtrlCode(const std::string& pattern) {
  // Only the first controller row is compared.
  return pattern == kCtrlRows[0].pattern ? kCtrlRows[0].code : "";
}

// ----------------------------------------------------------- model texts ---

std::string CDfnSeries::MakeBaseModel(int row, int seriesCode, int sizeCode) {
  const CatalogCombination* combination = Combination(row);
  if (!combination) return {};
  const CatalogItem& series = *Item(kSeriesKind, combination->series);
  const CatalogItem& size = *Item(kSizeKind, combination->size);
  // Both code indexes must lie inside their item's code arrays, or the result is empty; e.g. codes
  // "AB" and "12" give "AB12".
  const bool inRange = seriesCode >= 0 && static_cast<uint32_t>(seriesCode) < series.codeCount && sizeCode >= 0 &&
                       static_cast<uint32_t>(sizeCode) < size.codeCount;
  return inRange ? std::string(series.codes[seriesCode]) + size.codes[sizeCode] : std::string();
}

void CDfnSeries::FillModelCombo(IComboList& models, int row, int mounting, int lead, int stroke) {
  Empty(models);
  if (const CatalogCombination* combination = Combination(row))
    ForEachModel(*combination, mounting, lead, stroke,
                 [&](const std::string& model, const char*, const char*) { Append(models, model); });
  // Entry 0 is selected even when nothing was added.
  models.SetCurSel(0);
}

int CDfnSeries::FindModels(IComboList& models, IComboList& series, IComboList& sizes, const std::string& pattern) {
  Empty(models);
  Empty(series);
  Empty(sizes);
  // Every entry from position 1 of each list: choice 0 stands for them all.
  for (const CatalogCombination& row : kCombinations)
    ForEachModel(row, 0, 0, 0, [&](const std::string& model, const char* seriesCode, const char* sizeCode) {
      // A model is added only when it matches; its series and size codes are appended in the same
      // call, so all three boxes keep the same index for one model.
      if (WildcardCompare(model, pattern) != 0) return;
      Append(models, model);
      Append(series, seriesCode);
      Append(sizes, sizeCode);
    });
  // The "-" entry keeps the selection of entry 0 pointing at an entry.
  if (models.GetCount() == 0) Append(models, "-");
  // A trailing '*' is dropped before the exact search, so "AB12*" looks for "AB12"; index 0 is
  // used when it is absent.
  const std::string key = !pattern.empty() && pattern.back() == '*' ? pattern.substr(0, pattern.size() - 1) : pattern;
  const int found = models.FindStringExact(0, key);
  const int index = found < 0 ? 0 : found;
  models.SetCurSel(index);
  return index;
}

std::string CDfnSeries::StripStroke(const std::string& model) {
  // E.g. "AB12-300-X1": the "-X" part "-X1" is kept, the first dash at 4 cuts the rest, giving
  // "AB12-X1"; "AB12-300" gives "AB12".
  const size_t option = model.find("-X");
  const std::string optionText = option != std::string::npos && option > 0 ? model.substr(option) : "";
  const size_t dash = model.find('-');
  // No dash, or a dash at the very start, leaves the text unchanged.
  if (dash == std::string::npos || dash == 0) return model;
  return model.substr(0, dash) + optionText;
}

std::string CDfnSeries::StripStroke(const IComboList& control) { return StripStroke(control.GetWindowText()); }

int CDfnSeries::GetStroke(const std::string& model) {
  std::string text = model;
  // Every 'L' is removed first, so "AB12-L300-X1" is read as "AB12-300-X1".
  std::erase(text, 'L');
  const size_t dash = text.find('-');
  if (dash == std::string::npos) return 0;
  // The closing dash is sought from two past the first, so the field holds at least one character;
  // here the dashes are at 4 and 8, the field is "300" and the stroke 300.
  const size_t next = dash + 2 <= text.size() ? text.find('-', dash + 2) : std::string::npos;
  const size_t length = next == std::string::npos ? std::string::npos : next - dash - 1;
  return LeadingInt(text.substr(dash + 1, length));
}

int CDfnSeries::GetStroke(const IComboList& control) { return GetStroke(control.GetWindowText()); }

// ------------------------------------------------------ parameter versions ---

int CDfnSeries::IsSvCompatible(int ctrlSvCode, int fileSvCode) {
  // Tiers are tried in table order; k becomes the first tier whose controller and file minimums
  // are both met.
  int k = 0;
  while (k < kSvTierCount &&
         !(ctrlSvCode >= kSvTiers[k].lowestController && fileSvCode >= kSvTiers[k].lowestFile))
    ++k;
  if (k == kSvTierCount) return 0;
  if (k == 0) return 1;
  // Past the first tier, the pair matches only when both codes are below the previous tier's
  // minimums; a controller code high enough for an earlier tier with a file code that reaches only
  // this one gives 0.
  return ctrlSvCode < kSvTiers[k - 1].lowestController && fileSvCode < kSvTiers[k - 1].lowestFile ? 1 : 0;
}

std::string CDfnSeries::SvTextToCode(const std::string& version) {
  // The half hundredth is added in single precision, as the version texts were made.
  const double code = std::trunc((std::atof(version.c_str()) + 0.005f) * 100);
  // Without the added half hundredth "0.29" would give 28, because it is stored just below 0.29;
  // with it the product is near 29.5 and truncates to 29. Results are clamped to the int range, a
  // NaN gives "0", and unreadable text reads as 0.
  const double bounded = std::clamp(code, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
  return std::to_string(std::isnan(bounded) ? 0 : static_cast<int>(bounded));
}

std::string CDfnSeries::SvTextToCode(const IComboList& control) { return SvTextToCode(control.GetWindowText()); }

namespace {

// The text after the first "_SV" of a file name up to the next ")"; empty when either is missing.
std::string SvTextOfName(const std::string& name) {
  // E.g. a name holding "_SV105)" gives "105".
  const size_t sv = name.find("_SV");
  if (sv == std::string::npos) return {};
  const size_t close = name.find(')', sv + 3);
  return close == std::string::npos ? std::string() : name.substr(sv + 3, close - sv - 3);
}

std::string VersionText(const std::string& svText) {
  // The text counts hundredths: "105" becomes 1.05 and is printed "1.05".
  const float hundredths = static_cast<float>(std::atof(svText.c_str()));
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(hundredths / 100.0f));
  return text;
}

}  // namespace

void CDfnSeries::ListParamFiles(const std::string& family, const std::string& model, IComboList& columns,
                                IComboList& versions, const std::string& ctrlPattern, int ctrlSvCode) {
  // The search takes every name in the family's data folder that holds "_para(" and a later dot.
  const std::string pattern = CFileCmn::GetDataFolder(family, ctrlPattern) + "*_para(*.*";
  Empty(versions);
  Empty(columns);
  for (const FileFind::Entry& entry : FileFind::Find(pattern)) {
    // kSvNone skips every entry, so the box ends with only "-".
    if (entry.isDirectory || ctrlSvCode == kSvNone) continue;
    const std::string svText = SvTextOfName(entry.name);
    // kSvAll lists every version without the tier test; otherwise the SV number read from the name
    // must share a tier with the controller's.
    if (ctrlSvCode != kSvAll && IsSvCompatible(ctrlSvCode, LeadingInt(svText)) != 1) continue;
    // Only the file that the reads of its version open: a kept copy, a name
    // of another form or a second spelling of the name would be listed with
    // its own column and read from another file.
    const std::string version = VersionText(svText);
    // The version text round-trips to an SV code ("105" to "1.05" to "105") before the path is
    // rebuilt and compared.
    if (CFileCmn::GetParaFilePath(family, ctrlPattern, SvTextToCode(version)) != entry.path) continue;
    const int column = CBparamRw::FindModelColumn(entry.path, model);
    // A file with no column for the model is left out.
    if (column < 0) continue;
    // AddString gives the index where the version landed, which a sorting box may choose, and the
    // column goes in at that index so the two boxes stay paired.
    const int at = versions.AddString(version);
    columns.InsertString(at, std::to_string(column));
  }
  // "-" stands in when nothing was listed, so selecting entry 0 always has an entry.
  if (versions.GetCount() == 0) Append(versions, "-");
  versions.SetCurSel(0);
}
