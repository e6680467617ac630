#pragma once

#include <string>

#include "data/CatalogCombination.h"
#include "data/CatalogItemList.h"
#include "data/CatalogKind.h"
#include "platform/IComboList.h"

// The built-in actuator catalogue: series, sizes, motor mountings, leads and
// strokes, the valid combinations, the actuator families, the controller code
// and the SV tiers, with the model-text rules and searches built on them.
// The tables are constant and the class keeps no state: every operation is
// static, so it can be called as CDfnSeries::X() or on a stack object. Labels
// are compared as their texts in the user's language (StringTable::Load).
class CDfnSeries {
 public:
  static constexpr int kSeriesNone = 20;  // FindSeries: no such series
  static constexpr int kSizeNone = 14;    // FindSize: no such size
  static constexpr int kFamilyNone = 9;   // FindFamily: no such family
  static constexpr int kSvNone = 0xFFFF;  // controller SV code: none read, list nothing
  static constexpr int kSvAll = 0xFFFE;   // controller SV code: list every version

  CDfnSeries() = default;
  virtual ~CDfnSeries() = default;

  // --- The tables by index ---
  // A copy of the kind's row; a kind outside 0-4 has no items and no list.
  static CatalogKind GetKindInfo(int kind);
  // The label text (in the user's language) of item `index` of a kind; empty when out of range.
  static std::string GetItemLabel(int kind, int index);
  static std::string GetCtrlPattern(int row);
  static std::string GetCtrlCodeAt(int row);
  static std::string GetFamilyName(int family);

  // --- Searches ---
  // 0 when the text matches the pattern ("*" for any run), 1 when not.
  static int WildcardCompare(const std::string& text, const std::string& pattern);
  static int FindSeries(const std::string& label);
  static int FindSize(const std::string& label);
  // The combination row of a series and a size label; row 0 for a pair that does not exist.
  static int FindCombination(const std::string& seriesLabel, const std::string& sizeLabel);
  static CatalogItemList GetSizesOfSeries(int series);
  static CatalogItemList GetItemList(int kind, const std::string& seriesLabel, const std::string& sizeLabel);
  static int FindFamily(const std::string& family);
  // The family text of a series given by its label or one of its codes; empty when none.
  static std::string GetFamilyOfSeries(const std::string& series);
  // The controller code of a controller model pattern; empty when none.
  static std::string GetCtrlCode(const std::string& pattern);

  // --- Model texts ---
  static std::string MakeBaseModel(int row, int seriesCode, int sizeCode);
  // Fills the box with every model text of the choices (list positions; 0 is
  // "Unknown", standing for every entry) and selects entry 0.
  static void FillModelCombo(IComboList& models, int row, int mounting, int lead, int stroke);
  // Lists every catalogue model that matches the pattern, with its series and
  // size code at the same index of the other two boxes ("-" alone when none);
  // selects and returns the index of the entry equal to the pattern.
  static int FindModels(IComboList& models, IComboList& series, IComboList& sizes, const std::string& pattern);
  // The model text without its stroke part (the key of a referred data column).
  static std::string StripStroke(const std::string& model);
  static std::string StripStroke(const IComboList& control);
  // The stroke of a model text as a number; 0 when it has none.
  static int GetStroke(const std::string& model);
  static int GetStroke(const IComboList& control);

  // --- Parameter versions ---
  // Fills the version list (sorted when the box sorts) and, at the same
  // positions, the column list with the parameter files of the family's data
  // folder that suit the controller SV code and name the model. A file is
  // listed only when it is the one that a read of its version opens (a
  // ".vmp" name of the referred form, in any letter case).
  static void ListParamFiles(const std::string& family, const std::string& model, IComboList& columns,
                             IComboList& versions, const std::string& ctrlPattern, int ctrlSvCode);
  // 1 when a controller SV code and a file SV code fall in the same tier, else 0.
  static int IsSvCompatible(int ctrlSvCode, int fileSvCode);
  // The SV code (decimal text) of a version text such as "1.05" ("105").
  static std::string SvTextToCode(const std::string& version);
  static std::string SvTextToCode(const IComboList& control);

 private:
  static const CatalogCombination* Combination(int row);
};
