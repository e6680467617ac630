#pragma once

// One row of the main window's page table.
struct TabPageInfo {
  int tabIndex;
  int captionId;  // string id of the tab's caption
  int dx;         // where the page's top-left corner goes (pixels); the
  int dy;         // tab control's layout places the page itself
};
