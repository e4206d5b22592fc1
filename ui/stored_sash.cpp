#include "ui/stored_sash.h"

#include <memory>

void holdStoredSash(wxSplitterWindow& splitter, int position, wxSize frameSize) {
  splitter.SetSashPosition(position);
  auto held = std::make_shared<bool>(true);
  // After the splitter's own handling of the size, which clamps and moves
  // the sash by its gravity.
  splitter.Bind(wxEVT_SIZE, [&splitter, position, frameSize, held](wxSizeEvent& event) {
    event.Skip();
    if (!*held) return;
    splitter.CallAfter([&splitter, position, frameSize, held] {
      if (*held && wxGetTopLevelParent(&splitter)->GetSize() == frameSize && splitter.GetSashPosition() != position)
        splitter.SetSashPosition(position);
    });
  });
  // Only a drag sends this; a clamp sends the "changed" event alone.
  splitter.Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, [held](wxSplitterEvent& event) {
    event.Skip();
    *held = false;
  });
}
