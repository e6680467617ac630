/*
 * Holds the constant actuator catalogue: one flat item array cut into five kinds, the valid series
 * and size pairs with the mounting, lead and stroke lists each allows, plus family names,
 * controller code rows and SV tiers. A combination names its series and size by index within kinds
 * 0 and 1, and its list entries by index within kinds 2, 3 and 4, each counted from that kind's
 * firstItem. All of it is built at compile time; Span and the shared lists only assemble
 * CatalogItemList values.
 */
#include "data/CatalogTables.h"

namespace catalog_tables {

namespace {

using P = CatalogItem::Position;
// Short local names for the code positions keep each item row on one line.
constexpr P kNowhere = CatalogItem::kNowhere;
constexpr P kMounting = CatalogItem::kMounting;
constexpr P kLead = CatalogItem::kLead;
constexpr P kStroke = CatalogItem::kStroke;
constexpr P kOption = CatalogItem::kOption;

// Item rows of each kind.
constexpr int kSeriesRow = 0, kSizeRow = 20, kStrokeRow = 34, kMountingRow = 91, kLeadRow = 104;

// The list `head` followed by every index from `first` to `last`, then `tail`.
constexpr CatalogItemList Span(CatalogItemList head, uint32_t first, uint32_t last, CatalogItemList tail = {}) {
  // Add stops at 31 entries without error, so a Span whose total passes
  // CatalogItemList::kMaxEntries drops its last indices; kDmStrokes, the longest here at 27, stays
  // within it. A first greater than last adds nothing.
  for (uint32_t item = first; item <= last; ++item) head.Add(item);
  // The tail goes after the range, so Span({0}, 3, 5, {9}) gives 0, 3, 4, 5, 9.
  for (uint32_t k = 0; k < tail.count; ++k) head.Add(tail.items[k]);
  // head is taken by value, so the caller's list stays as it was and the result is a new list.
  return head;
}

// Lists that several rows share.
constexpr CatalogItemList kNone = {0, 1};  // "Unknown", "-"
// Stroke indices: 26 is kItems[34 + 26], the "-300" row, and 52 the "-2000" row.
constexpr CatalogItemList kVmStrokes = {0, 26, 30, 32, 34, 36, 38, 40, 44, 47, 50, 52};
// Traced: {0, 17, 21}, then 23 to 32 (ten entries), then 34, 36, 38, 40, 42, then 44 to 52 (nine
// entries), 27 in all: Unknown, 50, 100, 150 to 600, 700 to 1100 in steps of 100, then 1200 to
// 2000.
constexpr CatalogItemList kDmStrokes = Span(Span({0, 17, 21}, 23, 32, {34, 36, 38, 40, 42}), 44, 52);
// Mounting indices: Unknown, -, U(Lower), L(Symmetry, Upper), L(Symmetry, Lower).
constexpr CatalogItemList kDuMountings = {0, 1, 6, 7, 8};
// The rotary strokes from 360 down to 90 degrees, after Unknown.
constexpr CatalogItemList kBwStrokes = {0, 56, 55, 54, 53};
// Unknown, L(Left), R(Right), D(Straight).
constexpr CatalogItemList kTMountings = {0, 2, 3, 4};
// Unknown, -(Upper), R, L, D, so the same codes as kTMountings but in another order and with
// -(Upper) added.
constexpr CatalogItemList kOMountings = {0, 5, 3, 2, 4};
// No plain Unknown row 0 here: the entries are the two-code rows 10 to 12, each carrying a pair of
// codes.
constexpr CatalogItemList kOcMountings = {10, 11, 12};
constexpr CatalogItemList kOcStrokes = {0, 13, 17, 21, 23, 24, 25, 26};

}  // namespace

// Rows lie in the order series, sizes, strokes, mountings, leads, unlike the kind order of kKinds;
// the k*Row constants give each kind's first row, and row k within a kind is the index
// combinations use, so inserting a row shifts every later index of that kind. Codes past codeCount
// are null by aggregate initialisation. Label ids repeat across kinds and within leads (19 to 21
// share one label but carry K, K2, K3), so a label does not identify a row. familyIndex is set
// only on series rows.
constexpr CatalogItem kItems[kItemCount] = {
    // Series (kind 0), rows 0-19.
    {2010, 1, {"QAVM"}, kNowhere, 0},  // QAVM
    {2011, 2, {"QAVT", "QAVTW"}, kNowhere, 0},  // QAVT(W)
    {2012, 1, {"QAKD"}, kNowhere, 1},  // QAKD
    {2013, 1, {"QAKDN"}, kNowhere, 1},  // QAKDN
    {2014, 1, {"QAKR"}, kNowhere, 1},  // QAKR
    {2015, 1, {"QAKRN"}, kNowhere, 1},  // QAKRN
    {2016, 1, {"QAKP"}, kNowhere, 1},  // QAKP
    {2017, 1, {"QAKPN"}, kNowhere, 1},  // QAKPN
    {2018, 1, {"QAG"}, kNowhere, 2},  // QAG
    {2019, 1, {"QADM"}, kNowhere, 3},  // QADM
    {2020, 1, {"QADU"}, kNowhere, 3},  // QADU
    {2021, 1, {"QADW"}, kNowhere, 3},  // QADW
    {2022, 1, {"QADWX"}, kNowhere, 3},  // QADWX
    {2023, 1, {"QAIT"}, kNowhere, 4},  // QAIT
    {2024, 1, {"QAIO"}, kNowhere, 4},  // QAIO
    {2025, 2, {"QAB", "QABW"}, kNowhere, 5},  // QAB(W)
    {2027, 1, {"QAT"}, kNowhere, 6},  // QAT
    {2028, 1, {"QATW"}, kNowhere, 7},  // QATW
    {2029, 1, {"QAO"}, kNowhere, 8},  // QAO
    {2030, 1, {"QAOC"}, kNowhere, 8},  // QAOC
    // Sizes (kind 1), rows 20-33.
    {2100, 1, {"6"}, kNowhere, 0},
    {2101, 1, {"8"}, kNowhere, 0},
    {2102, 1, {"10"}, kNowhere, 0},
    {2103, 1, {"10L"}, kNowhere, 0},
    {2104, 1, {"16"}, kNowhere, 0},
    {2105, 1, {"16L"}, kNowhere, 0},
    {2106, 1, {"20"}, kNowhere, 0},
    {2107, 1, {"20L"}, kNowhere, 0},
    {2108, 1, {"25"}, kNowhere, 0},
    {2109, 1, {"25L"}, kNowhere, 0},
    {2110, 1, {"30"}, kNowhere, 0},
    {2111, 1, {"32"}, kNowhere, 0},
    {2112, 1, {"40"}, kNowhere, 0},
    {2113, 1, {"50"}, kNowhere, 0},
    // Strokes (kind 4), rows 34-90.
    {2000, 1, {""}, kNowhere, 0},  // Unknown
    {2400, 1, {"-4"}, kStroke, 0},  // 1: 4
    {2401, 1, {"-6"}, kStroke, 0},  // 2: 6
    {2402, 1, {"-8"}, kStroke, 0},  // 3: 8
    {2403, 1, {"-10"}, kStroke, 0},  // 4: 10
    {2404, 1, {"-12"}, kStroke, 0},  // 5: 12
    {2405, 1, {"-14"}, kStroke, 0},  // 6: 14
    {2406, 1, {"-15"}, kStroke, 0},  // 7: 15
    {2407, 1, {"-16"}, kStroke, 0},  // 8: 16
    {2408, 1, {"-20"}, kStroke, 0},  // 9: 20
    {2409, 1, {"-22"}, kStroke, 0},  // 10: 22
    {2410, 1, {"-24"}, kStroke, 0},  // 11: 24
    {2411, 1, {"-25"}, kStroke, 0},  // 12: 25
    {2412, 1, {"-30"}, kStroke, 0},  // 13: 30
    {2413, 1, {"-32"}, kStroke, 0},  // 14: 32
    {2414, 1, {"-40"}, kStroke, 0},  // 15: 40
    {2415, 1, {"-48"}, kStroke, 0},  // 16: 48
    {2416, 1, {"-50"}, kStroke, 0},  // 17: 50
    {2417, 1, {"-64"}, kStroke, 0},  // 18: 64
    {2418, 1, {"-75"}, kStroke, 0},  // 19: 75
    {2419, 1, {"-80"}, kStroke, 0},  // 20: 80
    {2420, 1, {"-100"}, kStroke, 0},  // 21: 100
    {2421, 1, {"-125"}, kStroke, 0},  // 22: 125
    {2422, 1, {"-150"}, kStroke, 0},  // 23: 150
    {2423, 1, {"-200"}, kStroke, 0},  // 24: 200
    {2424, 1, {"-250"}, kStroke, 0},  // 25: 250
    {2425, 1, {"-300"}, kStroke, 0},  // 26: 300
    {2426, 1, {"-350"}, kStroke, 0},  // 27: 350
    {2427, 1, {"-400"}, kStroke, 0},  // 28: 400
    {2428, 1, {"-450"}, kStroke, 0},  // 29: 450
    {2429, 1, {"-500"}, kStroke, 0},  // 30: 500
    {2430, 1, {"-550"}, kStroke, 0},  // 31: 550
    {2431, 1, {"-600"}, kStroke, 0},  // 32: 600
    {2432, 1, {"-650"}, kStroke, 0},  // 33: 650
    {2433, 1, {"-700"}, kStroke, 0},  // 34: 700
    {2434, 1, {"-750"}, kStroke, 0},  // 35: 750
    {2435, 1, {"-800"}, kStroke, 0},  // 36: 800
    {2436, 1, {"-850"}, kStroke, 0},  // 37: 850
    {2437, 1, {"-900"}, kStroke, 0},  // 38: 900
    {2438, 1, {"-950"}, kStroke, 0},  // 39: 950
    {2439, 1, {"-1000"}, kStroke, 0},  // 40: 1000
    {2440, 1, {"-1050"}, kStroke, 0},  // 41: 1050
    {2441, 1, {"-1100"}, kStroke, 0},  // 42: 1100
    {2442, 1, {"-1150"}, kStroke, 0},  // 43: 1150
    {2443, 1, {"-1200"}, kStroke, 0},  // 44: 1200
    {2444, 1, {"-1300"}, kStroke, 0},  // 45: 1300
    {2445, 1, {"-1400"}, kStroke, 0},  // 46: 1400
    {2446, 1, {"-1500"}, kStroke, 0},  // 47: 1500
    {2447, 1, {"-1600"}, kStroke, 0},  // 48: 1600
    {2448, 1, {"-1700"}, kStroke, 0},  // 49: 1700
    {2449, 1, {"-1800"}, kStroke, 0},  // 50: 1800
    {2450, 1, {"-1900"}, kStroke, 0},  // 51: 1900
    {2451, 1, {"-2000"}, kStroke, 0},  // 52: 2000
    {2452, 1, {"-3"}, kStroke, 0},  // 53: 90 Degree
    {2453, 1, {"-2"}, kStroke, 0},  // 54: 180 Degree
    {2454, 1, {""}, kStroke, 0},  // 55: 310 Degree
    {2455, 1, {"-1"}, kStroke, 0},  // 56: 360 Degree
    // Mountings (kind 2), rows 91-103.
    {2000, 1, {""}, kNowhere, 0},  // 0: Unknown
    {2001, 1, {""}, kNowhere, 0},  // 1: -
    {2200, 1, {"L"}, kMounting, 0},  // 2: L(Left)
    {2201, 1, {"R"}, kMounting, 0},  // 3: R(Right)
    {2202, 1, {"D"}, kMounting, 0},  // 4: D(Straight)
    {2203, 1, {""}, kNowhere, 0},  // 5: -(Upper)
    {2204, 1, {"U"}, kMounting, 0},  // 6: U(Lower)
    {2205, 1, {"L"}, kMounting, 0},  // 7: L(Symmetry, Upper)
    {2206, 1, {"LU"}, kMounting, 0},  // 8: L(Symmetry, Lower)
    {2207, 1, {"-X3"}, kOption, 0},  // 9: Symmetry
    {2000, 2, {"M", "L"}, kMounting, 0},  // 10: Unknown
    {2203, 2, {"M", "L"}, kMounting, 0},  // 11: -(Upper)
    {2202, 2, {"MD", "LD"}, kMounting, 0},  // 12: D(Straight)
    // Leads (kind 3), rows 104-131.
    {2000, 1, {""}, kNowhere, 0},  // 0: Unknown
    {2300, 1, {"A"}, kLead, 0},  // 1: A(10)
    {2301, 1, {"A"}, kLead, 0},  // 2: A(12)
    {2302, 1, {"A"}, kLead, 0},  // 3: A(16)
    {2303, 1, {"A"}, kLead, 0},  // 4: A(20)
    {2304, 1, {"B"}, kLead, 0},  // 5: B(5)
    {2305, 1, {"B"}, kLead, 0},  // 6: B(6)
    {2306, 1, {"B"}, kLead, 0},  // 7: B(8)
    {2307, 1, {"B"}, kLead, 0},  // 8: B(10)
    {2308, 1, {"C"}, kLead, 0},  // 9: C(2.5)
    {2309, 1, {"C"}, kLead, 0},  // 10: C(3)
    {2310, 1, {"C"}, kLead, 0},  // 11: C(4)
    {2311, 1, {"H"}, kLead, 0},  // 12: H(20)
    {2312, 1, {"H"}, kLead, 0},  // 13: H(24)
    {2313, 1, {"H"}, kLead, 0},  // 14: H(30)
    {2314, 1, {"J"}, kLead, 0},  // 15: J(8)
    {2315, 1, {"J"}, kLead, 0},  // 16: J(10)
    {2316, 1, {"J"}, kLead, 0},  // 17: J(12)
    {2317, 1, {"J"}, kLead, 0},  // 18: J(16)
    {2318, 1, {"K"}, kLead, 0},  // 19: K
    {2318, 1, {"K2"}, kLead, 0},  // 20: K
    {2318, 1, {"K3"}, kLead, 0},  // 21: K
    {2319, 1, {"K"}, kLead, 0},  // 22: K(4)
    {2320, 1, {"K"}, kLead, 0},  // 23: K(5)
    {2321, 1, {"K"}, kLead, 0},  // 24: K(7.5)
    {2322, 1, {"K"}, kLead, 0},  // 25: K(8)
    {2323, 1, {"T"}, kLead, 0},  // 26: T(48)
    {2323, 2, {"LT", "MT"}, kLead, 0},  // 27: T(48)
};

// Kind k's items are firstItem[0] to firstItem[itemCount - 1]; the counts 20, 14, 13, 28, 57 match
// the row spans of kItems and sum to kItemCount, 132. Kinds 0 and 1 have no list; kinds 2, 3, 4
// map to CatalogCombination::List positions 0, 1, 2. In kCombinations, {1, 8, {0, 1, 3, 2}, {0,
// 12, 2, 6}, ...} reads as series row 1 (QAVT(W)), size row 20 + 8 ("25"), mountings Unknown, -,
// R, L and leads Unknown, H(20), A(12), B(6).
constexpr CatalogKind kKinds[kKindCount] = {
    {20, kItems + kSeriesRow, CatalogKind::kNoList},
    {14, kItems + kSizeRow, CatalogKind::kNoList},
    {13, kItems + kMountingRow, CatalogKind::kMountingList},
    {28, kItems + kLeadRow, CatalogKind::kLeadList},
    {57, kItems + kStrokeRow, CatalogKind::kStrokeList},
};

// Series index, size index, mounting list, lead list, stroke list.
constexpr CatalogCombination kCombinations[kCombinationCount] = {
    // QAVM
    {0, 4, kNone, {0, 26}, {0, 26, 30, 32, 34, 36, 38, 40}},
    {0, 8, kNone, {0, 26}, kVmStrokes},
    {0, 11, kNone, {0, 26}, kVmStrokes},
    // QAVT(W)
    {1, 4, {0, 1, 3, 2}, {0, 1, 5}, {0, 17, 21, 23, 24, 25, 26, 27, 28, 29, 30}},
    {1, 8, {0, 1, 3, 2}, {0, 12, 2, 6}, Span({0, 17, 21}, 23, 36)},
    {1, 11, {0, 1, 3, 2}, {0, 13, 3, 7}, Span({0, 17, 21}, 23, 40)},
    {1, 12, {0, 1, 3, 2}, {0, 14, 4, 8}, Span({0, 17, 21}, 23, 40, {42, 44})},
    // QAKD
    {2, 2, kNone, {0, 20}, {0, 8, 14}},
    {2, 6, kNone, {0, 20}, {0, 11, 16}},
    {2, 11, kNone, {0, 20}, {0, 14, 18}},
    {2, 12, kNone, {0, 20}, {0, 15, 20}},
    // QAKDN
    {3, 2, kNone, {0, 20}, {0, 8, 14}},
    {3, 6, kNone, {0, 20}, {0, 11, 16}},
    {3, 11, kNone, {0, 20}, {0, 14, 18}},
    {3, 12, kNone, {0, 20}, {0, 15, 20}},
    // QAKR
    {4, 2, kNone, {0, 21}, {0, 1}},
    {4, 3, kNone, {0, 21}, {0, 1}},
    {4, 6, kNone, {0, 21}, {0, 2}},
    {4, 7, kNone, {0, 21}, {0, 2}},
    {4, 11, kNone, {0, 21}, {0, 3}},
    {4, 12, kNone, {0, 21}, {0, 5}},
    // QAKRN
    {5, 2, kNone, {0, 21}, {0, 1}},
    {5, 3, kNone, {0, 21}, {0, 1}},
    {5, 6, kNone, {0, 21}, {0, 2}},
    {5, 7, kNone, {0, 21}, {0, 2}},
    {5, 11, kNone, {0, 21}, {0, 3}},
    {5, 12, kNone, {0, 21}, {0, 5}},
    // QAKP
    {6, 2, kNone, {0, 20}, {0, 1}},
    {6, 3, kNone, {0, 20}, {0, 1}},
    {6, 4, kNone, {0, 20}, {0, 2}},
    {6, 5, kNone, {0, 20}, {0, 2}},
    {6, 6, kNone, {0, 20}, {0, 4}},
    {6, 7, kNone, {0, 20}, {0, 4}},
    {6, 8, kNone, {0, 20}, {0, 6}},
    {6, 9, kNone, {0, 20}, {0, 6}},
    {6, 11, kNone, {0, 20}, {0, 10}},
    {6, 12, kNone, {0, 20}, {0, 13}},
    // QAKPN
    {7, 2, kNone, {0, 20}, {0, 1}},
    {7, 3, kNone, {0, 20}, {0, 1}},
    {7, 4, kNone, {0, 20}, {0, 2}},
    {7, 5, kNone, {0, 20}, {0, 2}},
    {7, 6, kNone, {0, 20}, {0, 4}},
    {7, 7, kNone, {0, 20}, {0, 4}},
    {7, 8, kNone, {0, 20}, {0, 6}},
    {7, 9, kNone, {0, 20}, {0, 6}},
    // QAG
    {8, 8, {0, 1, 9}, {0, 27}, {0, 21, 24, 26, 28, 30, 32, 34, 36, 38, 40}},
    // QADM
    {9, 8, {0, 1, 6}, {0, 26}, kDmStrokes},
    {9, 11, {0, 1, 6}, {0, 26}, kDmStrokes},
    // QADU, QADW, QADWX
    {10, 8, kDuMountings, {0, 26}, kDmStrokes},
    {10, 11, kDuMountings, {0, 26}, kDmStrokes},
    {11, 8, kDuMountings, {0, 26}, kDmStrokes},
    {11, 11, kDuMountings, {0, 26}, kDmStrokes},
    {12, 8, kDuMountings, {0, 26}, kDmStrokes},
    {12, 11, kDuMountings, {0, 26}, kDmStrokes},
    // QAIT
    {13, 0, kNone, {0, 15, 22}, {0, 12, 17}},
    {13, 2, kNone, {0, 16, 23}, {0, 12, 17}},
    {13, 3, kNone, {0, 16, 23}, {0, 12, 17}},
    // QAIO
    {14, 0, kNone, {0, 15, 22}, {0, 12, 17, 19}},
    {14, 2, kNone, {0, 16, 23}, {0, 12, 17, 19}},
    {14, 3, kNone, {0, 16, 23}, {0, 12, 17, 19}},
    // QAB(W)
    {15, 2, kNone, {0, 17, 25}, kBwStrokes},
    {15, 10, kNone, {0, 17, 25}, kBwStrokes},
    {15, 13, kNone, {0, 17, 24}, kBwStrokes},
    // QAT
    {16, 1, kTMountings, {0, 15, 22}, {0, 13, 17, 19}},
    {16, 4, kTMountings, {0, 16, 23}, {0, 13, 17, 19, 21}},
    {16, 8, kTMountings, {0, 18, 25}, {0, 13, 17, 19, 21, 22, 23}},
    // QATW
    {17, 1, kTMountings, {0, 15, 22}, {0, 17, 19}},
    {17, 4, kTMountings, {0, 16, 23}, {0, 17, 21}},
    {17, 8, kTMountings, {0, 18, 25}, {0, 17, 21, 23}},
    // QAO
    {18, 4, kOMountings, {0, 1, 5, 9}, {0, 4, 13, 17, 21, 23, 24, 25, 26}},
    {18, 8, kOMountings, {0, 2, 6, 10}, Span({0, 7, 13, 17, 21}, 23, 28)},
    {18, 11, kOMountings, {0, 3, 7, 11}, Span({0, 9, 13, 17, 21}, 23, 30)},
    {18, 12, kOMountings, {0, 3, 7, 11}, Span({0, 9, 13, 17, 21}, 23, 30)},
    // QAOC
    {19, 4, kOcMountings, {0, 1, 5, 9}, {0, 13, 17, 21, 23, 24}},
    {19, 8, kOcMountings, {0, 2, 6, 10}, kOcStrokes},
    {19, 11, kOcMountings, {0, 3, 7, 11}, kOcStrokes},
    {19, 12, kOcMountings, {0, 3, 7, 11}, kOcStrokes},
};

// The series rows' familyIndex values 0 to 8 line up with these positions: QAKD through QAKPN hold
// 1 ("QAK"), and QAO and QAOC both hold 8.
constexpr const char* kFamilies[kFamilyCount] = {"QAV", "QAK", "QAG", "QAD", "QAI", "QAB", "QAT", "QATW", "QAO"};

// kCtrlRowCount fixes the array at one row, so adding a row means raising that count in the header
// too.
constexpr CtrlCodeRow kCtrlRows[kCtrlRowCount] = {{"VMQ*1*", "VMQ9"}};

// Highest tier first.
constexpr SvTier kSvTiers[kSvTierCount] = {{300, 400}, {200, 200}, {0, 0}};

}  // namespace catalog_tables
